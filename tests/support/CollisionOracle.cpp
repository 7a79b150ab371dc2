/*
 * Computes reference gaps between boxes and triangles by the separating-axis method, and closest
 * points on a triangle. Each gap function gathers candidate axes for its pair of shapes and hands
 * them to Gap, which projects both shapes on each axis and keeps the widest separation. Axes may
 * be given in any order, sign and length, since Gap normalises them and looks at both sides.
 */
#include "tests/support/CollisionOracle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace test {

namespace {

D3 Sub(const D3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
D3 Add(const D3& a, const D3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
D3 Scale(const D3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 Cross(const D3& a, const D3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

struct Range {
    double lo, hi;
};

// The box reaches from its centre by the sum of its half extents, each weighted by how far its
// axis leans along L. L must have unit length for the result to be a distance.
Range Project(const OracleBox& b, const D3& L)
{
    const double c = Dot(b.center, L);
    double r = 0;
    for (int i = 0; i < 3; ++i)
        r += b.extent[i] * std::fabs(Dot(b.axis[i], L));
    return {c - r, c + r};
}

Range Project(const OracleTriangle& t, const D3& L)
{
    const double p0 = Dot(t.v[0], L), p1 = Dot(t.v[1], L), p2 = Dot(t.v[2], L);
    return {std::min({p0, p1, p2}), std::max({p0, p1, p2})};
}

template <class A, class B>
double Gap(const A& a, const B& b, const std::vector<D3>& axes)
{
    double best = -std::numeric_limits<double>::infinity();
    for (const D3& axis : axes) {
        const double length = std::sqrt(Dot(axis, axis));
        // Parallel edges have a zero cross product, which gives no direction and could not be
        // normalised.
        if (length < 1e-9)
            continue;
        const D3 L = Scale(axis, 1 / length);
        const Range ra = Project(a, L), rb = Project(b, L);
        // One of the two differences is positive when the ranges are apart: [0, 1] and [3, 4] give
        // 2 and -4, so 2. Overlapping ranges give two negative numbers, and the one nearer zero is
        // kept.
        best = std::max(best, std::max(rb.lo - ra.hi, ra.lo - rb.hi));
    }
    return best;
}

void Edges(const OracleTriangle& t, D3 (&e)[3])
{
    e[0] = Sub(t.v[1], t.v[0]);
    e[1] = Sub(t.v[2], t.v[0]);
    e[2] = Sub(t.v[2], t.v[1]);
}

D3 ClosestOnSegment(const D3& p, const D3& a, const D3& b)
{
    const D3 ab = Sub(b, a);
    const double len2 = Dot(ab, ab);
    // Both ends coincide, and the division below would be by zero.
    if (len2 == 0)
        return a;
    const double t = std::clamp(Dot(Sub(p, a), ab) / len2, 0.0, 1.0);
    return Add(a, Scale(ab, t));
}

} // namespace

double BoxBoxGap(const OracleBox& a, const OracleBox& b)
{
    // Three face normals from each box and nine edge pairs make 15 axes.
    std::vector<D3> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(a.axis[i]);
        axes.push_back(b.axis[i]);
        for (int j = 0; j < 3; ++j)
            axes.push_back(Cross(a.axis[i], b.axis[j]));
    }
    return Gap(a, b, axes);
}

double BoxTriangleGap(const OracleBox& box, const OracleTriangle& t)
{
    D3 e[3];
    Edges(t, e);
    std::vector<D3> axes{Cross(e[0], e[1])};
    for (int i = 0; i < 3; ++i) {
        axes.push_back(box.axis[i]);
        for (int j = 0; j < 3; ++j)
            axes.push_back(Cross(box.axis[i], e[j]));
    }
    return Gap(box, t, axes);
}

double TriangleTriangleGap(const OracleTriangle& a, const OracleTriangle& b)
{
    D3 ea[3], eb[3];
    Edges(a, ea);
    Edges(b, eb);
    const D3 na = Cross(ea[0], ea[1]), nb = Cross(eb[0], eb[1]);
    std::vector<D3> axes{na, nb};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            axes.push_back(Cross(ea[i], eb[j]));
        // In-plane edge normals are needed for coplanar triangles: there every edge cross product
        // is parallel to the common normal, along which both triangles project to the same point,
        // so a gap within the plane would go unseen.
        axes.push_back(Cross(na, ea[i]));
        axes.push_back(Cross(na, eb[i]));
        axes.push_back(Cross(nb, ea[i]));
        axes.push_back(Cross(nb, eb[i]));
    }
    return Gap(a, b, axes);
}

D3 ClosestOnTriangle(const OracleTriangle& t, const D3& p)
{
    D3 e[3];
    Edges(t, e);
    const D3 n = Cross(e[0], e[1]);
    const double n2 = Dot(n, n);
    if (n2 > 0) {
        // Drops p onto the triangle's plane; dividing by n2 makes up for n not being of unit
        // length.
        const D3 q = Sub(p, Scale(n, Dot(Sub(p, t.v[0]), n) / n2));
        // Inside when q lies on the inner side of all three edges.
        const D3 w = Sub(q, t.v[0]);
        const double d00 = Dot(e[0], e[0]), d01 = Dot(e[0], e[1]), d11 = Dot(e[1], e[1]);
        const double d20 = Dot(w, e[0]), d21 = Dot(w, e[1]);
        const double den = d00 * d11 - d01 * d01;
        // These are the weights of e[0] and e[1]. For corners (0,0,0), (1,0,0), (0,1,0) and p
        // (0.25, 0.25, 2), both are 0.25, so q (0.25, 0.25, 0) is inside.
        const double v = (d11 * d20 - d01 * d21) / den, u = (d00 * d21 - d01 * d20) / den;
        if (v >= 0 && u >= 0 && u + v <= 1)
            return q;
    }
    // Reached when q falls outside, or when the corners lie on one line and there is no plane to
    // project on; the nearest point is then on an edge.
    D3 best = ClosestOnSegment(p, t.v[0], t.v[1]);
    for (const D3& c : {ClosestOnSegment(p, t.v[1], t.v[2]), ClosestOnSegment(p, t.v[2], t.v[0])})
        if (Distance(c, p) < Distance(best, p))
            best = c;
    return best;
}

double Distance(const D3& a, const D3& b)
{
    const D3 d = Sub(a, b);
    return std::sqrt(Dot(d, d));
}

} // namespace test
