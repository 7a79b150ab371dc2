#pragma once
// The rolling terrain the collision benchmarks query, as our triangles and as Bullet's
// collision world of the same triangles.
#include "engine/scene/collision/ceMesh.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace benchterrain {

using V3 = x::Vector3_<float>;

constexpr int kGrid = 158;   // 158 x 158 quads, two triangles each: 49,928 triangles
constexpr float kDrop = 20;

inline float Height(int i, int j)
{
    return 2 * std::sin(i * 0.21f) * std::cos(j * 0.17f);
}

// n x m quads from the corner, two triangles each, on the height field.
inline std::vector<ce::LocalTriangle> Grid(int n, int m, V3 corner, float (*height)(int, int))
{
    std::vector<ce::LocalTriangle> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            auto at = [&](int di, int dj) {
                return corner + V3{float(i + di), height(i + di, j + dj), float(j + dj)};
            };
            out.push_back({{at(0, 0), at(1, 0), at(0, 1)}});
            out.push_back({{at(1, 0), at(1, 1), at(0, 1)}});
        }
    return out;
}

inline std::vector<ce::LocalTriangle> Terrain()
{
    return Grid(kGrid, kGrid, {}, Height);
}

// Bullet's world holding the triangles as one bounding-volume tree.
class BulletWorld {
public:
    explicit BulletWorld(const std::vector<ce::LocalTriangle>& source)
    {
        for (const ce::LocalTriangle& t : source)
            triangles_.addTriangle({t.vertex[0].x, t.vertex[0].y, t.vertex[0].z},
                                   {t.vertex[1].x, t.vertex[1].y, t.vertex[1].z},
                                   {t.vertex[2].x, t.vertex[2].y, t.vertex[2].z});
        shape_ = std::make_unique<btBvhTriangleMeshShape>(&triangles_, true);
        object_.setCollisionShape(shape_.get());
        world.addCollisionObject(&object_);
        world.updateAabbs();
    }
    ~BulletWorld() { world.removeCollisionObject(&object_); }
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

private:
    btTriangleMesh triangles_;
    std::unique_ptr<btBvhTriangleMeshShape> shape_;
    btCollisionObject object_;
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;

public:
    btCollisionWorld world{&dispatcher_, &broadphase_, &configuration_};
};

} // namespace benchterrain
