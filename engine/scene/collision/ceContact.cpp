/*
 * Turns the axis number of a recorded contact back into a pair of opposite normals, and computes
 * the pushes that separate overlapping boxes and triangles. The GetInfo routines rebuild the axis
 * from the objects' current world data, so the numbering here must match the order in which the
 * sweeps number their axes. The Resolve routines measure the overlap along the caller's direction,
 * add the margin and divide the push among the objects that allow sliding. Two boxes move at once,
 * while the triangle routines only add to the shared state.
 */
#include "engine/scene/collision/ceContact.h"

#include "engine/scene/collision/ceOverlap.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace ce {

namespace {


// Null stands for a failed cast to Mesh as well as for a position outside the world triangles, so
// callers need a single check.
const Triangle* WorldTriangle(const Mesh* mesh, int32_t i)
{
    if (!mesh || i < 0 || static_cast<size_t>(i) >= mesh->triangles.size())
        return nullptr;
    return &mesh->triangles[static_cast<size_t>(i)];
}

const Vector3& Edge(const Triangle& t, int j)
{
    return j == 0 ? t.edge0 : j == 1 ? t.edge1 : t.edge2;
}

// The axis arrives with whatever length its half axis or cross product has, hence the normalising
// here.
void SetNormals(ContactInfo& contact, const Vector3& n, bool towardsA)
{
    contact.normalA = towardsA ? n : -n;
    contact.normalB = towardsA ? -n : n;
    contact.normalA.Normalize();
    contact.normalB.Normalize();
}

struct Span {
    float min, max;
    float Middle() const { return (min + max) / 2; }
};

Span Project(const Triangle& t, const Vector3& n, const x::Matrix4x4& frame)
{
    // Starts inverted so that the first vertex sets both ends.
    Span s{1e38f, -1e38f};
    for (const Vector3& v : t.vertex) {
        const float p = x::Dot(n, frame * v);
        s.min = std::min(s.min, p);
        s.max = std::max(s.max, p);
    }
    return s;
}

// Along d, with the vertices moved by the offset.
Span Project(const Triangle& t, const Vector3& d, const Vector3& offset)
{
    Span s{1e38f, -1e38f};
    for (const Vector3& v : t.vertex) {
        const float p = x::Dot(d, v + offset);
        s.min = std::min(s.min, p);
        s.max = std::max(s.max, p);
    }
    return s;
}

// The reach of the box along the unit d from its local half sizes.
float Reach(const Box& box, const Vector3& d)
{
    return box.halfSize.x * std::fabs(x::Dot(d, box.worldAxis[0])) +
           box.halfSize.y * std::fabs(x::Dot(d, box.worldAxis[1])) +
           box.halfSize.z * std::fabs(x::Dot(d, box.worldAxis[2]));
}

// The result, 0 to 2, is the divisor of the push: two sliding objects take half each, one takes it
// all, and 0 must be caught before dividing.
int Sliding(const Object& a, const Object& b)
{
    return int(a.allowSliding) + int(b.allowSliding);
}

// Shares the push between the sliding objects of the state.
void Push(const Object& a, const Object& b, const Vector3& move, ResolveState& state)
{
    if (a.allowSliding) {
        state.offsetA -= move;
        state.boundsA -= move;
    }
    if (b.allowSliding) {
        state.offsetB += move;
        state.boundsB += move;
    }
}

} // namespace

bool GetInfoBoxBox(const IntersectInfo& info, ContactInfo& contact)
{
    const Box* A = dynamic_cast<const Box*>(info.objectA.GetPtr());
    const Box* B = dynamic_cast<const Box*>(info.objectB.GetPtr());
    if (!A || !B || info.axis < 0 || info.axis > 14)
        return false;
    // Axes 0 to 2 are A's, 3 to 5 B's, and 6 to 14 the cross products, with A's axis as the
    // quotient and B's as the remainder. Axis 11 gives 5 / 3 = 1 and 5 % 3 = 2, so A's axis 1
    // crossed with B's axis 2.
    const int k = info.axis;
    Vector3 n;
    if (k < 3)
        n = A->worldHalfAxis[k];
    else if (k < 6)
        n = B->worldHalfAxis[k - 3];
    else
        n = x::Cross(A->worldHalfAxis[(k - 6) / 3], B->worldHalfAxis[(k - 6) % 3]);
    const float pA = x::Dot(n, contact.frameA * A->worldCenter);
    const float pB = x::Dot(n, contact.frameB * B->worldCenter);
    SetNormals(contact, n, pB < pA);
    return true;
}

bool GetInfoBoxMesh(const IntersectInfo& info, ContactInfo& contact)
{
    const Box* A = dynamic_cast<const Box*>(info.objectA.GetPtr());
    const Triangle* T = WorldTriangle(dynamic_cast<const Mesh*>(info.objectB.GetPtr()), info.triangleB);
    if (!A || !T || info.axis < 0 || info.axis > 12)
        return false;
    // Axis 0 is the triangle's normal, 1 to 3 are the box's axes and 4 to 12 cross a box axis with
    // an edge: axis 9 gives 5 / 3 = 1 and 5 % 3 = 2, box axis 1 with edge2.
    const int k = info.axis;
    Vector3 n;
    if (k == 0)
        n = T->normal;
    else if (k < 4)
        n = A->worldHalfAxis[k - 1];
    else
        n = x::Cross(A->worldHalfAxis[(k - 4) / 3], Edge(*T, (k - 4) % 3));
    const float pA = x::Dot(n, contact.frameA * A->worldCenter);
    SetNormals(contact, n, pA > Project(*T, n, contact.frameB).Middle());
    return true;
}

bool GetInfoMeshMesh(const IntersectInfo& info, ContactInfo& contact)
{
    const Triangle* TA = WorldTriangle(dynamic_cast<const Mesh*>(info.objectA.GetPtr()), info.triangleA);
    const Triangle* TB = WorldTriangle(dynamic_cast<const Mesh*>(info.objectB.GetPtr()), info.triangleB);
    if (!TA || !TB || info.axis < 0 || info.axis > 16)
        return false;
    // Axes 0 and 1 are the two normals and 2 to 10 the edge pairs. From 11 on, A's normal is
    // crossed with A's edges and then with B's, which gives directions lying in A's plane.
    const int k = info.axis;
    Vector3 n;
    if (k == 0)
        n = TA->normal;
    else if (k == 1)
        n = TB->normal;
    else if (k <= 10)
        n = x::Cross(Edge(*TA, (k - 2) / 3), Edge(*TB, (k - 2) % 3));
    else if (k <= 13)
        n = x::Cross(TA->normal, Edge(*TA, k - 11));
    else
        n = x::Cross(TA->normal, Edge(*TB, k - 14));
    n.Normalize();
    const float midA = Project(*TA, n, contact.frameA).Middle();
    const float midB = Project(*TB, n, contact.frameB).Middle();
    SetNormals(contact, n, midB < midA);
    return true;
}

bool ResolveBoxBox(Box& a, Box& b, const ResolveParams& params)
{
    if (!TestBoxBox(a, b))
        return false;
    Vector3 d = params.directionB;
    d.Normalize();
    const float cA = x::Dot(d, a.worldCenter), rA = Reach(a, d);
    const float cB = x::Dot(d, b.worldCenter), rB = Reach(b, d);
    // With centres at 0 and 1.5, reaches of 1 and a margin of 0.1, push is 1 - 0.5 + 0.1 = 0.6. If
    // both boxes slide, each moves 0.3 and a gap of 0.1 remains.
    const float push = (cA + rA) - (cB - rB) + params.margin;
    // The boxes must overlap along d, and this way out must be shorter than the opposite one.
    // Writing the comparisons negated also rejects a NaN push.
    if (!(push > x::kNearZero) || !(push < (cB + rB) - (cA - rA) + params.margin))
        return false;
    const int k = Sliding(a, b);
    if (k == 0)
        return false;
    const Vector3 move = d * (push / float(k));
    // Translate drops moves this small: then nothing moved, and saying so keeps callers
    // that resolve until nothing is left from looping for ever.
    if (move.IsNearZero())
        return false;
    if (a.allowSliding)
        a.Translate(-move);
    if (b.allowSliding)
        b.Translate(move);
    return true;
}

bool ResolveTriangleTriangle(const Mesh& a, int32_t i, const Mesh& b, int32_t j, ResolveState& state,
                             const ResolveParams& params)
{
    const Triangle* TA = WorldTriangle(&a, i);
    const Triangle* TB = WorldTriangle(&b, j);
    if (!TA || !TB || !TestTriangleTriangle(*TA, *TB))
        return false;
    Vector3 d = params.directionB;
    d.Normalize();
    const Span sA = Project(*TA, d, state.offsetA);
    const Span sB = Project(*TB, d, state.offsetB);
    float up = sA.max - sB.min + params.margin;
    // The overlap test above saw the triangles unmoved, while the spans include the offsets. An
    // earlier push of this pass may already have separated the pair, so it counts as overlapping
    // but adds nothing.
    if (!(up > x::kNearZero))
        return true;
    const float down = sB.max - sA.min + params.margin;
    if (!(down > x::kNearZero))
        return true;
    // Takes the shorter way out: with up = 3 and down = 1 the direction flips and the push is 1.
    if (up > down) {
        d = -d;
        up = down;
    }
    const int k = Sliding(a, b);
    if (k > 0)
        Push(a, b, d * (up / float(k)), state);
    return true;
}

bool ResolveBoxTriangle(const Box& box, const Mesh& mesh, int32_t i, ResolveState& state, const ResolveParams& params)
{
    const Triangle* T = WorldTriangle(&mesh, i);
    if (!T || !TestBoxTriangle(box, *T))
        return false;
    Vector3 d = params.directionB;
    d.Normalize();
    const float c = x::Dot(d, box.worldCenter + state.offsetA), r = Reach(box, d);
    const Span s = Project(*T, d, state.offsetB);
    const float push = (c + r) - s.min + params.margin;
    // Unlike the triangle pair, this never flips the direction: when leaving the other way would
    // be no longer, the overlap is reported without a push.
    if (!(push > x::kNearZero) || !(push < params.margin + (s.max - (c - r))))
        return true;
    const int k = Sliding(box, mesh);
    if (k > 0)
        Push(box, mesh, d * (push / float(k)), state);
    return true;
}

} // namespace ce
