/*
 * Keeps one source mesh and the hardware meshes built from it, and makes a new one only when no
 * entry matches the requested filter and flag. GetSWMesh is the common way to the source for
 * building, saving and splitting; it takes the mesh from memory, from the stream or from the
 * reopened file. SplitMeshes halves the entries into two other caches and then sends the users
 * there. The console switch read by SaveInternalData decides whether a mesh that was read stays in
 * memory.
 */
#include "engine/scene/zoFilteredMeshManager.h"

#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xMemoryStream.h"
#include "base/xPackManager.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "script/console/zoConsoleValues.h"

#include <cstdio>
#include <vector>

namespace zo {

namespace {

x::Box_<float> BoxOf(const SWMesh& mesh)
{
    const Bounds b = mesh.GetBounds();
    return {b.min, b.max};
}

HWMesh* Build(const SWMesh* mesh, uint8_t flag) { return HWMesh::Create(mesh, flag != 0); }

// Pointer equality settles a shared filter and the case of both being null. An entry with a filter
// then needs a request of the same kind.
bool Matches(MeshFilter* entry, MeshFilter* wanted)
{
    if (entry == wanted)
        return true;
    if (entry)
        return wanted && entry->IsSameKind(*wanted);
    // A cache entry without filter stands for every empty request.
    return !wanted || wanted->IsEmpty();
}

} // namespace

bool SaveInternalData()
{
    const ConsoleValues* values = GetConsoleValues();
    return values && values->Bool(u"scene:SaveInternalData").value_or(false);
}

namespace {

// The same as GetSize, without its seek to the end and back: on a plain file that throws
// away what stdio has buffered, and a scene seeks three times for every mesh it holds.
uint64_t SizeOf(x::fStream& file)
{
    const int32_t here = file.Tell();
    if (here >= 0) {
        const uint64_t left = file.Remaining();
        // At position 1000 with 500 bytes left the size is 1500. With nothing left, or kMaxClaim
        // and more, the sum is not used and GetSize answers.
        if (left > 0 && left < x::Stream::kMaxClaim)
            return uint64_t(here) + left;
    }
    return file.GetSize();
}

} // namespace

void SeekStream(x::Stream& stream, int32_t position)
{
    if (auto* file = dynamic_cast<x::fStream*>(&stream)) {
        // The end itself is a valid target: in a file of 500 bytes 500 passes and 501 throws. A
        // negative position throws before the size is asked for.
        if (position < 0 || uint64_t(position) > SizeOf(*file))
            throw x::fStreamException(x::fStreamException::readError);
        file->Seek(position, SEEK_SET);
        return;
    }
    if (auto* memory = dynamic_cast<x::mStream*>(&stream)) {
        if (position < 0 || uint32_t(position) > memory->size)
            throw x::fStreamException(x::fStreamException::readError);
        memory->position = uint32_t(position);
        return;
    }
    throw x::fStreamException(x::fStreamException::readError);
}

FilteredMeshManager::FilteredMeshManager(const x::H<SWMesh>& mesh) : sourceMesh_(mesh) {}

FilteredMeshManager::FilteredMeshManager(x::Stream* stream, int32_t position) : stream_(stream), filePos_(position)
{
    // The name lets GetSWMesh open the file again when stream_ no longer yields a stream. For
    // other kinds of stream it stays empty, and there is no such second way.
    if (auto* file = dynamic_cast<x::fStream*>(stream))
        fileName_ = file->GetFileName();
}

FilteredMeshManager::~FilteredMeshManager() = default;

void FilteredMeshManager::TakeBox(const SWMesh& mesh)
{
    // The first mesh seen fixes the box; later loads of the same source leave it alone.
    if (boxValid_)
        return;
    box_ = BoxOf(mesh);
    boxValid_ = true;
}

x::H<SWMesh> FilteredMeshManager::GetSWMesh(bool wantCopy, bool create)
{
    x::H<SWMesh> mesh = sourceMesh_;
    if (!mesh) {
        x::H<x::Stream> stream(stream_.Get());
        if (!stream && !fileName_.empty() && x::g_PackManager)
            stream = x::g_PackManager->OpenFile(fileName_).GetPtr();
        if (stream) {
            // filePos_ counts from the start of the file, so it serves the original stream and a
            // reopened one alike. The seek is needed on each load, as other reads may have moved
            // the stream.
            SeekStream(*stream, filePos_);
            mesh = new SWMesh;
            mesh->Load(*stream);
        } else if (create) {
            // With create set, a cache with no source at all yields a new empty mesh instead of
            // null.
            mesh = new SWMesh;
        }
    }
    if (!mesh)
        return {};
    TakeBox(*mesh);
    if (SaveInternalData()) {
        sourceMesh_ = mesh;
        if (wantCopy)
            return x::H<SWMesh>(mesh->Clone());
        return mesh;
    }
    // A mesh this cache keeps is never handed out to be changed: the filters would work
    // on the source itself.
    if (wantCopy && mesh == sourceMesh_)
        return x::H<SWMesh>(mesh->Clone());
    // Either the kept source for a caller that won't change it, or a mesh just made that this
    // cache does not keep, which needs no clone even when a copy was asked for.
    return mesh;
}

x::H<HWMesh> FilteredMeshManager::GetFilteredHWMesh(MeshFilter* filter, uint8_t flag)
{
    for (const x::H<FilteredMeshInfo>& info : infos_)
        if (info->flag == flag && Matches(info->filter.GetPtr(), filter))
            return info->hwMesh;
    x::H<FilteredMeshInfo> info(new FilteredMeshInfo);
    info->filter = filter;
    info->flag = flag;
    if (filter && !filter->IsEmpty()) {
        // Apply changes the mesh in place, so it must get a copy of its own and not the shared
        // source.
        info->filteredMesh = GetSWMesh(true, true);
        if (info->filteredMesh) {
            filter->Apply(*info->filteredMesh);
            info->hwMesh = Build(info->filteredMesh.GetPtr(), flag);
        }
    } else {
        // The unfiltered entry leaves filteredMesh empty; SplitMeshes fetches the source for it
        // when it has to.
        x::H<SWMesh> mesh = GetSWMesh(false, true);
        info->hwMesh = Build(mesh.GetPtr(), flag);
    }
    if (!info->hwMesh)
        return {};
    infos_.push_back(info);
    return info->hwMesh;
}

void FilteredMeshManager::Save(SffWriter& writer)
{
    if (writer.WriteReference(this))
        return;
    // With create off a missing source comes back as null and reaches the throw, where an empty
    // mesh would have been written silently.
    x::H<SWMesh> mesh = GetSWMesh(false, false);
    if (!mesh)
        throw x::Exception(u"FilteredMeshManager::Save() - the mesh is neither in memory nor in a file: " +
                           writer.GetFileName());
    // Taken before OpenChunk, so that the registered position is where the chunk starts and not
    // where its payload does.
    const int32_t position = writer.Tell();
    writer.OpenChunk(MeshID);
    mesh->Save(writer.GetStream());
    writer.CloseChunk();
    writer.RegisterObject(position, this);
}

void FilteredMeshManager::SplitMeshes(FilteredMeshManager* a, FilteredMeshManager* b)
{
    // Stays true only while the source still has to be halved by itself after the loop.
    bool keepSource = SaveInternalData();
    auto extend = [](FilteredMeshManager& cache, const SWMesh& mesh) {
        if (!cache.boxValid_) {
            cache.box_ = BoxOf(mesh);
            cache.boxValid_ = true;
        } else {
            cache.box_.Extend(BoxOf(mesh));
        }
    };
    for (const x::H<FilteredMeshInfo>& e : infos_) {
        x::H<FilteredMeshInfo> e1(new FilteredMeshInfo), e2(new FilteredMeshInfo);
        e1->flag = e2->flag = e->flag;
        e1->filter = e2->filter = e->filter;
        e1->filteredMesh = new SWMesh;
        e2->filteredMesh = new SWMesh;
        if (!e->filteredMesh)
            e->filteredMesh = GetSWMesh(false, true);
        SWMesh::Bisect(e->filteredMesh.GetPtr(), e1->filteredMesh.GetPtr(), e2->filteredMesh.GetPtr());
        // This entry's mesh is the source itself, so its halves also serve as the new sources and
        // the separate Bisect below is not needed.
        if (e->filteredMesh == sourceMesh_) {
            a->sourceMesh_ = e1->filteredMesh;
            b->sourceMesh_ = e2->filteredMesh;
            keepSource = false;
        }
        // Each half's box grows over all its entries, since a filter may have given their meshes
        // different extents.
        extend(*a, *e1->filteredMesh);
        extend(*b, *e2->filteredMesh);
        e1->hwMesh = Build(e1->filteredMesh.GetPtr(), e->flag);
        e2->hwMesh = Build(e2->filteredMesh.GetPtr(), e->flag);
        a->infos_.push_back(e1);
        b->infos_.push_back(e2);
    }
    // Reached when the source is kept but no entry used it directly, for instance when all of them
    // have filters.
    if (keepSource && sourceMesh_) {
        a->sourceMesh_ = new SWMesh;
        b->sourceMesh_ = new SWMesh;
        SWMesh::Bisect(sourceMesh_.GetPtr(), a->sourceMesh_.GetPtr(), b->sourceMesh_.GetPtr());
    }
    x::H<FilteredMeshManager> keep(this);
    // SplitInto moves a user away and may call RemoveUser on this cache, which would erase from
    // the list under the loop; hence the copy.
    const std::vector<MeshInstanceBase*> users(users_.begin(), users_.end());
    for (MeshInstanceBase* user : users)
        user->SplitInto(this, a, b);
}

} // namespace zo
