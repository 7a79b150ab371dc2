/*
 * Draws one mesh with one material and keeps the two in step. The material's effect sets the
 * number of techniques, the mesh cache supplies a hardware mesh filtered for each, and Render
 * draws the one at the current technique's index. A change of material or cache therefore rebuilds
 * that list. The instance enters itself as a user of the cache it holds and must leave it before
 * it goes. While loading, attaching a mesh or material may read from the stream, so the position
 * is put back afterwards.
 */
#include "engine/scene/zoMeshInstance.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoGfxOcclusionQuery.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectTechnique.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoSplitMesh.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoMeshObj.h"

#include <algorithm>

namespace zo {

namespace pvs {
bool samplingFlag = false;
} // namespace pvs

namespace {

// One query for the whole process, made again when the device is another.
GfxOcclusionQuery* SamplingQuery()
{
    static x::H<GfxOcclusionQuery> query;
    static x::WH<GfxDevice> madeWith;
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return nullptr;
    // A query belongs to the device that made it, so the device is compared on each call.
    if (!query || madeWith.Get() != device) {
        query = new GfxOcclusionQuery(*device);
        madeWith = device;
    }
    return query.GetPtr();
}

// Without a holder's matrices the instance stays where it is.
const x::Matrix4x4 kIdentity = x::Matrix4x4::Identity;

// The body of a mesh chunk skipped: its counts bounded by what the stream still holds.
void SkipMeshPayload(SffReader& reader)
{
    x::Stream& stream = reader.GetStream();
    // The fixed head: 4 bytes of type, 4 of vertex format and 2 of index count.
    reader.ExpectBytes(10);
    int32_t type = 0;
    uint32_t fvf = 0;
    uint16_t indices = 0;
    stream >> type >> fvf >> indices;
    // Two bytes an index, plus the 4 of the vertex count behind them: 300 indices need 604 bytes.
    reader.ExpectBytes(uint64_t(indices) * 2 + 4);
    SeekStream(stream, stream.Tell() + int32_t(indices) * 2);
    uint32_t vertices = 0;
    stream >> vertices;
    // An empty mesh turns the format into the size of one vertex. Size 0 with vertices present
    // leaves the block's length unknown, so the chunk is refused; with no vertices there is
    // nothing to skip and any format passes.
    Mesh probe;
    probe.SetFVF(fvf);
    if (vertices > 0 && probe.vertexSize == 0)
        reader.ThrowChunkError(u"Unknown vertex format");
    // Multiplied in 64 bits so that a huge count is compared whole: 200000000 vertices of 32 bytes
    // are 6400000000 bytes, which 32 bits would wrap to 2105032704.
    reader.ExpectBytes(uint64_t(vertices) * probe.vertexSize);
    SeekStream(stream, stream.Tell() + int32_t(uint64_t(vertices) * probe.vertexSize));
}

x::H<RenderQueueElement> MakeInstance(Material* material, MeshInstanceParent* parent)
{
    x::H<MeshInstance> instance(new MeshInstance);
    instance->SetGroupParent(parent);
    instance->CreateEmptyMesh();
    // Comes after the cache is in place, so this call is the one that can fill the hardware
    // meshes.
    instance->SetMaterial(material);
    return x::H<RenderQueueElement>(instance.GetPtr());
}

} // namespace

int32_t PartCountOf(const HWMesh* mesh)
{
    if (!mesh)
        return 0;
    if (auto* split = dynamic_cast<const SplittedHWMesh*>(mesh))
        return int32_t(split->parts.size());
    return 1;
}

void InstallMeshInstanceMaker() { SetMeshInstanceMaker(&MakeInstance); }

MeshInstance::MeshInstance(const MeshInstance& other)
    : x::ImplementType<MeshInstance, RenderQueueElement>(other), textureCells(other.textureCells), parent_(other.parent_),
      groupParent_(other.groupParent_)
{
    meshManager_ = other.meshManager_;
    // The copy enters the shared cache as a user in its own right, matching the removal in its
    // destructor.
    if (meshManager_)
        meshManager_->AddUser(this);
    SetMaterial(other.material_.GetPtr());
    // Replaces the list SetMaterial has just built, so the copy starts with the very hardware
    // meshes of its source.
    hwMeshes_ = other.hwMeshes_;
}

MeshInstance::~MeshInstance()
{
    hwMeshes_.clear();
    // The cache keeps plain pointers to its users: no dangling entry may stay.
    SetMeshManager(nullptr);
    instanceParameters_.clear();
    material_ = nullptr;
}

void MeshInstance::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MeshInstance", &x::NewObject<MeshInstance>);
    cls.AddProtectedChildHandle(u"material", &MeshInstance::GetMaterial, &MeshInstance::SetMaterial);
}

x::Vector3_<float> MeshInstance::GetWorldPosition()
{
    x::Matrix4x4 m;
    GetMatrix(-1, m);
    // The fourth row holds the translation, as in Direct3D's row-vector matrices. An instance with
    // neither holder nor group parent reports the origin.
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void MeshInstance::AddToPipeline()
{
    if (Pipeline* pipeline = GetGlobalPipeline())
        pipeline->Add(this);
}

void MeshInstance::Render()
{
    if (!GetEffect())
        return;
    GfxOcclusionQuery* query = pvs::samplingFlag ? SamplingQuery() : nullptr;
    if (query)
        query->Begin();
    if (HWMesh* mesh = GetHWMesh())
        mesh->Render(*this);
    if (query) {
        query->End();
        const uint32_t pixels = query->GetPixelCount();
        // Added, not stored, so the instances of one holder sum up: 120 and 30 pixels raise its
        // count by 150. Without a holder the result is dropped.
        if (parent_)
            parent_->pixelCount += int32_t(pixels);
    }
}

void MeshInstance::GetMatrix(int32_t index, x::Matrix4x4& out)
{
    // The holder goes before the group parent, and only the holder is told the index.
    if (parent_)
        out = parent_->GetMatrix(index);
    else if (groupParent_)
        out = groupParent_->GetWorldMatrix();
    else
        out = kIdentity;
}

void MeshInstance::Commit()
{
    // The parameters go in before the commit; a value applied after it would miss the draw it was
    // meant for.
    for (const x::H<EffectParam>& param : instanceParameters_)
        param->Apply();
    if (Effect* effect = GetEffect())
        effect->CommitChanges();
}

void MeshInstance::SetMaterial(Material* material)
{
    // Keeps the new material alive through the reassignment, even if its last other handle goes
    // with the old one.
    x::H<Material> keep(material);
    material_ = material;
    instanceParameters_.clear();
    if (material) {
        for (const x::H<EffectParam>& param : material->GetInstanceParams()) {
            // Only parameters of instance scope are cloned, so two instances sharing a material
            // can hold different values for them.
            if (!param || param->GetScope() != EffectParamScope::Instance)
                continue;
            x::H<EffectParam> clone(static_cast<EffectParam*>(param->Clone()));
            if (!clone)
                continue;
            clone->Prepare(this);
            instanceParameters_.push_back(clone);
        }
    }
    RebuildHWMeshes();
}

void MeshInstance::RebuildHWMeshes()
{
    Effect* effect = GetEffect();
    // Cache and effect may arrive in either order: the first to come returns here, the second
    // builds the list.
    if (!meshManager_ || !effect)
        return;
    const auto& techniques = effect->GetTechniques();
    // Slot i belongs to technique i, which GetHWMesh relies on. A null technique is skipped
    // without shifting the ones behind it.
    hwMeshes_.resize(techniques.size());
    for (size_t i = 0; i < techniques.size(); ++i) {
        EffectTechnique* technique = techniques[i].GetPtr();
        if (!technique)
            continue;
        hwMeshes_[i] = meshManager_->GetFilteredHWMesh(technique->meshFilters.GetPtr(),
                                                       technique->needsSoftwareVertexProcessing ? 1 : 0);
    }
}

void MeshInstance::SetMesh(SWMesh* mesh)
{
    x::H<FilteredMeshManager> cache(new FilteredMeshManager(x::H<SWMesh>(mesh)));
    SetMeshManager(cache.GetPtr());
}

x::H<SWMesh> MeshInstance::GetMesh() { return meshManager_ ? meshManager_->GetSWMesh(false, false) : x::H<SWMesh>(); }

void MeshInstance::SetMeshManager(FilteredMeshManager* cache)
{
    // Holds the new cache while the old link is undone, which matters when both are the same
    // object. The instance leaves the old cache before it enters the new one, so it is not listed
    // twice. Null only detaches, as the destructor does.
    x::H<FilteredMeshManager> keep(cache);
    if (meshManager_)
        meshManager_->RemoveUser(this);
    meshManager_ = cache;
    RebuildHWMeshes();
    if (meshManager_)
        meshManager_->AddUser(this);
}

HWMesh* MeshInstance::GetHWMesh()
{
    Effect* effect = GetEffect();
    if (!effect)
        return nullptr;
    const int32_t index = effect->GetCurrentTechniqueIndex();
    // An index outside the list gives null, and Render then draws nothing.
    if (index < 0 || size_t(index) >= hwMeshes_.size())
        return nullptr;
    return hwMeshes_[size_t(index)].GetPtr();
}

x::Box_<float> MeshInstance::GetLocalBox() { return meshManager_ ? meshManager_->GetBox() : x::Box_<float>(); }

void MeshInstance::CreateEmptyMesh()
{
    x::H<FilteredMeshManager> cache(new FilteredMeshManager);
    SetMeshManager(cache.GetPtr());
}

int32_t MeshInstance::GetPartCount() const
{
    int32_t most = 0;
    // The meshes are filtered per technique and may differ in parts: counts of 0, 3 and 1 give 3.
    for (const x::H<HWMesh>& mesh : hwMeshes_)
        most = std::max(most, PartCountOf(mesh.GetPtr()));
    return most;
}

void MeshInstance::SplitInto(FilteredMeshManager* oldCache, FilteredMeshManager* firstHalf,
                             FilteredMeshManager* secondHalf)
{
    (void)oldCache;
    // Only a holder can take in a second instance. Without one, this instance goes on with the
    // first half and no copy is made.
    if (!parent_) {
        SetMeshManager(firstHalf);
        return;
    }
    x::H<MeshInstance> keep(this);
    // Copied before either cache changes, so both start with the same material, texture cells and
    // holder, and then each receives its half.
    x::H<MeshInstance> copy(new MeshInstance(*this));
    SetMeshManager(firstHalf);
    copy->SetMeshManager(secondHalf);
    parent_->OnInstanceSplit(this, copy.GetPtr());
}

void MeshInstance::LoadChunks(SffReader& reader)
{
    for (;;) {
        reader.ReadChunkId();
        if (reader.GetChunkId() == CloseID)
            return;
        // ReadChunk is virtual, so a derived class can accept further chunks. A chunk it refuses
        // ends the load with an error instead of being skipped.
        if (!ReadChunk(reader))
            reader.ThrowChunkError(u"Invalid child of MeshInstance");
    }
}

bool MeshInstance::ReadChunk(SffReader& reader)
{
    x::Stream& stream = reader.GetStream();
    switch (reader.GetChunkId()) {
    case MeshID: {
        if (auto* shared = reader.Referenced<FilteredMeshManager>(u"Invalid mesh reference")) {
            // The chunk may name a cache read earlier. Attaching it can read that cache's payload
            // from elsewhere in this stream, so the place behind the reference is restored.
            const int32_t back = stream.Tell();
            SetMeshManager(shared);
            SeekStream(stream, back);
            return true;
        }
        const int32_t payload = stream.Tell();
        x::H<FilteredMeshManager> cache(new FilteredMeshManager(&stream, payload));
        reader.RegisterObject(cache.GetPtr());
        SetMeshManager(cache.GetPtr());
        // Attaching reads the payload only when the material asked for hardware meshes;
        // the stream is put back behind it either way.
        SeekStream(stream, payload);
        SkipMeshPayload(reader);
        reader.ReadCloseId();
        return true;
    }
    case EffectID: {
        if (auto* shared = reader.Referenced<Material>(u"Invalid material reference")) {
            const int32_t back = stream.Tell();
            SetMaterial(shared);
            SeekStream(stream, back);
            return true;
        }
        x::H<Material> material(new Material);
        reader.RegisterObject(material.GetPtr());
        std::u16string reserved;
        // The string isn't used, but it has to be read to bring the stream to the material's own
        // data.
        reader.ReadFields([&] { stream >> reserved; });
        material->Load(reader);
        // With a cache already attached, the new material can make it read its mesh, which moves
        // the stream.
        const int32_t back = stream.Tell();
        SetMaterial(material.GetPtr());
        SeekStream(stream, back);
        return true;
    }
    default:
        return false;
    }
}

void MeshInstance::Save(SffWriter& writer)
{
    writer.OpenChunk(MeshInstanceID);
    // Written ahead of the mesh, so on loading the effect is known when the mesh is attached.
    if (material_)
        material_->Save(writer);
    if (meshManager_)
        meshManager_->Save(writer);
    writer.CloseChunk();
}

} // namespace zo
