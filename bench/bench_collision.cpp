// Sphere casts and closest-point queries on a terrain of 50,000 triangles with its tree,
// beside Bullet's sphere sweeps against a btBvhTriangleMeshShape of the same triangles.
// Counters: "queries_per_s". Goal: the sphere casts run at least at half of Bullet's rate.
#include "engine/scene/collision/ceIntersect.h"
#include "engine/scene/collision/ceMesh.h"
#include "bench/BenchTerrain.h"
#include "engine/scene/collision/ceQueries.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace benchterrain;

// Both sides use this radius, in segment.radius here and in btSphereShape for Bullet, so a change
// keeps the comparison even.
constexpr float kRadius = 0.5f;

struct Query {
    V3 start;
};

// The fixed seed makes each call return the same 1024 starts, so the benchmarks walk the same
// points in the same order. x and z stay between 1 and kGrid - 1, and x is drawn before z because
// a braced list is evaluated left to right.
std::vector<Query> Queries()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(1, kGrid - 1);
    std::vector<Query> out(1024);
    for (Query& q : out)
        q.start = {along(rng), 8, along(rng)};
    return out;
}

x::H<ce::Mesh> OurMesh()
{
    x::H<ce::Mesh> mesh(new ce::Mesh);
    // The triangles go in before BuildTree(), which has nothing to build from until they are
    // there.
    mesh->localTriangles = Terrain();
    mesh->BuildTree();
    return mesh;
}

void BM_SphereCast_Ours(benchmark::State& state)
{
    const x::H<ce::Mesh> mesh = OurMesh();
    const std::vector<Query> queries = Queries();
    size_t n = 0, hits = 0;
    for (auto _ : state) {
        // n is both the query counter and the index: query 1024 wraps round to start 0.
        const Query& q = queries[n++ % queries.size()];
        // Building the segment is part of the measured time, as setting up the transforms is on
        // Bullet's side. Radius and both ends are set before Update().
        ce::Segment segment;
        segment.radius = kRadius;
        segment.start = q.start;
        segment.end = {q.start.x, q.start.y - kDrop, q.start.z};
        segment.Update();
        hits += ce::Intersect(segment, mesh.GetPtr(), nullptr);
        benchmark::DoNotOptimize(segment.end);
    }
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    // Compare this with Bullet's hit_share: the two rates mean little side by side if the shares
    // differ much.
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(n);
}

void BM_ClosestPoint_Ours(benchmark::State& state)
{
    const x::H<ce::Mesh> mesh = OurMesh();
    const std::vector<Query> queries = Queries();
    size_t n = 0;
    for (auto _ : state) {
        const Query& q = queries[n++ % queries.size()];
        // Set afresh for each query, so that no search begins with the result of the one before.
        // The query height is 3, not the 8 of the stored start.
        float distance = 8;
        V3 closest;
        benchmark::DoNotOptimize(mesh->FindClosestPoint({q.start.x, 3, q.start.z}, distance, closest));
    }
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

void BM_SphereCast_Bullet(benchmark::State& state)
{
    BulletWorld bullet(Terrain());
    btCollisionWorld& world = bullet.world;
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
        // The callback keeps the closest fraction found so far, starting at 1. Reusing one would
        // let an earlier hit hide later, farther ones.
        btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
        world.convexSweepTest(&sphere, from, to, result);
        hits += result.hasHit();
        benchmark::DoNotOptimize(result.m_closestHitFraction);
    }
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(n);
}

BENCHMARK(BM_SphereCast_Ours);
BENCHMARK(BM_SphereCast_Bullet);
BENCHMARK(BM_ClosestPoint_Ours);

} // namespace
BENCHMARK_MAIN();
