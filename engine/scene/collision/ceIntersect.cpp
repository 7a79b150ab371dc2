/*
 * Finds the earliest contact of moving colliders, or of a segment with a collider, and dispatches
 * on the kinds of the objects. Swept bounds give a quick rejection, then the exact sweeps run,
 * helped by a mesh's tree where it has one. The time limit t is shared by the tests of one query
 * and shrinks with every hit, so later tests can only find something earlier. Record then stores a
 * contact in the IntersectInfo, and GetInfo turns a stored one into normals. Those two steps
 * depend on the same order of objects, triangles and axis numbers.
 */
#include "engine/scene/collision/ceIntersect.h"

#include "base/xException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/collision/ceContact.h"
#include "engine/scene/collision/ceOverlap.h"
#include "engine/scene/collision/ceStatistics.h"
#include "engine/scene/collision/ceSweep.h"
#include "engine/scene/collision/ceTreeWalk.h"
#include "base/xMath.h"

#include <cmath>
#include <utility>

namespace ce {

namespace {

constexpr const char16_t* kIntersectUnsupported = u"ce::Intersect(): unsupported object type";
constexpr const char16_t* kGetInfoUnsupported = u"ce::GetInfo(): unsupported object type";

// Setters merely clear the flag, so the cost of deriving world data is paid here, once, by the
// first query that needs it.
void Refresh(Object& o)
{
    if (!o.validData)
        o.UpdateData();
}

float& At(Vector3& v, int k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

x::Box_<float> Swept(const x::Box_<float>& box, const Vector3& velocity, float t)
{
    x::Box_<float> out = box;
    out.Sweep(velocity * t);
    return out;
}

// The swept child test: the children's intervals widened in the direction of the
// walked mesh's motion over t.
void EnterSwept(const Mesh& walked, float t, const x::Box_<float>& q, int k, uint32_t left, uint32_t right, bool& goLeft,
                bool& goRight)
{
    const float c = t * Component(walked.velocity, k);
    // Only the side the mesh moves towards is widened: a velocity of 3 over t = 0.5 passes 1.5 and
    // 0, and -3 passes 0 and -1.5.
    EnterChildren(left, right, c >= 0 ? c : 0, c < 0 ? c : 0, Component(q.min, k), Component(q.max, k), goLeft, goRight);
}

struct Hit {
    bool found = false;
    int32_t triangleA = 0;
    int32_t triangleB = 0;
    int32_t axis = -1;
};

bool Record(Object* a, Object* b, IntersectInfo& info, float t, const Hit& hit)
{
    // When both objects need resolving, the contact replaces the previous one and lowers
    // info.time, so later queries with the same info accept only contacts within that time.
    // Otherwise the pair is appended to the lists and the limit stays as it was, which lets one
    // info gather many such pairs.
    if (a->needResolve && b->needResolve) {
        info.time = t;
        info.objectA = a;
        info.objectB = b;
        info.triangleA = hit.triangleA;
        info.triangleB = hit.triangleB;
        info.axis = hit.axis;
    } else {
        info.objectsA.emplace_back(a);
        info.objectsB.emplace_back(b);
        info.times.push_back(t);
    }
    return true;
}

// Sweeps a sphere of the segment's radius along it. The tree is an array with its root at 1 and
// the children of node a at 2a and 2a + 1; the walk carries each node's box down, since a node
// stores only one bound.
bool CastMesh(Segment& s, Mesh& mesh, x::H<Object>* hit)
{
    const Sphere sphere{s.start, s.radius};
    float t = s.length;
    bool found = false;
    auto test = [&](const Triangle& tri) { found |= SweepSphereTriangle(sphere, s.direction, tri, t); };
    if (mesh.HasTree()) {
        const std::vector<uint32_t>& tree = mesh.tree;
        auto walk = [&](auto& self, uint32_t a, const x::Box_<float>& box) -> void {
            const uint32_t word = tree[a];
            if (Mesh::IsLeaf(word)) {
                // A leaf keeps its triangle's position above the low two bits.
                if ((word >> 2) < mesh.triangles.size())
                    test(mesh.triangles[word >> 2]);
                return;
            }
            // Widened to 64 bits so that doubling the position cannot wrap before it is compared
            // with the tree's size.
            const uint64_t left = uint64_t(a) * 2;
            if (left + 1 >= tree.size())
                return;
            // The low two bits of an inner node name the axis on which its children are bounded.
            const int k = static_cast<int>(word & 3);
            for (const uint64_t child : {left, left + 1}) {
                const uint32_t w = tree[child];
                // A leaf's word holds a triangle position instead of a bound, so it is visited
                // with its parent's box.
                if (Mesh::IsLeaf(w)) {
                    self(self, static_cast<uint32_t>(child), box);
                    continue;
                }
                x::Box_<float> childBox = box;
                // The left child is cut from above and the right one from below. With k = 1, the
                // left child's bound replaces max.y and the right child's replaces min.y; the
                // other sides are inherited.
                At(child == left ? childBox.max : childBox.min, k) = Mesh::Bound(w);
                // Uses the current t, so a hit in the left child can rule out the right one.
                if (SweepSphereBounds(sphere, s.direction * t, childBox))
                    self(self, static_cast<uint32_t>(child), childBox);
            }
        };
        walk(walk, 1, mesh.aabb);
    } else {
        for (const Triangle& tri : mesh.triangles)
            if (x::Intersects(tri.GetSweptBounds(mesh.velocity, s.length), s.bounds))
                test(tri);
    }
    if (!found)
        return false;
    if (hit)
        *hit = &mesh;
    // Shortening the segment to the hit means that casting it against further objects finds only
    // nearer ones, and the last object written to hit is the nearest.
    s.end = s.start + s.direction * t;
    s.Update();
    return true;
}

// Separating axis test over time: each of the 15 axes narrows the window in which the boxes'
// projections overlap, and one failing axis ends the test. What is left of the window begins at
// the first contact. Unlike the mesh sweeps, it records the contact itself.
bool SweepBoxBox(Box& a, Box& b, IntersectInfo& info)
{
    Count(&Statistics::boxBoxTests);
    const Vector3 T = b.worldCenter - a.worldCenter;
    // Motion of A as seen from B, so that B can be treated as standing still.
    const Vector3 V = a.velocity - b.velocity;
    x::Interval_<float> window(0, info.time);
    int32_t axis = -1;
    auto slab = [&](const Vector3& L, int32_t number) {
        float ra = 0, rb = 0;
        for (int k = 0; k < 3; ++k) {
            ra += a.worldExtent[k] * std::fabs(x::Dot(a.worldAxis[k], L));
            rb += b.worldExtent[k] * std::fabs(x::Dot(b.worldAxis[k], L));
        }
        return ClipSlab(window, ra, rb, x::Dot(L, T), x::Dot(L, V), axis, number);
    };
    for (int i = 0; i < 3; ++i)
        if (!slab(a.worldAxis[i], i))
            return false;
    for (int j = 0; j < 3; ++j)
        if (!slab(b.worldAxis[j], 3 + j))
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!slab(x::Cross(a.worldAxis[i], b.worldAxis[j]), 6 + 3 * i + j))
                return false;
    // A start within rounding of zero counts as contact at once.
    const float t = window.min < x::kNearZero ? 0.0f : window.min;
    if (t > info.time)
        return false;
    Hit hit;
    hit.axis = axis;
    return Record(&a, &b, info, t, hit);
}

// The box's earliest contact with the mesh's triangles within [0, t]; t is lowered by
// every hit.
bool SweepBoxMesh(Box& box, Mesh& mesh, float& t, int32_t& triangle, int32_t& axis)
{
    bool found = false;
    auto test = [&](int32_t i) {
        if (SweepBoxTriangle(box, box.velocity, mesh.triangles[static_cast<size_t>(i)], mesh.velocity, t, axis)) {
            triangle = i;
            found = true;
        }
    };
    if (mesh.HasTree()) {
        auto enter = [&](int k, uint32_t left, uint32_t right, bool& goLeft, bool& goRight) {
            // Evaluated anew at every node, so after a hit the box's swept bounds cover only the
            // time still in question.
            EnterSwept(mesh, t, Swept(box.aabb, box.velocity, t), k, left, right, goLeft, goRight);
        };
        WalkTree(mesh, 1, enter, test);
    } else {
        // The bounds keep the initial t for the whole loop. After a hit they are larger than
        // necessary, which costs extra tests but misses no triangle.
        const float start = t;
        const x::Box_<float> q = Swept(box.aabb, box.velocity, start);
        for (size_t i = 0; i < mesh.triangles.size(); ++i)
            if (x::Intersects(q, mesh.triangles[i].GetSweptBounds(mesh.velocity, start)))
                test(static_cast<int32_t>(i));
    }
    return found;
}

// Chooses the traversal by which meshes have a tree: both walked together, one walked against a
// list, or every pair tested. Whatever the path, the hit names A's triangle first and numbers its
// axis in A-first order, as GetInfoMeshMesh expects.
bool SweepMeshMesh(Mesh& A, Mesh& B, float& t, Hit& hit)
{
    auto sweep = [&](int32_t i, int32_t j) {
        // A local axis, so that a failed sweep cannot disturb the one stored with an earlier hit.
        int32_t axis = -1;
        if (SweepTriangleTriangle(A.triangles[size_t(i)], A.velocity, B.triangles[size_t(j)], B.velocity, t, axis))
            hit = {true, i, j, axis};
    };
    // B's triangle first: the axis comes back in B-first order.
    auto sweepFromB = [&](int32_t j, int32_t i) {
        int32_t axis = -1;
        if (SweepTriangleTriangle(B.triangles[size_t(j)], B.velocity, A.triangles[size_t(i)], A.velocity, t, axis))
            hit = {true, i, j, SwapTriangleAxis(axis)};
    };
    // One fixed triangle against the walked tree from node `from`.
    auto walkFixed = [&](const Mesh& walked, uint32_t from, const Triangle& fixed, const Vector3& fixedVelocity,
                         auto&& atLeaf) {
        // Taken once, with the t at the start of this walk; hits during the walk leave it larger
        // than needed, never too small.
        const x::Box_<float> q = fixed.GetSweptBounds(fixedVelocity, t);
        auto enter = [&](int k, uint32_t left, uint32_t right, bool& goLeft, bool& goRight) {
            EnterSwept(walked, t, q, k, left, right, goLeft, goRight);
        };
        WalkTree(walked, from, enter, atLeaf);
    };
    const bool treeA = A.HasTree(), treeB = B.HasTree();
    if (treeA && treeB) {
        // A leaf of A is tested against the whole of B from the root, while a leaf of B is tested
        // only against A's subtree from node a.
        auto leafA = [&](int32_t i) {
            auto leaf = [&](int32_t j) { sweep(i, j); };
            walkFixed(B, 1, A.triangles[size_t(i)], A.velocity, leaf);
        };
        auto leafB = [&](int32_t j, uint32_t a) {
            auto leaf = [&](int32_t i) { sweepFromB(j, i); };
            walkFixed(A, a, B.triangles[size_t(j)], B.velocity, leaf);
        };
        WalkDual(A, B, 1, leafA, leafB);
    } else if (treeA || treeB) {
        // The tree of one mesh walked against the bounds of the other, whose triangles
        // are listed at each leaf.
        Mesh& walked = treeA ? A : B;
        Mesh& listed = treeA ? B : A;
        auto enter = [&](int k, uint32_t left, uint32_t right, bool& goLeft, bool& goRight) {
            EnterSwept(walked, t, Swept(listed.aabb, listed.velocity, t), k, left, right, goLeft, goRight);
        };
        auto leaf = [&](int32_t w) {
            const x::Box_<float> wBox = walked.triangles[size_t(w)].GetSweptBounds(walked.velocity, t);
            for (size_t l = 0; l < listed.triangles.size(); ++l) {
                if (!x::Intersects(wBox, listed.triangles[l].GetSweptBounds(listed.velocity, t)))
                    continue;
                // Puts A's triangle first again, whichever mesh was walked.
                if (treeA)
                    sweep(w, static_cast<int32_t>(l));
                else
                    sweep(static_cast<int32_t>(l), w);
            }
        };
        WalkTree(walked, 1, enter, leaf);
    } else {
        for (size_t i = 0; i < A.triangles.size(); ++i)
            for (size_t j = 0; j < B.triangles.size(); ++j)
                sweep(static_cast<int32_t>(i), static_cast<int32_t>(j));
    }
    return hit.found;
}

} // namespace

IntersectInfo::IntersectInfo() : time(zo::FrameTime) {}

bool Intersect(Segment& segment, Object* object, x::H<Object>* hit)
{
    if (!object)
        return false;
    if (!x::Intersects(segment.bounds, object->GetSweptBounds(zo::FrameTime)))
        return false;
    Refresh(*object);
    switch (object->GetKind()) {
    case Object::MeshKind:
        return CastMesh(segment, static_cast<Mesh&>(*object), hit);
    case Object::BoxKind:
        return CastSegmentBox(segment, static_cast<Box&>(*object), hit, zo::FrameTime);
    default:
        // Reached only once the bounds intersect, so an object of another kind that lies far away
        // just returns false.
        throw x::Exception(kIntersectUnsupported);
    }
}

// Answers only whether there is a hit: the segment is const and is not shortened, and no object is
// returned.
bool Intersect(const LineSegment& segment, Object* object)
{
    if (!object)
        return false;
    if (!x::Intersects(x::Box_<float>::FromPoints(segment.from, segment.to), object->GetSweptBounds(zo::FrameTime)))
        return false;
    Refresh(*object);
    switch (object->GetKind()) {
    case Object::MeshKind:
        return TestLineSegmentMesh(segment, static_cast<Mesh&>(*object));
    case Object::BoxKind:
        return TestLineSegmentBox(segment, static_cast<Box&>(*object));
    default:
        throw x::Exception(kIntersectUnsupported);
    }
}

bool Intersect(Object* a, Object* b, IntersectInfo* info)
{
    if (!a || !b || !info)
        return false;
    Refresh(*a);
    Refresh(*b);
    if (!x::Intersects(a->GetSweptBounds(info->time), b->GetSweptBounds(info->time)))
        return false;
    const int ka = a->GetKind(), kb = b->GetKind();
    // The sweeps lower this copy; info->time changes only if Record accepts the contact as the one
    // to resolve.
    float t = info->time;
    Hit hit;
    if (ka == Object::BoxKind && kb == Object::BoxKind)
        return SweepBoxBox(static_cast<Box&>(*a), static_cast<Box&>(*b), *info);
    if (ka == Object::BoxKind && kb == Object::MeshKind) {
        hit.found = SweepBoxMesh(static_cast<Box&>(*a), static_cast<Mesh&>(*b), t, hit.triangleB, hit.axis);
    } else if (ka == Object::MeshKind && kb == Object::BoxKind) {
        // The box goes first although it is B, so the triangle lands in triangleA and the axis
        // keeps the box-first numbering. GetInfo exchanges the roles again for this pair.
        hit.found = SweepBoxMesh(static_cast<Box&>(*b), static_cast<Mesh&>(*a), t, hit.triangleA, hit.axis);
    } else if (ka == Object::MeshKind && kb == Object::MeshKind) {
        SweepMeshMesh(static_cast<Mesh&>(*a), static_cast<Mesh&>(*b), t, hit);
    } else {
        throw x::Exception(kIntersectUnsupported);
    }
    return hit.found && Record(a, b, *info, t, hit);
}

bool GetInfo(const IntersectInfo* info, ContactInfo* contact)
{
    // Contacts that Record put into the lists leave objectA and objectB unset, so an info holding
    // nothing else gives false here.
    if (!info || !contact || !info->objectA || !info->objectB)
        return false;
    const int ka = info->objectA->GetKind(), kb = info->objectB->GetKind();
    if (ka == Object::MeshKind && kb == Object::MeshKind)
        return GetInfoMeshMesh(*info, *contact);
    if (ka == Object::BoxKind && kb == Object::MeshKind)
        return GetInfoBoxMesh(*info, *contact);
    if (ka == Object::BoxKind && kb == Object::BoxKind)
        return GetInfoBoxBox(*info, *contact);
    if (ka == Object::MeshKind && kb == Object::BoxKind) {
        // The box/mesh routine with the roles exchanged; the normals come back exchanged.
        IntersectInfo swapped;
        swapped.objectA = info->objectB;
        swapped.objectB = info->objectA;
        swapped.triangleA = info->triangleB;
        swapped.triangleB = info->triangleA;
        swapped.axis = info->axis;
        // Works on a copy so that a failure leaves the caller's normals alone. The frames are
        // exchanged too, because each one belongs to its object.
        ContactInfo local = *contact;
        std::swap(local.frameA, local.frameB);
        if (!GetInfoBoxMesh(swapped, local))
            return false;
        contact->normalA = local.normalB;
        contact->normalB = local.normalA;
        return true;
    }
    throw x::Exception(kGetInfoUnsupported);
}

} // namespace ce
