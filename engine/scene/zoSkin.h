#pragma once
#include "base/xChildProperty.h"
#include "base/xClassBuilder.h"
#include "engine/scene/zoMeshObj.h"

#include <cstdint>
#include <vector>

namespace zo {

class BoneNode;

// The mesh of a skinned character: instances whose matrix i is the skinning matrix of the
// bone with index i. Bones enter themselves in its table.
class Skin : public x::ImplementType<Skin>, public MeshObj {
public:
    // The largest bone table a file may ask for.
    static constexpr int32_t kMaxBones = 65535;

    Skin() = default;
    // The instances and the table's size; no bones yet, and no mesh to write.
    Skin(const Skin& other);
    Skin& operator=(const Skin&) = delete;
    ~Skin() override;

    static void DescribeClass(x::StdClass& cls);
    x::ManipulatedObject* Clone() const override;

    // Chunk 404's body after its id.
    virtual void LoadChunks(SffReader& reader);
    // Chunk 404, or a reference to it.
    virtual void Save(SffWriter& writer);

    // The bone's matrix; the first bone's for a missing one; else the identity.
    const x::Matrix4x4& GetMatrix(int32_t index) override;
    // Both halves stay with the skin.
    void OnInstanceSplit(MeshInstance* split, MeshInstance* copy) override;
    void QueueInstances() override { MeshObj::QueueInstances(); }

    // Enters the bone at its index when the slot is free and inside the table.
    void RegisterBone(BoneNode* bone, int32_t index);
    // Clears the slot when it holds the bone.
    void UnregisterBone(BoneNode* bone, int32_t index);
    void ResizeTable(int32_t size) { bones_.assign(size_t(size), nullptr); }

    void AddMeshInstance(MeshInstance* instance) { AddInstance(instance); }
    const std::vector<BoneNode*>& GetBones() const { return bones_; }
    int32_t GetBoneCount() const { return boneCount_; }
    int32_t GetFirstBone() const { return firstBone_; }
    bool HasMesh() const { return hasMesh_; }
    // Instances given by code are written like those read from a file.
    void SetHasMesh(bool on) { hasMesh_ = on; }

private:
    bool hasMesh_ = false;
    std::vector<BoneNode*> bones_;
    int32_t boneCount_ = 0;
    int32_t firstBone_ = 0;
    x::ContainerProxy<InstanceList> instancesProxy_{&instances_};
};

} // namespace zo
