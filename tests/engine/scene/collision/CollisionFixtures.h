#pragma once
#include "base/xMatrix.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceMesh.h"
#include "engine/scene/collision/ceTriangle.h"
#include "tests/support/CollisionOracle.h"

#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace coltest {

using V3 = x::Vector3_<float>;

// A box refreshed at the centre, turned by the Euler angles.
inline x::H<ce::Box> MakeBox(V3 centre, V3 half, V3 angles = {})
{
    x::H<ce::Box> box(new ce::Box);
    box->SetHalfSize(half);
    x::Matrix4x4 m;
    m.SetRotationEuler(angles);
    m.m[3][0] = centre.x, m.m[3][1] = centre.y, m.m[3][2] = centre.z;
    box->matrix = m;
    box->UpdateData();
    return box;
}

// A mesh refreshed at the offset, with or without its tree.
inline x::H<ce::Mesh> MakeMesh(const std::vector<ce::LocalTriangle>& triangles, bool tree, V3 offset = {})
{
    x::H<ce::Mesh> mesh(new ce::Mesh);
    mesh->localTriangles = triangles;
    mesh->matrix.m[3][0] = offset.x, mesh->matrix.m[3][1] = offset.y, mesh->matrix.m[3][2] = offset.z;
    mesh->UpdateData();
    if (tree)
        mesh->BuildTree();
    return mesh;
}

inline ce::Triangle MakeTriangle(V3 a, V3 b, V3 c)
{
    ce::Triangle t;
    t.vertex[0] = a, t.vertex[1] = b, t.vertex[2] = c;
    t.UpdateAll();
    return t;
}

inline test::D3 D(const V3& v) { return {v.x, v.y, v.z}; }

inline test::OracleBox Oracle(const ce::Box& b)
{
    test::OracleBox o;
    o.center = D(b.worldCenter);
    for (int i = 0; i < 3; ++i) {
        o.axis[i] = D(b.worldAxis[i]);
        o.extent[i] = b.worldExtent[i];
    }
    return o;
}

inline test::OracleTriangle Oracle(const ce::Triangle& t)
{
    return {{D(t.vertex[0]), D(t.vertex[1]), D(t.vertex[2])}};
}

inline test::OracleBox Moved(test::OracleBox b, const V3& velocity, double t)
{
    for (int k = 0; k < 3; ++k)
        b.center[k] += t * D(velocity)[k];
    return b;
}

inline test::OracleTriangle Moved(test::OracleTriangle tri, const V3& velocity, double t)
{
    for (test::D3& v : tri.v)
        for (int k = 0; k < 3; ++k)
            v[k] += t * D(velocity)[k];
    return tri;
}

// The first time in [0, limit] at which gap(t) reaches 0, for a gap that is convex in t
// (the largest of the per-axis gaps of shapes in linear motion); none when the shapes
// stay apart. Cases within `margin` of touching or not are reported as unclear.
struct Contact {
    bool unclear = false;
    std::optional<double> time;
};

template <class Gap>
Contact FirstContact(Gap gap, double limit, double margin = 1e-3)
{
    double lo = 0, hi = limit;
    for (int i = 0; i < 70; ++i) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (gap(m1) < gap(m2))
            hi = m2;
        else
            lo = m1;
    }
    double best = (lo + hi) / 2;
    for (double t : {0.0, limit})
        if (gap(t) < gap(best))
            best = t;
    Contact c;
    if (std::fabs(gap(best)) < margin || std::fabs(gap(0)) < margin)
        c.unclear = true;
    if (gap(best) > 0)
        return c;
    if (gap(0) <= 0) {
        c.time = 0;
        return c;
    }
    lo = 0, hi = best;
    for (int i = 0; i < 50; ++i) {
        const double m = (lo + hi) / 2;
        (gap(m) <= 0 ? hi : lo) = m;
    }
    c.time = hi;
    return c;
}

// Seeded shapes near each other; a quarter axis-aligned, so that faces and edges come
// out parallel, and coordinates on a coarse grid now and then, so that they touch.
struct Shapes {
    std::mt19937 rng{20261217};

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    bool OneIn(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng) == 0; }
    float Coord(float range)
    {
        const float v = Uniform(-range, range);
        return OneIn(3) ? std::round(v * 2) / 2 : v;
    }
    V3 Point(float range) { return {Coord(range), Coord(range), Coord(range)}; }
    V3 Angles() { return OneIn(4) ? V3{} : V3{Uniform(-3, 3), Uniform(-3, 3), Uniform(-3, 3)}; }
    x::H<ce::Box> Box()
    {
        const V3 half = {std::round(Uniform(1, 4)) / 2, std::round(Uniform(1, 4)) / 2, std::round(Uniform(1, 4)) / 2};
        return MakeBox(Point(2), half, Angles());
    }
    ce::Triangle Triangle() { return MakeTriangle(Point(2), Point(2), Point(2)); }
    // In the plane z = c of the other, as coplanar pairs are.
    ce::Triangle TriangleAtZ(float z)
    {
        V3 p[3];
        for (V3& v : p)
            v = {Coord(3), Coord(3), z};
        return MakeTriangle(p[0], p[1], p[2]);
    }
};

} // namespace coltest
