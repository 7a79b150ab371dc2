// Swept collider queries. Box sweeps onto a terrain of 50,000 triangles with its tree,
// beside Bullet's convex box sweeps against a btBvhTriangleMeshShape of the same
// triangles (goal: at least half of Bullet's rate); and a mesh/mesh sweep of two meshes
// of 5,000 triangles whose boxes overlap by about 1%, through their trees and through
// the loop over all triangle pairs (goal: the trees at least 20 times faster). The
// ratios are printed after the runs.
#include "engine/scene/collision/ceIntersect.h"
#include "engine/scene/collision/ceMesh.h"
#include "bench/BenchTerrain.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace benchterrain;

constexpr float kHalf = 0.5f;

struct BoxQuery {
    V3 start, angles;
};

std::vector<BoxQuery> BoxQueries()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(1, kGrid - 1), turn(-3, 3);
    std::vector<BoxQuery> out(1024);
    for (BoxQuery& q : out)
        q.start = {along(rng), 8, along(rng)}, q.angles = {turn(rng), turn(rng), turn(rng)};
    return out;
}

x::H<ce::Mesh> Mesh(const std::vector<ce::LocalTriangle>& triangles, bool tree)
{
    x::H<ce::Mesh> mesh(new ce::Mesh);
    mesh->localTriangles = triangles;
    mesh->UpdateData();
    if (tree)
        mesh->BuildTree();
    return mesh;
}

void BM_BoxSweep_Ours(benchmark::State& state)
{
    const x::H<ce::Mesh> mesh = Mesh(Terrain(), true);
    std::vector<x::H<ce::Box>> boxes;
    for (const BoxQuery& q : BoxQueries()) {
        x::H<ce::Box> box(new ce::Box);
        box->SetHalfSize({kHalf, kHalf, kHalf});
        box->matrix.SetRotationEuler(q.angles);
        box->matrix.m[3][0] = q.start.x, box->matrix.m[3][1] = q.start.y, box->matrix.m[3][2] = q.start.z;
        box->velocity = {0, -kDrop, 0};
        box->UpdateData();
        boxes.push_back(box);
    }
    size_t n = 0, hits = 0;
    for (auto _ : state) {
        ce::IntersectInfo info;
        info.time = 1;
        hits += ce::Intersect(boxes[n++ % boxes.size()].GetPtr(), mesh.GetPtr(), &info);
        benchmark::DoNotOptimize(info.time);
    }
    state.counters["sweeps_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(n);
}

void BM_BoxSweep_Bullet(benchmark::State& state)
{
    BulletWorld bullet(Terrain());
    btCollisionWorld& world = bullet.world;
    btBoxShape box({kHalf, kHalf, kHalf});
    struct Pose {
        btTransform from, to;
    };
    std::vector<Pose> poses;
    for (const BoxQuery& q : BoxQueries()) {
        // The same turn as the matrix's Euler angles, as Bullet reads rows.
        x::Matrix4x4 m;
        m.SetRotationEuler(q.angles);
        const btMatrix3x3 basis(m.m[0][0], m.m[1][0], m.m[2][0], m.m[0][1], m.m[1][1], m.m[2][1], m.m[0][2], m.m[1][2],
                                m.m[2][2]);
        Pose p;
        p.from = btTransform(basis, {q.start.x, q.start.y, q.start.z});
        p.to = btTransform(basis, {q.start.x, q.start.y - kDrop, q.start.z});
        poses.push_back(p);
    }
    size_t n = 0, hits = 0;
    for (auto _ : state) {
        const Pose& p = poses[n++ % poses.size()];
        btCollisionWorld::ClosestConvexResultCallback result(p.from.getOrigin(), p.to.getOrigin());
        world.convexSweepTest(&box, p.from, p.to, result);
        hits += result.hasHit();
        benchmark::DoNotOptimize(result.m_closestHitFraction);
    }
    state.counters["sweeps_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(n);
}

float Flat(int i, int j)
{
    return 0.3f * std::sin(i * 0.5f + j * 0.3f);
}

// 50 x 50 quads each; B's first half column lies over A's last: 0.5 of 50 columns of
// the two boxes' 99.5, about 1%. B falls onto A within the window.
void MeshMeshSweep(benchmark::State& state, bool trees)
{
    const x::H<ce::Mesh> a = Mesh(Grid(50, 50, {}, Flat), trees);
    const x::H<ce::Mesh> b = Mesh(Grid(50, 50, {49.5f, 0.8f, 0}, Flat), trees);
    b->velocity = {0, -1, 0};
    size_t n = 0, hits = 0;
    for (auto _ : state) {
        ce::IntersectInfo info;
        info.time = 1;
        hits += ce::Intersect(a.GetPtr(), b.GetPtr(), &info);
        benchmark::DoNotOptimize(info.time);
        ++n;
    }
    state.counters["sweeps_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(n);
}

void BM_MeshMeshSweep_Trees(benchmark::State& state)
{
    MeshMeshSweep(state, true);
}

void BM_MeshMeshSweep_AllPairs(benchmark::State& state)
{
    MeshMeshSweep(state, false);
}

BENCHMARK(BM_BoxSweep_Ours);
BENCHMARK(BM_BoxSweep_Bullet);
BENCHMARK(BM_MeshMeshSweep_Trees);
BENCHMARK(BM_MeshMeshSweep_AllPairs)->Iterations(4);

// The console report, keeping each run's rate for the ratios.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("sweeps_per_s");
            if (it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

void PrintRatio(const RateReporter& r, const char* ours, const char* theirs, const char* label, double goal)
{
    const auto a = r.rates.find(ours), b = r.rates.find(theirs);
    if (a == r.rates.end() || b == r.rates.end() || !(b->second > 0))
        return;
    const double ratio = a->second / b->second;
    std::printf("%s: %.2f (goal >= %.1f: %s)\n", label, ratio, goal, ratio >= goal ? "met" : "not met");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "BM_BoxSweep_Ours", "BM_BoxSweep_Bullet", "box sweeps, ours / Bullet", 0.5);
    PrintRatio(reporter, "BM_MeshMeshSweep_Trees", "BM_MeshMeshSweep_AllPairs/iterations:4", "mesh/mesh sweep, trees / all pairs",
               20);
    benchmark::Shutdown();
    return 0;
}
