/*
 * Decides whether two shapes overlap by looking for an axis on which their projections are apart;
 * the first such axis ends the test with false. Segments are handled differently: against a box by
 * clipping the segment to the box's slabs, against a mesh by finding where it crosses a triangle's
 * plane and testing that point. The tests change none of the shapes and work on world data as it
 * stands, so it must be up to date before the call.
 */
#include "engine/scene/collision/ceOverlap.h"

#include "base/xMath.h"
#include "base/xPlaneGeometry.h"
#include "engine/scene/collision/ceMesh.h"
#include "engine/scene/collision/ceStatistics.h"

#include <algorithm>
#include <cmath>

namespace ce {

namespace {


// Whether [lo, hi] (either order of the ends) and [-r, r] are apart with a gap.
bool Apart(float p, float q, float r)
{
    return std::min(p, q) > r || std::max(p, q) < -r;
}

bool Disjoint(float a0, float a1, float a2, float b0, float b1, float b2)
{
    // Strict comparisons: ranges that share an end point are not disjoint.
    return std::max({a0, a1, a2}) < std::min({b0, b1, b2}) || std::max({b0, b1, b2}) < std::min({a0, a1, a2});
}

bool AllOneSide(float u0, float u1, float u2)
{
    // A zero fits neither side, so a vertex lying in the plane prevents a separation.
    return (u0 > 0 && u1 > 0 && u2 > 0) || (u0 < 0 && u1 < 0 && u2 < 0);
}

} // namespace

// Tries 15 axes: three of A, three of B and the nine cross products between them. The radii count
// on each box's axes being unit length and perpendicular to one another.
bool TestBoxBox(const Box& A, const Box& B)
{
    Count(&Statistics::boxBoxTests);
    const float* a = A.worldExtent;
    const float* b = B.worldExtent;
    float c[3][3], ac[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            c[i][j] = x::Dot(A.worldAxis[i], B.worldAxis[j]);
            ac[i][j] = std::fabs(c[i][j]);
        }
    const Vector3 T = B.worldCenter - A.worldCenter;
    float t[3];
    for (int i = 0; i < 3; ++i) {
        // The centre offset in A's axes is kept, because the cross-product tests below are
        // computed from it.
        t[i] = x::Dot(T, A.worldAxis[i]);
        if (std::fabs(t[i]) > a[i] + b[0] * ac[i][0] + b[1] * ac[i][1] + b[2] * ac[i][2])
            return false;
    }
    for (int j = 0; j < 3; ++j)
        if (std::fabs(x::Dot(T, B.worldAxis[j])) > b[j] + a[0] * ac[0][j] + a[1] * ac[1][j] + a[2] * ac[2][j])
            return false;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The offset along A's axis i crossed with B's axis j, worked out from t and c without
            // building the vector. For exactly parallel axes both sides are 0 and nothing is
            // separated.
            const float distance = std::fabs(t[i2] * c[i1][j] - t[i1] * c[i2][j]);
            const float radius = a[i1] * ac[i2][j] + a[i2] * ac[i1][j] + b[j1] * ac[i][j2] + b[j2] * ac[i][j1];
            if (distance > radius)
                return false;
        }
    }
    return true;
}

// Tries 13 axes: the triangle's normal, the box's three axes and the nine cross products of box
// axes and triangle edges.
bool TestBoxTriangle(const Box& box, const Triangle& tri)
{
    Count(&Statistics::triBoxTests);
    const float* e = box.worldExtent;
    const Vector3* U = box.worldAxis;
    const Vector3 D = tri.vertex[0] - box.worldCenter;
    const Vector3& n = tri.normal;
    float nu[3];
    for (int i = 0; i < 3; ++i)
        nu[i] = x::Dot(n, U[i]);
    // On its own normal the whole triangle projects to one value, so that is compared with the
    // box's radius alone.
    if (std::fabs(x::Dot(n, D)) > e[0] * std::fabs(nu[0]) + e[1] * std::fabs(nu[1]) + e[2] * std::fabs(nu[2]))
        return false;
    for (int i = 0; i < 3; ++i) {
        const float d = x::Dot(D, U[i]);
        // edge0 and edge1 both start at vertex 0, so adding their projections gives vertices 1 and
        // 2.
        const float v1 = d + x::Dot(tri.edge0, U[i]);
        const float v2 = d + x::Dot(tri.edge1, U[i]);
        if (std::min({d, v1, v2}) > e[i] || std::max({d, v1, v2}) < -e[i])
            return false;
    }
    const Vector3* E[3] = {&tri.edge0, &tri.edge1, &tri.edge2};
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const Vector3 L = x::Cross(U[i], *E[j]);
            const float r = e[i1] * std::fabs(x::Dot(U[i2], *E[j])) + e[i2] * std::fabs(x::Dot(U[i1], *E[j]));
            const float p = x::Dot(D, L);
            // Both ends of an edge project alike on an axis perpendicular to it, so two values
            // cover the triangle. They differ by the normal's component along U[i], up to sign,
            // which requires the normal to be the plain cross product of edge0 and edge1, not
            // scaled to unit length.
            const float delta = j == 0 ? nu[i] : -nu[i];
            if (Apart(p, p + delta, r))
                return false;
        }
    }
    return true;
}

bool TestTriangleTriangle(const Triangle& A, const Triangle& B)
{
    Count(&Statistics::triTriTests);
    const Vector3 D = B.vertex[0] - A.vertex[0];
    {
        // Heights of B's vertices over A's plane, scaled by the length of A's normal. Only the
        // signs matter.
        const float u0 = x::Dot(A.normal, D);
        if (AllOneSide(u0, u0 + x::Dot(A.normal, B.edge0), u0 + x::Dot(A.normal, B.edge1)))
            return false;
    }
    {
        // D runs from A to B, hence the minus for A's vertices seen from B's plane.
        const float u0 = -x::Dot(B.normal, D);
        if (AllOneSide(u0, u0 + x::Dot(B.normal, A.edge0), u0 + x::Dot(B.normal, A.edge1)))
            return false;
    }
    auto separates = [&](const Vector3& L) {
        // Projections are measured from A's vertex 0, which is why A's own range starts with 0.
        const float b0 = x::Dot(D, L);
        return Disjoint(0, x::Dot(A.edge0, L), x::Dot(A.edge1, L), b0, b0 + x::Dot(B.edge0, L), b0 + x::Dot(B.edge1, L));
    };
    const Vector3* EA[3] = {&A.edge0, &A.edge1, &A.edge2};
    const Vector3* EB[3] = {&B.edge0, &B.edge1, &B.edge2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separates(x::Cross(*EA[i], *EB[j])))
                return false;
    // Parallel planes that the plane test did not part are one plane: there the edge
    // cross products all run along the normal, and only the in-plane axes can separate.
    const Vector3 across = x::Cross(A.normal, B.normal);
    // The limit is relative to both normals, so it does not depend on triangle size: the sine of
    // the angle between the planes is at most 1e-5.
    if (across.LengthSquared() <= 1e-10f * A.normal.LengthSquared() * B.normal.LengthSquared()) {
        for (int i = 0; i < 3; ++i)
            if (separates(x::Cross(A.normal, *EA[i])) || separates(x::Cross(A.normal, *EB[i])))
                return false;
    }
    return true;
}

bool TestLineSegmentBox(const LineSegment& s, const Box& box)
{
    Count(&Statistics::segBoxTests);
    Vector3 p, q;
    // In the box's local space its faces are axis-aligned, and a fraction along the segment means
    // the same there as in the world.
    x::Matrix4x4::TransformPoint(p, s.from, box.inverseMatrix);
    x::Matrix4x4::TransformPoint(q, s.to, box.inverseMatrix);
    float tEnter = -1e38f, tExit = 1e38f;
    for (int k = 0; k < 3; ++k) {
        const float pk = Component(p, k), qk = Component(q, k);
        const float c = Component(box.center, k), h = Component(box.halfSize, k);
        const float d = qk - pk;
        float lo = 0, hi = 1;
        if (std::fabs(d) < x::kNearZero) {
            if (!(std::fabs(qk - c) < h))
                return false;
        } else {
            // The fractions where the segment crosses the two faces. With centre 0, half size 1,
            // start -3 and end 1 they are 0.5 and 1.
            lo = (c - h - pk) / d;
            hi = (c + h - pk) / d;
            if (lo > hi)
                std::swap(lo, hi);
        }
        tEnter = std::max(tEnter, lo);
        tExit = std::min(tExit, hi);
    }
    // The inside stretch must meet 0 to 1. A segment wholly within the box passes, as it enters
    // before 0 and leaves after 1.
    return tEnter <= tExit && tExit >= 0 && tEnter <= 1;
}

// Goes through the triangles in order without using the tree, stopping at the first hit. The mesh
// is const, so its world triangles must have been derived beforehand.
bool TestLineSegmentMesh(const LineSegment& s, const Mesh& mesh)
{
    const x::Box_<float> bounds = x::Box_<float>::FromPoints(s.from, s.to);
    for (const Triangle& tri : mesh.triangles) {
        if (!x::Intersects(tri.GetBounds(), bounds))
            continue;
        Count(&Statistics::segTriTests);
        Vector3 point;
        const x::Plane plane(tri.normal.x, tri.normal.y, tri.normal.z, tri.planeD);
        if (x::IntersectSegmentPlane(point, plane, s.from, s.to) && IsPointInTriangle(tri.vertex[0], tri.edge0, tri.edge1, point))
            return true;
    }
    return false;
}

// Solves for the two edge weights in a coordinate plane, moving on to the next plane if the
// triangle looks edge-on in this one. The first usable plane decides.
bool IsPointInTriangle(const Vector3& v0, const Vector3& e0, const Vector3& e1, const Vector3& p)
{
    const Vector3 w = p - v0;
    static constexpr int kPairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& pair : kPairs) {
        const int i = pair[0], j = pair[1];
        const float e0i = Component(e0, i), e0j = Component(e0, j);
        const float e1i = Component(e1, i), e1j = Component(e1, j);
        const float wi = Component(w, i), wj = Component(w, j);
        float a, b;
        // With no e0 part on axis i, a follows from that axis alone. Dividing by e0i, as the other
        // branch does, would fail here.
        if (std::fabs(e0i) < x::kNearZero) {
            if (std::fabs(e0j) < x::kNearZero || std::fabs(e1i) < x::kNearZero)
                continue;
            a = wi / e1i;
            if (a < 0 || a > 1)
                return false;
            b = (wj - e1j * a) / e0j;
        } else {
            const float det = e0i * e1j - e0j * e1i;
            if (std::fabs(det) < x::kNearZero)
                continue;
            // For e0 = (1, 0, 0), e1 = (0, 1, 0) and w = (0.25, 0.5, 0), a is 0.5 and b is 0.25;
            // their sum of 0.75 puts the point inside.
            a = (e0i * wj - e0j * wi) / det;
            if (a < 0 || a > 1)
                return false;
            b = (wi - e1i * a) / e0i;
        }
        return b >= 0 && a + b <= 1;
    }
    return false;
}

} // namespace ce
