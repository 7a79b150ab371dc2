// The shadow-volume and outline filters over a generated sphere, side by side with the
// least any such filter does: an edge-adjacency build over exact vertex ids in a hash
// map. Goal: each filter at most 2 times that build over the same mesh. The shadow
// volume runs over 20,000 triangles; the outline over 10,000, as its fins (four
// vertices an edge) must stay within 16-bit vertex numbers. Each filtered mesh lives on
// until the next is made, as a loader keeps the meshes it filters: freeing everything at
// once would hand the heap back to the system every round and time its page faults.
#include "engine/render/zoMesh.h"
#include "engine/render/zoOutlineMeshFilter.h"
#include "engine/render/zoShadowVolumeMeshFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// A latitude-longitude sphere of 2 × segments × rings triangles; the seam and the poles
// repeat their positions in vertices of their own, as exported meshes do.
zo::SWMesh Sphere(uint32_t segments, uint32_t rings)
{
    zo::SWMesh mesh;
    mesh.SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL);
    const uint32_t columns = segments + 1;
    mesh.Resize(6 * segments * rings, columns * (rings + 1));
    for (uint32_t r = 0; r <= rings; ++r)
        for (uint32_t s = 0; s <= segments; ++s) {
            const float phi = 3.1415927f * float(r) / float(rings), theta = 6.2831855f * float(s) / float(segments);
            const float n[3] = {std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)};
            std::memcpy(mesh.Vertex(r * columns + s), n, 12);
            std::memcpy(mesh.Vertex(r * columns + s) + 12, n, 12);
        }
    uint32_t at = 0;
    for (uint32_t r = 0; r < rings; ++r)
        for (uint32_t s = 0; s < segments; ++s) {
            const uint16_t a = uint16_t(r * columns + s), b = uint16_t(a + 1), c = uint16_t(a + columns),
                           d = uint16_t(c + 1);
            const uint16_t quad[6] = {a, c, b, b, c, d};
            std::memcpy(&mesh.indices[at], quad, sizeof quad);
            at += 6;
        }
    return mesh;
}

uint32_t EdgesOnce(const zo::SWMesh& sphere);

void EdgeAdjacency(benchmark::State& state)
{
    const zo::SWMesh sphere = Sphere(100, uint32_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(EdgesOnce(sphere));
}

// One filter run on a fresh copy of the sphere; the result replaces the kept one.
template <class Filter>
void FilterOnce(const zo::SWMesh& sphere, Filter& filter, std::unique_ptr<zo::SWMesh>& kept)
{
    auto mesh = std::make_unique<zo::SWMesh>(sphere);
    filter.Apply(*mesh);
    benchmark::DoNotOptimize(mesh->indexCount);
    kept = std::move(mesh);
}

uint32_t EdgesOnce(const zo::SWMesh& sphere)
{
    std::unordered_map<uint64_t, uint32_t> open;
    open.reserve(sphere.indexCount);
    uint32_t shared = 0;
    for (uint32_t t = 0; t + 2 < sphere.indexCount; t += 3)
        for (uint32_t k = 0; k < 3; ++k) {
            const uint64_t from = sphere.indices[t + k], to = sphere.indices[t + (k + 1) % 3];
            if (auto found = open.find(to << 32 | from); found != open.end()) {
                open.erase(found);
                ++shared;
            } else {
                open.emplace(from << 32 | to, t);
            }
        }
    return shared;
}

void ShadowVolume(benchmark::State& state)
{
    const zo::SWMesh sphere = Sphere(100, uint32_t(state.range(0)));
    zo::ShadowVolumeMeshFilter filter;
    std::unique_ptr<zo::SWMesh> kept;
    for (auto _ : state)
        FilterOnce(sphere, filter, kept);
}

void Outline(benchmark::State& state)
{
    const zo::SWMesh sphere = Sphere(100, uint32_t(state.range(0)));
    zo::OutlineMeshFilter filter;
    std::unique_ptr<zo::SWMesh> kept;
    for (auto _ : state)
        FilterOnce(sphere, filter, kept);
}

// The best of many alternating rounds of each side, in seconds.
template <class Ours>
void PrintRatio(const char* name, uint32_t rings, Ours&& ours)
{
    const zo::SWMesh sphere = Sphere(100, rings);
    auto best = [](auto&& run) {
        double fastest = 1e30;
        for (int round = 0; round < 20; ++round) {
            const auto start = std::chrono::steady_clock::now();
            run();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            fastest = std::min(fastest, took.count());
        }
        return fastest;
    };
    double peer = 1e30, mine = 1e30;
    for (int pair = 0; pair < 5; ++pair) {
        peer = std::min(peer, best([&] { benchmark::DoNotOptimize(EdgesOnce(sphere)); }));
        mine = std::min(mine, best([&] { ours(sphere); }));
    }
    std::printf("%s over %u triangles: %.0f us, edge adjacency %.0f us, ratio %.2f (goal at most 2)\n", name,
                sphere.indexCount / 3, mine * 1e6, peer * 1e6, mine / peer);
}

} // namespace

// Rings: 100 gives 20,000 triangles, 50 gives 10,000.
BENCHMARK(EdgeAdjacency)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShadowVolume)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Outline)->Arg(50)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    zo::ShadowVolumeMeshFilter shadow;
    zo::OutlineMeshFilter outline;
    std::unique_ptr<zo::SWMesh> kept;
    PrintRatio("shadow volume", 100, [&](const zo::SWMesh& sphere) { FilterOnce(sphere, shadow, kept); });
    PrintRatio("outline", 50, [&](const zo::SWMesh& sphere) { FilterOnce(sphere, outline, kept); });
    benchmark::Shutdown();
    return 0;
}
