/*
 * Supplies skinning matrices to mesh instances from a table of bones, and reads and writes that
 * table's size together with the instances. Loading or copying sets the size with all slots empty;
 * bones then enter themselves through RegisterBone, and GetMatrix looks them up while drawing. The
 * table holds plain pointers, so a bone has to leave it through UnregisterBone before it is
 * destroyed.
 */
#include "engine/scene/zoSkin.h"

#include "base/xClone.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "base/xStr.h"
#include "engine/scene/zoBoneNode.h"

namespace zo {

namespace {
// GetMatrix returns a reference, so the fallback needs an object that outlives the call.
const x::Matrix4x4 kIdentity = x::Matrix4x4::Identity;
} // namespace

// Members not listed take their defaults: the bone count starts at zero, and instancesProxy_
// points at this skin's own instance list, not the other's.
Skin::Skin(const Skin& other) : x::ImplementType<Skin>(other), MeshObj(other), firstBone_(other.firstBone_)
{
    CopyInstances(other);
    bones_.assign(other.bones_.size(), nullptr);
}

Skin::~Skin() = default;

x::ManipulatedObject* Skin::Clone() const { return x::CloneObject(this); }

void Skin::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Skin", &x::NewObject<Skin>);
    cls.AddChildHandleList(u"meshInstances", &Skin::instancesProxy_, &Skin::AddMeshInstance);
}

const x::Matrix4x4& Skin::GetMatrix(int32_t index)
{
    if (index >= 0 && size_t(index) < bones_.size() && bones_[size_t(index)])
        return bones_[size_t(index)]->GetBoneMatrix();
    if (firstBone_ >= 0 && size_t(firstBone_) < bones_.size() && bones_[size_t(firstBone_)])
        return bones_[size_t(firstBone_)]->GetBoneMatrix();
    return kIdentity;
}

void Skin::OnInstanceSplit(MeshInstance* split, MeshInstance* copy)
{
    MeshObj::OnInstanceSplit(split, copy);
    AddInstance(copy);
}

void Skin::RegisterBone(BoneNode* bone, int32_t index)
{
    // The first bone to take a slot keeps it; a duplicate index or one outside the table is
    // ignored.
    if (index < 0 || size_t(index) >= bones_.size() || bones_[size_t(index)])
        return;
    bones_[size_t(index)] = bone;
    // The first bone entered, not the lowest index, becomes the fallback for missing ones.
    if (boneCount_ == 0)
        firstBone_ = index;
    ++boneCount_;
}

void Skin::UnregisterBone(BoneNode* bone, int32_t index)
{
    if (index >= 0 && size_t(index) < bones_.size() && bones_[size_t(index)] == bone)
        bones_[size_t(index)] = nullptr;
}

void Skin::LoadChunks(SffReader& reader)
{
    reader.ExpectBytes(4);
    int32_t size = 0;
    reader.GetStream() >> size;
    // Checked before the resize, where a negative size would turn into a huge unsigned one.
    if (size < 0 || size > kMaxBones)
        reader.ThrowChunkError(u"Invalid size " + x::ToWide(std::to_string(size).c_str()));
    ResizeTable(size);
    for (;;) {
        reader.ReadChunkId();
        if (reader.GetChunkId() == CloseID)
            return;
        if (!MeshObj::ReadChunk(reader))
            reader.ThrowChunkError(u"Invalid child of Skin");
        hasMesh_ = true;
    }
}

void Skin::Save(SffWriter& writer)
{
    if (writer.WriteReference(this))
        return;
    // Taken before the chunk opens, so the object is registered under the position where its chunk
    // starts.
    const int32_t position = writer.Tell();
    writer.OpenChunk(SkinID);
    writer.GetStream() << int32_t(bones_.size());
    // Without a mesh the chunk holds just the table size, which LoadChunks accepts.
    if (hasMesh_)
        SaveInstances(writer);
    writer.CloseChunk();
    writer.RegisterObject(position, this);
}

} // namespace zo
