#pragma once
#include "base/xMatrix.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceTriangle.h"
#include "tests/support/CollisionOracle.h"

#include <random>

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
