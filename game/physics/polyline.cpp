/*
 * Finds where a point lies nearest to a segment or a chain of segments in the x-z plane, and the
 * direction of the chain there. The chain search runs the segment test on each neighbouring pair,
 * keeps the smallest squared distance and rebuilds the nearest point from the winning index and t.
 * That index and t are also what the tangent function takes.
 */
#include "game/physics/polyline.h"

#include <cstddef>
#include <cstdint>

namespace g {

namespace {

constexpr WideFixed kWideOne = int64_t(1) << 32;

WideFixed Square(WideFixed v) { return WideMul(v, v); }

} // namespace

WideFixed ClosestPointOnSegment(const FixedVector& a, const FixedVector& b, const FixedVector& p, Fixed& t)
{
    const WideFixed dx = Lift(b.x - a.x), dz = Lift(b.z - a.z);
    const WideFixed len = WideSqrt(Square(dz) + Square(dx));
    // Below this length the divisions by len are skipped, so a zero length never reaches WideDiv.
    if (len < 60) {
        t = 32768;
        const FixedVector mid{(a.x + b.x) >> 1, 0, (a.z + b.z) >> 1};
        return Square(Lift(mid.z) - Lift(p.z)) + Square(Lift(mid.x) - Lift(p.x));
    }
    const WideFixed ux = WideDiv(dx, len), uz = WideDiv(dz, len);
    const WideFixed proj = WideMul(uz, Lift(p.z - a.z)) + WideMul(ux, Lift(p.x - a.x));
    // proj is a length along AB and the second division makes it a fraction of AB. With A (0,0), B
    // (2,0) and P (0.5,1), proj is 0.5, s is 0.25 and the squared distance is 1.
    const WideFixed s = WideDiv(proj, len);
    WideFixed qx, qz;
    if (s < 0) {
        t = 0;
        qx = Lift(a.x);
        qz = Lift(a.z);
    } else if (s > kWideOne) {
        t = kFixedOne;
        qx = Lift(b.x);
        qz = Lift(b.z);
    } else {
        t = Narrow(s);
        qx = WideMul(Lift(b.x), s) + WideMul(Lift(a.x), kWideOne - s);
        qz = WideMul(Lift(a.z), kWideOne - s) + WideMul(Lift(b.z), s);
    }
    return Square(qz - Lift(p.z)) + Square(qx - Lift(p.x));
}

WideFixed ClosestPointOnPolyline(const std::vector<FixedVector>& points, const FixedVector& p, FixedVector& q,
                                 int& index, Fixed& t)
{
    WideFixed best = INT64_MAX;
    index = -1;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Fixed ti;
        const WideFixed d = ClosestPointOnSegment(points[i], points[i + 1], p, ti);
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
            t = ti;
        }
    }
    if (index >= 0) {
        const FixedVector& a = points[static_cast<size_t>(index)];
        const FixedVector& b = points[static_cast<size_t>(index) + 1];
        // A statement of its own fixes the order of the FixedMul calls, since C++ leaves the
        // operand order of + open.
        Fixed first = FixedMul(kFixedOne - t, a.x);
        q.x = first + FixedMul(b.x, t);
        first = FixedMul(kFixedOne - t, a.z);
        q.z = first + FixedMul(b.z, t);
    }
    return best;
}

void PolylineTangent(const std::vector<FixedVector>& points, FixedVector& dir, int i, Fixed t)
{
    const size_t k = static_cast<size_t>(i);
    const FixedVector d1 = points[k + 1] - points[k];
    // Segment 0 has no predecessor, so its tangent is the same for every t.
    const FixedVector d0 = i > 0 ? points[k] - points[k - 1] : d1;
    const WideFixed s = Lift(t);
    const WideFixed dx = WideMul(Lift(d1.x), s) + WideMul(Lift(d0.x), kWideOne - s);
    const WideFixed dz = WideMul(Lift(d0.z), kWideOne - s) + WideMul(Lift(d1.z), s);
    const WideFixed n = WideSqrt(Square(dz) + Square(dx));
    dir.x = Narrow(WideDiv(dx, n));
    dir.z = Narrow(WideDiv(dz, n));
}

} // namespace g
