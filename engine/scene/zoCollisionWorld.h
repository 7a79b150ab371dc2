#pragma once
#include "base/xBox.h"
#include "base/xEvent.h"
#include "base/xSmartPtr.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zo {

class CollisionSpace;
class CollisionWorld;
class Node;
struct NodeIntersectInfo;

// Registered nodes, not counted, in registration order.
class NodeRegistry {
public:
    virtual ~NodeRegistry() = default;
    std::vector<Node*> nodes;
};

// A node's collider as a member of a collision space.
class CollisionObject : public x::RefCount {
public:
    x::WH<Node> node;

    virtual void Process(CollisionWorld& context) { (void)context; }
    virtual void CollideWithSpace(CollisionWorld& context, CollisionSpace& space);
    // The pair test of this object's node against the other's.
    virtual void CollideWithObject(CollisionWorld& context, CollisionObject& other);
    virtual void Collide(CollisionWorld& context, CollisionObject& other);
    // The collider's swept bounds over the frame; all zero without node or collider.
    virtual x::Box_<float> GetBounds();
};

// A group of collision objects tested among themselves: every pair (mode 0) or only the
// listed pairs (mode 1).
class CollisionSpace : public CollisionObject {
public:
    x::Box_<float> bounds;
    std::vector<std::pair<x::H<CollisionObject>, x::H<CollisionObject>>> pairs;
    int32_t pairMode = 0;
    std::vector<x::H<CollisionObject>> members;

    void Process(CollisionWorld& context) override;
    void CollideWithSpace(CollisionWorld& context, CollisionSpace& space) override;
    void CollideWithObject(CollisionWorld& context, CollisionObject& other) override;
    void Collide(CollisionWorld& context, CollisionObject& other) override;
    x::Box_<float> GetBounds() override { return bounds; }
};

// The registered colliders of one scene, tested in pairs once a frame: every static
// against every moving one, then the moving ones among themselves. Hits go to
// onCollision, the static node first.
class CollisionWorld {
public:
    // Pair tests of the last ProcessCollisions.
    static uint32_t testCount;

    CollisionWorld() = default;
    // Moves every registered node out of its scene.
    virtual ~CollisionWorld();
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    // A node with a collider goes to the static list when its static flag is set, else to
    // the dynamic one.
    virtual void Register(Node* node);
    // The node's first entry out of both lists.
    virtual void Unregister(Node* node);
    void ProcessCollisions();
    // The registered nodes leave the scene, the lists are emptied.
    void Clear();

    const std::vector<Node*>& GetStaticNodes() const { return staticNodes_.nodes; }
    const std::vector<Node*>& GetDynamicNodes() const { return dynamicNodes_.nodes; }
    CollisionSpace& GetSpace() { return space_; }

    x::Event<NodeIntersectInfo*> onCollision;

private:
    void PairTest(Node* a, Node* b);

    CollisionSpace space_;
    NodeRegistry staticNodes_;
    NodeRegistry dynamicNodes_;
};

} // namespace zo
