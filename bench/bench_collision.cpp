// Sphere casts and closest-point queries on a terrain of 50,000 triangles with its tree,
// beside Bullet's sphere sweeps against a btBvhTriangleMeshShape of the same triangles.
// Counters: "queries_per_s". Goal: the sphere casts run at least at half of Bullet's rate.
#include "engine/scene/collision/ceMesh.h"
#include "engine/scene/collision/ceQueries.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

constexpr int kGrid = 158;   // 158 x 158 quads, two triangles each: 49,928 triangles
constexpr float kRadius = 0.5f;
constexpr float kDrop = 20;

float Height(int i, int j)
{
    return 2 * std::sin(i * 0.21f) * std::cos(j * 0.17f);
}

std::vector<ce::LocalTriangle> Terrain()
{
    std::vector<ce::LocalTriangle> out;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const V3 a{float(i), Height(i, j), float(j)}, b{float(i + 1), Height(i + 1, j), float(j)};
            const V3 c{float(i), Height(i, j + 1), float(j + 1)}, d{float(i + 1), Height(i + 1, j + 1), float(j + 1)};
            out.push_back({{a, b, c}});
            out.push_back({{b, d, c}});
        }
    return out;
}

struct Query {
    V3 start;
};

std::vector<Query> Queries()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(1, kGrid - 1);
    std::vector<Query> out(1024);
    for (Query& q : out)
        q.start = {along(rng), 8, along(rng)};
    return out;
}

// The first contact of a sphere moved along the unit direction, found through the tree:
// each node narrows the box of its parent by its bound along the parent's axis.
class MeshCaster {
public:
    explicit MeshCaster(const ce::Mesh& mesh) : mesh_(mesh) {}

    bool Cast(const ce::Sphere& sphere, const V3& direction, float& length)
    {
        sphere_ = sphere;
        direction_ = direction;
        hit_ = false;
        length_ = length;
        Walk(1, mesh_.aabb);
        length = length_;
        return hit_;
    }

private:
    void Walk(uint32_t a, x::Box_<float> box)
    {
        if (!ce::SweepSphereBounds(sphere_, direction_ * length_, box))
            return;
        const uint32_t word = mesh_.tree[a];
        if (ce::Mesh::IsLeaf(word)) {
            hit_ |= ce::SweepSphereTriangle(sphere_, direction_, mesh_.triangles[word >> 2], length_);
            return;
        }
        const int k = static_cast<int>(word & 3);
        auto at = [k](V3& v) -> float& { return k == 0 ? v.x : k == 1 ? v.y : v.z; };
        x::Box_<float> left = box, right = box;
        if (!ce::Mesh::IsLeaf(mesh_.tree[2 * a]))
            at(left.max) = ce::Mesh::Bound(mesh_.tree[2 * a]);
        if (!ce::Mesh::IsLeaf(mesh_.tree[2 * a + 1]))
            at(right.min) = ce::Mesh::Bound(mesh_.tree[2 * a + 1]);
        Walk(2 * a, left);
        Walk(2 * a + 1, right);
    }

    const ce::Mesh& mesh_;
    ce::Sphere sphere_;
    V3 direction_;
    float length_ = 0;
    bool hit_ = false;
};

x::H<ce::Mesh> OurMesh()
{
    x::H<ce::Mesh> mesh(new ce::Mesh);
    mesh->localTriangles = Terrain();
    mesh->BuildTree();
    return mesh;
}

void BM_SphereCast_Ours(benchmark::State& state)
{
    const x::H<ce::Mesh> mesh = OurMesh();
    MeshCaster caster(*mesh);
    const std::vector<Query> queries = Queries();
    size_t n = 0, hits = 0;
    for (auto _ : state) {
        const Query& q = queries[n++ % queries.size()];
        float length = kDrop;
        hits += caster.Cast({q.start, kRadius}, {0, -1, 0}, length);
        benchmark::DoNotOptimize(length);
    }
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(n);
}

void BM_ClosestPoint_Ours(benchmark::State& state)
{
    const x::H<ce::Mesh> mesh = OurMesh();
    const std::vector<Query> queries = Queries();
    size_t n = 0;
    for (auto _ : state) {
        const Query& q = queries[n++ % queries.size()];
        float distance = 8;
        V3 closest;
        benchmark::DoNotOptimize(mesh->FindClosestPoint({q.start.x, 3, q.start.z}, distance, closest));
    }
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

void BM_SphereCast_Bullet(benchmark::State& state)
{
    btTriangleMesh triangles;
    for (const ce::LocalTriangle& t : Terrain())
        triangles.addTriangle({t.vertex[0].x, t.vertex[0].y, t.vertex[0].z}, {t.vertex[1].x, t.vertex[1].y, t.vertex[1].z},
                              {t.vertex[2].x, t.vertex[2].y, t.vertex[2].z});
    btBvhTriangleMeshShape shape(&triangles, true);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    world.addCollisionObject(&object);
    world.updateAabbs();
    btSphereShape sphere(kRadius);
    const std::vector<Query> queries = Queries();
    size_t n = 0, hits = 0;
    for (auto _ : state) {
        const Query& q = queries[n++ % queries.size()];
        btTransform from, to;
        from.setIdentity();
        to.setIdentity();
        from.setOrigin({q.start.x, q.start.y, q.start.z});
        to.setOrigin({q.start.x, q.start.y - kDrop, q.start.z});
        btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
        world.convexSweepTest(&sphere, from, to, result);
        hits += result.hasHit();
        benchmark::DoNotOptimize(result.m_closestHitFraction);
    }
    world.removeCollisionObject(&object);
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(n);
}

BENCHMARK(BM_SphereCast_Ours);
BENCHMARK(BM_SphereCast_Bullet);
BENCHMARK(BM_ClosestPoint_Ours);

} // namespace
BENCHMARK_MAIN();
