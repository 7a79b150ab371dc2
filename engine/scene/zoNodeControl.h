#pragma once
#include "base/xClassBuilder.h"

namespace zo {

class Node;
class Scene;

// The behaviour object a node carries; the game's objects derive from it.
class NodeControl : public x::ImplementType<NodeControl> {
public:
    NodeControl() = default;
    // A copy belongs to no node until one takes it.
    NodeControl(const NodeControl&) : x::ImplementType<NodeControl>() {}
    NodeControl& operator=(const NodeControl&) = delete;

    x::ManipulatedObject* Clone() const override;
    bool Notify(const x::Notification&) override { return false; }

    // At the start of the node's update pass.
    virtual void Update() {}
    // At the start of the node's render pass.
    virtual void PreRender() {}
    virtual void SetNode(Node* node) { node_ = node; }
    virtual Node* GetNode() const { return node_; }
    // With the scene when the node joins one, with null when it leaves.
    virtual void SetScene(Scene* scene) { (void)scene; }

    static void DescribeClass(x::StdClass& cls);

private:
    Node* node_ = nullptr;
};

// Keeps its node at the camera's eye; the rotation stays.
class CameraTracker : public x::ImplementType<CameraTracker, NodeControl> {
public:
    x::ManipulatedObject* Clone() const override;
    void PreRender() override;

    static void DescribeClass(x::StdClass& cls);
};

} // namespace zo
