// The processor-specific math bodies side by side: the square roots with the plain and
// the SSE bodies, and the matrix product and array transform the engine calls per frame.
#include "base/xCPU.h"
#include "base/xMathOptimize.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<float> Values()
{
    std::vector<float> v(4096);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 0.5f + float(i) * 1.25f;
    return v;
}

void Choose(int64_t sse)
{
    x::SetCpuOptimizations(sse ? uint32_t(x::kCpuSSE) : 0u, x::CPU_Info::kSSE, 0);
}

// Argument 0 runs the plain body, 1 the SSE body; the pointer is read at each call, as
// the engine reads it.
void RunRoot(benchmark::State& state, const x::SqrtFunc& root)
{
    Choose(state.range(0));
    const std::vector<float> values = Values();
    for (auto _ : state)
        for (float v : values)
            benchmark::DoNotOptimize(root(v));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
    state.SetLabel(state.range(0) ? "SSE" : "plain");
}

void BM_Sqrt(benchmark::State& state) { RunRoot(state, x::Sqrt); }
void BM_FastSqrt(benchmark::State& state) { RunRoot(state, x::FastSqrt); }
BENCHMARK(BM_Sqrt)->Arg(0)->Arg(1);
BENCHMARK(BM_FastSqrt)->Arg(0)->Arg(1);

void BM_MatrixMultiply(benchmark::State& state)
{
    x::Matrix4x4 a, b, out;
    a.SetRotationEuler({0.1f, 0.2f, 0.3f});
    b.SetRotationAxis({1, 2, 3}, 0.7f);
    for (auto _ : state) {
        x::MatrixMultiply(out, a, b);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_MatrixMultiply);

void BM_TransformVector4Array(benchmark::State& state)
{
    // Vertices of 32 bytes with the position first, as a typical vertex format has.
    constexpr int kCount = 10000, kStride = 32;
    std::vector<unsigned char> in(kCount * kStride, 0), out(kCount * kStride, 0);
    x::Matrix4x4 m;
    m.SetRotationEuler({0.1f, 0.2f, 0.3f});
    for (auto _ : state) {
        x::TransformVector4Array(out.data(), kStride, in.data(), kStride, m, kCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK(BM_TransformVector4Array);

} // namespace

BENCHMARK_MAIN();
