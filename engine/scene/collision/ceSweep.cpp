/*
 * Finds when two moving shapes first touch by projecting them on candidate axes. One shape is held
 * still and the other gets the relative velocity; each axis yields an interval of overlap times,
 * and Narrow shrinks the common window with it. An emptied window means no hit; otherwise its
 * lower end is the contact time. The two sweeps write time and axis only after the last axis, so a
 * miss leaves both as they were. ClipSlab does the one-axis step for shapes given by centre
 * distance and reach.
 */
#include "engine/scene/collision/ceSweep.h"

#include "engine/scene/collision/ceStatistics.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace ce {

namespace {


struct Range {
    float min, max;
};

Range Of(float p, float q, float r)
{
    return {std::min({p, q, r}), std::max({p, q, r})};
}

// One axis: the first shape covers a, the second covers b and moves by v per unit of
// time. False when the axis proves the shapes never meet within the window.
bool Narrow(x::Interval_<float>& window, Range a, Range b, float v, int32_t index, int32_t& axis)
{
    // Too slow to divide by, so the ranges count as fixed, and touching ends pass. The zero cross
    // product of parallel edges lands here too, with both ranges at 0, and so never rejects.
    if (std::fabs(v) < x::kNearZero)
        return !(b.min > a.max || b.max < a.min);
    // For a = [-1, 1], b = [4, 5] and v = -2 the quotients are 3 and 1.5; swapped, they say that b
    // arrives at 1.5 and has passed at 3.
    float t0 = (a.min - b.max) / v;
    float t1 = (a.max - b.min) / v;
    if (t0 > t1)
        std::swap(t0, t1);
    if (window.Intersect(t0, t1))
        axis = index;
    return window.min <= window.max;
}

} // namespace

bool SweepBoxTriangle(const Box& box, const Vector3& boxVelocity, const Triangle& tri, const Vector3& triVelocity,
                      float& time, int32_t& axis)
{
    Count(&Statistics::triBoxTests);
    const Vector3 V = triVelocity - boxVelocity;
    const float* e = box.worldExtent;
    const Vector3* U = box.worldAxis;
    const Vector3 p0 = tri.vertex[0] - box.worldCenter;
    const Vector3 p1 = tri.vertex[1] - box.worldCenter;
    const Vector3 p2 = tri.vertex[2] - box.worldCenter;
    x::Interval_<float> window(0, time);
    int32_t found = 0;
    auto test = [&](const Vector3& L, float r, int32_t index) {
        return Narrow(window, {-r, r}, Of(x::Dot(L, p0), x::Dot(L, p1), x::Dot(L, p2)), x::Dot(L, V), index, found);
    };
    // Half the box's width along L. L need not be unit length, because the vertices are projected
    // on the same L and scale alike.
    auto radius = [&](const Vector3& L) {
        return e[0] * std::fabs(x::Dot(U[0], L)) + e[1] * std::fabs(x::Dot(U[1], L)) + e[2] * std::fabs(x::Dot(U[2], L));
    };
    // The triangle covers one value on its own normal.
    {
        const float d = x::Dot(tri.normal, p0);
        if (!Narrow(window, {-radius(tri.normal), radius(tri.normal)}, {d, d}, x::Dot(tri.normal, V), 0, found))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        if (!test(U[i], e[i], 1 + i))
            return false;
    const Vector3* E[3] = {&tri.edge0, &tri.edge1, &tri.edge2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const Vector3 L = x::Cross(U[i], *E[j]);
            if (!test(L, radius(L), 4 + 3 * i + j))
                return false;
        }
    time = window.min;
    axis = found;
    return true;
}

bool SweepTriangleTriangle(const Triangle& A, const Vector3& aVelocity, const Triangle& B, const Vector3& bVelocity,
                           float& time, int32_t& axis)
{
    Count(&Statistics::triTriTests);
    const Vector3 V = bVelocity - aVelocity;
    const Vector3 D = B.vertex[0] - A.vertex[0];
    x::Interval_<float> window(0, time);
    int32_t found = 0;
    {
        // A covers the single value 0 of its own plane.
        const float u0 = x::Dot(A.normal, D);
        // edge0 and edge1 both start at vertex 0, so u0 and the two sums are the heights of B's
        // three vertices over A's plane, scaled by the normal's length.
        const Range b = Of(u0, u0 + x::Dot(A.normal, B.edge0), u0 + x::Dot(A.normal, B.edge1));
        if (!Narrow(window, {0, 0}, b, x::Dot(A.normal, V), 0, found))
            return false;
    }
    {
        // B's plane, with A moving against it.
        const float u0 = -x::Dot(B.normal, D);
        const Range a = Of(u0, u0 + x::Dot(B.normal, A.edge0), u0 + x::Dot(B.normal, A.edge1));
        if (!Narrow(window, {0, 0}, a, -x::Dot(B.normal, V), 1, found))
            return false;
    }
    auto test = [&](const Vector3& L, int32_t index) {
        const float b0 = x::Dot(D, L);
        const Range a = Of(0, x::Dot(A.edge0, L), x::Dot(A.edge1, L));
        const Range b = Of(b0, b0 + x::Dot(B.edge0, L), b0 + x::Dot(B.edge1, L));
        return Narrow(window, a, b, x::Dot(L, V), index, found);
    };
    const Vector3* EA[3] = {&A.edge0, &A.edge1, &A.edge2};
    const Vector3* EB[3] = {&B.edge0, &B.edge1, &B.edge2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(x::Cross(*EA[i], *EB[j]), 2 + 3 * i + j))
                return false;
    // In parallel planes the edge cross products all run along the normal: only the
    // in-plane axes can part the triangles.
    const Vector3 across = x::Cross(A.normal, B.normal);
    // The normals keep their full length, so multiplying by their squares makes this a limit on
    // the angle alone: a sine of at most 0.00001, whatever the triangles' size.
    if (across.LengthSquared() <= 1e-10f * A.normal.LengthSquared() * B.normal.LengthSquared()) {
        for (int i = 0; i < 3; ++i)
            if (!test(x::Cross(A.normal, *EA[i]), 11 + i))
                return false;
        for (int i = 0; i < 3; ++i)
            if (!test(x::Cross(A.normal, *EB[i]), 14 + i))
                return false;
    }
    time = window.min;
    axis = found;
    return true;
}

bool ClipSlab(x::Interval_<float>& window, float a, float b, float c, float d, int32_t& axisOut, int32_t axisNumber)
{
    if (std::fabs(d) < x::kNearZero) {
        // A value of -1 means no axis is recorded yet; an axis without motion never replaces an
        // earlier one.
        if (axisOut == -1)
            axisOut = axisNumber;
        // Rounding noise must not part touching shapes: with a and b at 0, a c of 0.00005 counts
        // as 0 and passes.
        auto snap = [](float v) { return std::fabs(v) < x::kNearZero ? 0.0f : v; };
        return snap(a) + snap(b) >= std::fabs(snap(c));
    }
    // The shapes overlap while |c - d * t| <= a + b: with a = b = 1, c = 5 and d = 2 that is from
    // 1.5 to 3.5.
    float t0 = (c - (a + b)) / d;
    float t1 = (c + (a + b)) / d;
    if (t0 > t1)
        std::swap(t0, t1);
    bool minMoved = false;
    if (t0 > window.min) {
        window.min = t0;
        minMoved = true;
    }
    if (t1 < window.max) {
        window.max = t1;
        axisOut = axisNumber;
    } else if (minMoved || axisOut == -1) {
        axisOut = axisNumber;
    }
    return window.min <= window.max;
}

int32_t SwapTriangleAxis(int32_t axis)
{
    if (axis == 0 || axis == 1)
        return 1 - axis;
    if (axis >= 2 && axis <= 10) {
        // The edge pair changes places: axis 4 is A's edge 0 with B's edge 2 and becomes 2 + 3 * 2
        // + 0 = 8.
        const int32_t i = (axis - 2) / 3, j = (axis - 2) % 3;
        return 2 + 3 * j + i;
    }
    if (axis >= 11 && axis <= 13)
        return axis + 3;
    if (axis >= 14 && axis <= 16)
        return axis - 3;
    return axis;
}

} // namespace ce
