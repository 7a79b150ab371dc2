#pragma once
#include "base/xChildProperty.h"
#include "engine/scene/zoMeshObj.h"
#include "engine/scene/zoNode.h"

namespace zo {

// A scene node that draws mesh instances at its render matrix.
class MeshNode : public x::ImplementType<MeshNode, Node>, public MeshObj {
public:
    MeshNode() = default;
    // The node copy with copies of the instances; the world box comes along.
    MeshNode(const MeshNode& other);
    MeshNode& operator=(const MeshNode&) = delete;
    ~MeshNode() override;

    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override;
    x::Box_<float> GetWorldBox() override { return aabb; }
    void LoadChunks(SffReader& reader) override;
    void SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value) override;
    // Chunk 201 whatever the saveable flag says.
    void Save(SffWriter& writer) override;
    void UpdateTransform() override;
    void RenderSelf() override;
    // All instances at once, outside the pipeline.
    void Render() override { RenderInstances(); }

    const x::Matrix4x4& GetMatrix(int32_t index) override;
    void OnInstanceSplit(MeshInstance* split, MeshInstance* copy) override;

    void AddMeshInstance(MeshInstance* instance) { AddInstance(instance); }
    x::Box_<float> GetLocalAabb() const { return MeshObj::localBox_; }
    void SetLocalAabb(x::Box_<float> box) { MeshObj::localBox_ = box; }
    bool GetIsLocalAabb() const { return localBoxValid_; }
    void SetIsLocalAabb(bool valid) { localBoxValid_ = valid; }

    x::Matrix4x4 worldMatrix;   // reflected only
    bool isAabb = false;
    x::Box_<float> aabb;

private:
    x::ContainerProxy<InstanceList> instancesProxy_{&instances_};
};

// Enters mesh and bone nodes (chunks 201 and 202) in the scene files' node kinds, and the
// maker of the instances that dynamic textures draw. Done once at start-up; again is
// harmless.
void RegisterMeshNodeKinds();

// Halves the node's instances while the parts of the mesh node exceed the size; any other
// node is left alone.
void SplitMeshNode(Node* node, int32_t size);

// Draws every mesh node of a tree at once, outside the pipeline (the object picker's
// pass); other nodes are left alone.
class MeshNodeVisitor : public x::Enumerator<Node> {
public:
    void Visit(Node* node) override;
};

} // namespace zo
