#pragma once
#include "base/xChildProperty.h"
#include "engine/scene/zoKDTree.h"
#include "engine/scene/zoNode.h"

namespace zo {

class Frustum;

// A node that draws and queries its objects (normally static mesh nodes) through a
// KD-tree over their boxes. Every child it is given is also one of its objects; removing
// one drops the tree until the next build. Without a tree the objects are walked one by
// one, each by its own box.
class KDTreeNode : public KDTree, public x::ImplementType<KDTreeNode, Node> {
public:
    KDTreeNode() = default;
    // The tree and the objects are shared; the children are cloned as a node's are.
    KDTreeNode(const KDTreeNode& other);
    KDTreeNode& operator=(const KDTreeNode&) = delete;
    ~KDTreeNode() override;

    // Reflected on its own, without the node's members: only its objects.
    static void CreateStaticClass(x::StdClass& cls) { DescribeClass(cls); }
    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override;
    x::Box_<float> GetWorldBox() override;
    void AddChild(Node* child) override;
    void RemoveChild(Node* child) override;
    // Throws without a current camera; the node's own visibility and range take no part.
    void RenderPass() override;
    bool IntersectsLine(const ce::LineSegment& line, Node* skip) override;
    bool IntersectSegment(ce::Segment* segment, x::H<ce::Object>* result) override;
    bool CollideWith(ce::Object* other, NodeIntersectInfo* info) override;
    bool ResolveAgainst(ce::Object* other, ce::ResolveParams* params) override;
    // The node, then its objects; nothing below them.
    void Enumerate(x::Enumerator<Node>* enumerator) override;
    void LoadChunks(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    void SaveChildren(SffWriter& writer) override;
    void UpdateChildren() override {}

    virtual void RenderVisible(const Frustum& frustum);

private:
    void AddObjectNode(Node* node) { AddChild(node); }

    x::ContainerProxy<std::vector<x::H<Node>>> objectsProxy_{&objects};
};

} // namespace zo
