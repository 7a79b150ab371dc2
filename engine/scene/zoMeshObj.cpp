/*
 * Keeps a list of counted mesh instances and serves drawing, chunk reading and writing, bounds and
 * splitting from it. Instances enter through AddInstance, whether read, copied or handed in, so
 * each one is given its parent. The local box is computed on demand, and OnInstanceSplit marks it
 * stale. A split shares a file-wide queue and flag: SplitInstances fills and drains the queue, and
 * OnInstanceSplit puts both halves back into it while the flag is set.
 */
#include "engine/scene/zoMeshObj.h"

#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "script/console/zoConsoleValues.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// The instances still to be looked at while a split runs, and whether one runs.
std::vector<MeshInstance*> gSplitQueue;
// If each round halves a mesh, 32 rounds bring any int32_t part count down to one; the cap ends a
// split that makes no progress.
constexpr int kMaxSplitRounds = 32;
bool gSplitting = false;

} // namespace

bool IsSplittingInstances() { return gSplitting; }

void ForgetSplitInstance(MeshInstance* instance) { std::erase(gSplitQueue, instance); }

MeshObj::~MeshObj() = default;

void MeshObj::AddInstance(MeshInstance* instance)
{
    if (!instance)
        return;
    instance->SetParent(this);
    instances_.emplace_back(instance);
}

void MeshObj::RemoveInstance(MeshInstance* instance)
{
    const auto found = std::find_if(instances_.begin(), instances_.end(),
                                    [instance](const x::H<MeshInstance>& i) { return i.GetPtr() == instance; });
    if (found != instances_.end())
        instances_.erase(found);
}

void MeshObj::OnInstanceSplit(MeshInstance* split, MeshInstance* copy)
{
    localBoxValid_ = false;
    // Outside a split nobody drains the queue, so raw pointers stored then would linger in it.
    if (gSplitting) {
        gSplitQueue.push_back(split);
        gSplitQueue.push_back(copy);
    }
}

void MeshObj::RenderInstances()
{
    // The index and the extra handle keep the loop valid if a Render changes the list or drops the
    // instance being drawn.
    for (size_t i = 0; i < instances_.size(); ++i)
        if (x::H<MeshInstance> instance = instances_[i])
            instance->Render();
}

void MeshObj::QueueInstances()
{
    uint32_t limit = uint32_t(-1);
    // An unset value or -1 becomes 4294967295, which the minimum cuts to the list size, so all are
    // queued; a value of 3 queues just the first three.
    if (const ConsoleValues* values = GetConsoleValues())
        limit = uint32_t(values->Int(u"scene:PVSDebugPoint").value_or(-1));
    const size_t count = std::min<size_t>(instances_.size(), limit);
    for (size_t i = 0; i < count; ++i)
        if (instances_[i])
            instances_[i]->AddToPipeline();
}

bool MeshObj::ReadChunk(SffReader& reader)
{
    if (reader.GetChunkId() != MeshObjectID) {
        // A chunk that belongs to an instance may come without a holder chunk around it; the first
        // such chunk creates the instance and later ones reach the same one through front().
        if (instances_.empty())
            AddInstance(x::H<MeshInstance>(new MeshInstance).GetPtr());
        return instances_.front()->ReadChunk(reader);
    }
    instances_.clear();
    if (reader.GetReferencedObject()) {
        // Holders are reflected objects of several kinds; only another holder is taken.
        auto* other = dynamic_cast<MeshObj*>(reader.GetReferencedObject());
        if (!other)
            reader.ThrowChunkError(u"Invalid mesh object reference");
        CopyInstances(*other);
        return true;
    }
    reader.RegisterObject(dynamic_cast<x::RefCount*>(this));
    for (;;) {
        reader.ReadChunkId();
        if (reader.GetChunkId() == CloseID)
            return true;
        if (reader.GetChunkId() != MeshInstanceID)
            reader.ThrowChunkError(u"Invalid child of MeshObject");
        x::H<MeshInstance> instance(new MeshInstance);
        instance->LoadChunks(reader);
        AddInstance(instance.GetPtr());
    }
}

void MeshObj::SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value)
{
    (void)reader, (void)key, (void)value;
}

x::Box_<float> MeshObj::GetLocalBox()
{
    if (!localBoxValid_) {
        localBox_ = {{0, 0, 0}, {1, 1, 1}};
        // Starting from the first instance's box keeps the unit box, meant for an empty holder,
        // out of the union.
        if (!instances_.empty() && instances_.front())
            localBox_ = instances_.front()->GetLocalBox();
        for (const x::H<MeshInstance>& instance : instances_)
            if (instance)
                localBox_.Extend(instance->GetLocalBox());
        localBoxValid_ = true;
    }
    return localBox_;
}

x::Box_<float> MeshObj::TransformBox(const x::Matrix4x4& m)
{
    const x::Box_<float> box = GetLocalBox();
    const x::Vector3_<float> size = box.max - box.min;
    const x::Vector3_<float> centre = (box.min + box.max) * 0.5f;
    x::Vector3_<float> half, moved;
    float* h = &half.x;
    float* c = &moved.x;
    for (int j = 0; j < 3; ++j) {
        // Absolute values make each half extent the widest reach of the turned box. With size (2,
        // 4, 6) and a quarter turn about z, half becomes (2, 1, 3); the centre alone takes the
        // translation in row 3.
        h[j] = (std::fabs(size.x * m.m[0][j]) + std::fabs(size.y * m.m[1][j]) + std::fabs(size.z * m.m[2][j])) / 2;
        c[j] = centre.x * m.m[0][j] + centre.y * m.m[1][j] + centre.z * m.m[2][j] + m.m[3][j];
    }
    return {moved - half, moved + half};
}

void MeshObj::SaveInstances(SffWriter& writer)
{
    writer.OpenChunk(MeshObjectID);
    for (const x::H<MeshInstance>& instance : instances_)
        if (instance)
            instance->Save(writer);
    writer.CloseChunk();
}

void MeshObj::CopyInstances(const MeshObj& other)
{
    for (const x::H<MeshInstance>& instance : other.instances_)
        if (instance)
            AddInstance(x::H<MeshInstance>(new MeshInstance(*instance)).GetPtr());
    localBoxValid_ = other.localBoxValid_;
    if (localBoxValid_)
        localBox_ = other.localBox_;
}

int32_t MeshObj::CountParts() const
{
    int32_t parts = 0;
    for (const x::H<MeshInstance>& instance : instances_)
        if (instance)
            parts += instance->GetPartCount();
    return parts;
}

void MeshObj::SplitInstances(int32_t maxParts)
{
    gSplitQueue.clear();
    for (const x::H<MeshInstance>& instance : instances_)
        if (instance)
            gSplitQueue.push_back(instance.GetPtr());
    gSplitting = true;
    struct EndSplit {
        ~EndSplit()
        {
            // Runs on every way out, an exception included, so the flag cannot stay set and no raw
            // pointer is left queued.
            gSplitting = false;
            gSplitQueue.clear();
        }
    } end;
    // Each round halves what is still too big; a mesh that does not get smaller stops.
    for (int round = 0; round < kMaxSplitRounds && !gSplitQueue.empty(); ++round) {
        // Halves reported during this round land in the emptied queue and wait for the next one,
        // so the loop over taken is not disturbed.
        std::vector<MeshInstance*> taken;
        taken.swap(gSplitQueue);
        for (MeshInstance* instance : taken) {
            x::H<MeshInstance> keep(instance);
            const int32_t parts = instance->GetPartCount();
            FilteredMeshManager* cache = instance->GetMeshManager();
            // A single part cannot be divided, so it is passed over even when maxParts is 0.
            if (parts > maxParts && parts > 1 && cache) {
                x::H<FilteredMeshManager> first(new FilteredMeshManager), second(new FilteredMeshManager);
                // Holds the old manager until SplitMeshes returns, even if the instances let go of
                // it meanwhile.
                x::H<FilteredMeshManager> old(cache);
                cache->SplitMeshes(first.GetPtr(), second.GetPtr());
            }
        }
    }
}

} // namespace zo
