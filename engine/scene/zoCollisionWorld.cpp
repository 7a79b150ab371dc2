/*
 * Finds the colliding pairs of a scene each time ProcessCollisions runs and fires onCollision for
 * each hit. When the world's space has members, that space does the pass; otherwise PairTest goes
 * through the registered lists directly. On the space route Collide turns the pair round, so that
 * the other side's type picks the next step, until two plain objects meet in
 * CollisionObject::CollideWithObject. That route also draws the pair for debugging. A space sets
 * its bounds in Process, and its overlap tests rely on that having run first.
 */
#include "engine/scene/zoCollisionWorld.h"

#include "base/xFormat.h"
#include "base/xStr.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/collision/ceContact.h"
#include "engine/scene/collision/ceIntersect.h"
#include "engine/scene/collision/ceObject.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoNode.h"
#include "script/console/zoConsoleValues.h"

#include <algorithm>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;

bool Overlap(const x::Box_<float>& a, const x::Box_<float>& b) { return x::Intersects(a, b); }

ce::Object* ColliderOf(CollisionObject& object)
{
    Node* node = object.node.Get();
    return node ? node->GetCollider() : nullptr;
}

// A box's world centre, or the centroid of the mesh triangle that was hit.
bool ReferencePoint(ce::Object* collider, int32_t triangle, V3& point, V3* corners)
{
    // The return value tells whether corners was filled, not whether point was: a box sets point
    // and still returns false.
    if (collider->GetKind() == ce::Object::BoxKind) {
        const x::Box_<float>& box = collider->aabb;
        point = (box.min + box.max) * 0.5f;
        return false;
    }
    std::vector<ce::Triangle> triangles;
    collider->GetWorldTriangles(triangles);
    // An index outside the mesh, a negative one included, leaves point and corners as the caller
    // passed them.
    if (triangle < 0 || size_t(triangle) >= triangles.size())
        return false;
    const ce::Triangle& t = triangles[size_t(triangle)];
    for (int i = 0; i < 3; ++i)
        corners[i] = t.vertex[i];
    point = (t.vertex[0] + t.vertex[1] + t.vertex[2]) * (1.0f / 3.0f);
    return true;
}

void DrawPart(DebugPanel* panel, ce::Object* collider, int32_t triangle, const x::Color4_<float>& colour, V3& point)
{
    V3 corners[3];
    if (ReferencePoint(collider, triangle, point, corners)) {
        for (int i = 0; i < 3; ++i)
            panel->AddLine(corners[i], corners[(i + 1) % 3], colour);
    } else if (collider->GetKind() == ce::Object::BoxKind) {
        DrawColliderWire(panel, collider, colour);
    }
}

void DrawPair(ce::Object* a, ce::Object* b, const NodeIntersectInfo& info)
{
    DebugPanel* panel = GetDebugPanel();
    const ConsoleValues* values = GetConsoleValues();
    if (!panel || !values || !values->Bool(u"ce:showCollisions").value_or(false))
        return;
    const x::Color4_<float> red{1, 0, 0, 1};
    V3 pointA, pointB;
    DrawPart(panel, a, info.triangleA, red, pointA);
    DrawPart(panel, b, info.triangleB, {0, 1, 0, 1}, pointB);
    ce::ContactInfo contact;
    // Each normal starts at the reference point found above, so it leaves from a box centre or a
    // triangle centroid, not from the place of contact.
    if (ce::GetInfo(&info, &contact)) {
        panel->AddLine(pointA, pointA + contact.normalA, red);
        panel->AddLine(pointB, pointB + contact.normalB, red);
    }
}

} // namespace

uint32_t CollisionWorld::testCount = 0;

// A single object against a group leaves the work to the group, which checks its bounds before
// trying its members.
void CollisionObject::CollideWithSpace(CollisionWorld& context, CollisionSpace& space)
{
    space.CollideWithObject(context, *this);
}

// For two plain objects a.Collide(b) ends in b.CollideWithObject(a), so b's node is reported as
// hitNode and a's as otherNode.
void CollisionObject::Collide(CollisionWorld& context, CollisionObject& other) { other.CollideWithObject(context, *this); }

void CollisionObject::CollideWithObject(CollisionWorld& context, CollisionObject& other)
{
    ce::Object* a = ColliderOf(*this);
    ce::Object* b = ColliderOf(other);
    if (!a || !b)
        return;
    ++CollisionWorld::testCount;
    NodeIntersectInfo info;
    // needResolve is raised on both colliders for this one test and put back before the early
    // return, so a miss leaves the flags as they were too.
    const bool resolveA = a->needResolve;
    const bool resolveB = b->needResolve;
    a->needResolve = b->needResolve = true;
    const bool hit = ce::Intersect(a, b, &info);
    a->needResolve = resolveA;
    b->needResolve = resolveB;
    if (!hit)
        return;
    info.hitNode = node.Get();
    info.otherNode = other.node.Get();
    context.onCollision.Fire(&info);
    DrawPair(a, b, info);
}

x::Box_<float> CollisionObject::GetBounds()
{
    ce::Object* collider = ColliderOf(*this);
    return collider ? collider->GetSweptBounds(FrameTime) : x::Box_<float>();
}

void CollisionSpace::Process(CollisionWorld& context)
{
    // The pass walks a copy, since a receiver of onCollision can reach the public member list and
    // change it during the loops.
    const std::vector<x::H<CollisionObject>> all = members;
    for (const x::H<CollisionObject>& member : all)
        member->Process(context);
    // Taken after the members' own Process, because a member that is itself a space answers
    // GetBounds with what its Process has just set.
    bounds = {};
    for (size_t i = 0; i < all.size(); ++i) {
        const x::Box_<float> box = all[i]->GetBounds();
        // The first box replaces the all-zero one; extending that would pull the world origin in.
        // A first member from 10 to 12 on x gives 10 to 12, not 0 to 12.
        if (i == 0)
            bounds = box;
        else
            bounds.Extend(box);
    }
    // Mode 1 tries just the listed pairs and skips one with an empty side; any other value falls
    // through to the full pairing below.
    if (pairMode == 1) {
        const auto listed = pairs;
        for (const auto& [first, second] : listed)
            if (first && second)
                first->Collide(context, *second);
        return;
    }
    // Starting j after i gives each pair once and no member against itself: four members make 3 +
    // 2 + 1 = 6 calls.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            all[i]->Collide(context, *all[j]);
}

// One bounds test can drop the whole block. Otherwise each member of the other space goes through
// this space's Collide, which for a plain member leads back to CollideWithObject below.
void CollisionSpace::CollideWithSpace(CollisionWorld& context, CollisionSpace& space)
{
    if (!Overlap(bounds, space.bounds))
        return;
    const std::vector<x::H<CollisionObject>> others = space.members;
    for (const x::H<CollisionObject>& member : others)
        Collide(context, *member);
}

void CollisionSpace::CollideWithObject(CollisionWorld& context, CollisionObject& other)
{
    if (!Overlap(other.GetBounds(), bounds))
        return;
    const std::vector<x::H<CollisionObject>> all = members;
    // The qualified call skips virtual dispatch and runs the plain pair test on the member's own
    // node, which becomes hitNode.
    for (const x::H<CollisionObject>& member : all)
        member->CollisionObject::CollideWithObject(context, other);
}

void CollisionSpace::Collide(CollisionWorld& context, CollisionObject& other) { other.CollideWithSpace(context, *this); }

CollisionWorld::~CollisionWorld() { Clear(); }

void CollisionWorld::Clear()
{
    // SetScene unregisters from the lists, so each is walked on a copy.
    for (NodeRegistry* registry : {&dynamicNodes_, &staticNodes_}) {
        const std::vector<Node*> nodes = registry->nodes;
        for (Node* node : nodes)
            node->SetScene(nullptr);
        // Drops whatever SetScene has not taken out, so the list ends empty in any case.
        registry->nodes.clear();
    }
}

void CollisionWorld::Register(Node* node)
{
    // The static flag picks the list at this moment; the entry itself does not follow a later
    // change of the flag.
    if (!node || !node->GetCollider())
        return;
    (node->IsStatic() ? staticNodes_ : dynamicNodes_).nodes.push_back(node);
}

void CollisionWorld::Unregister(Node* node)
{
    if (!node)
        return;
    // Both lists are searched because the flag may differ now from what it was at Register. A node
    // in neither list changes nothing.
    for (NodeRegistry* registry : {&staticNodes_, &dynamicNodes_}) {
        auto found = std::find(registry->nodes.begin(), registry->nodes.end(), node);
        if (found != registry->nodes.end())
            registry->nodes.erase(found);
    }
}

void CollisionWorld::PairTest(Node* a, Node* b)
{
    // Counted before the colliders are looked at, so a pair that has lost a collider since
    // Register still adds one.
    ++testCount;
    NodeIntersectInfo info;
    ce::Object* colliderA = a->GetCollider();
    ce::Object* colliderB = b->GetCollider();
    if (!colliderA || !colliderB || !ce::Intersect(colliderA, colliderB, &info))
        return;
    info.hitNode = a;
    info.otherNode = b;
    onCollision.Fire(&info);
}

void CollisionWorld::ProcessCollisions()
{
    PerformanceScope section(u"ProcessCollisions");
    // The counter is static and so shared by all worlds; the reset makes it the figure of this
    // pass alone.
    testCount = 0;
    if (!space_.members.empty()) {
        space_.Process(*this);
    } else {
        // Held for the pass: a receiver may take nodes out of the scene or the lists.
        const std::vector<x::H<Node>> statics(staticNodes_.nodes.begin(), staticNodes_.nodes.end());
        const std::vector<x::H<Node>> moving(dynamicNodes_.nodes.begin(), dynamicNodes_.nodes.end());
        // Static nodes are not tested among themselves: 2 static and 3 moving nodes make 2 × 3 + 3
        // = 9 tests.
        for (const x::H<Node>& d : moving)
            for (const x::H<Node>& s : statics)
                PairTest(s.GetPtr(), d.GetPtr());
        for (size_t i = 0; i < moving.size(); ++i)
            for (size_t j = i + 1; j < moving.size(); ++j)
                PairTest(moving[i].GetPtr(), moving[j].GetPtr());
    }
    if (DebugPanel* panel = GetDebugPanel())
        panel->AddText(u"CollisionTests = " + x::ToWide(std::to_string(testCount).c_str()));
}

} // namespace zo
