// The shadow-volume and outline filters over a generated sphere, side by side with the
// least any such filter does: an edge-adjacency build over exact vertex ids in a hash
// map. Goal: each filter at most 2 times that build over the same mesh. The shadow
// volume runs over 20,000 triangles; the outline over 10,000, as its fins (four
// vertices an edge) must stay within 16-bit vertex numbers.
#include "engine/render/zoMesh.h"
#include "engine/render/zoOutlineMeshFilter.h"
#include "engine/render/zoShadowVolumeMeshFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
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

void EdgeAdjacency(benchmark::State& state)
{
    const zo::SWMesh sphere = Sphere(100, uint32_t(state.range(0)));
    for (auto _ : state) {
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
        benchmark::DoNotOptimize(shared);
    }
}

void ShadowVolume(benchmark::State& state)
{
    const zo::SWMesh sphere = Sphere(100, uint32_t(state.range(0)));
    zo::ShadowVolumeMeshFilter filter;
    for (auto _ : state) {
        zo::SWMesh mesh(sphere);
        filter.Apply(mesh);
        benchmark::DoNotOptimize(mesh.indexCount);
    }
}

void Outline(benchmark::State& state)
{
    const zo::SWMesh sphere = Sphere(100, uint32_t(state.range(0)));
    zo::OutlineMeshFilter filter;
    for (auto _ : state) {
        zo::SWMesh mesh(sphere);
        filter.Apply(mesh);
        benchmark::DoNotOptimize(mesh.indexCount);
    }
}

} // namespace

// Rings: 100 gives 20,000 triangles, 50 gives 10,000.
BENCHMARK(EdgeAdjacency)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShadowVolume)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Outline)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
