// CRC-32 throughput beside zlib's crc32 on a 64 MiB buffer. The counter "vs_zlib" of
// the ratio run is our throughput divided by zlib's (goal: at least 0.8).
#include "base/xCRC.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

// The buffer is filled once, on the first call, and then shared. Each benchmark fetches it before
// its loop, so the filling is not timed. The fixed seed gives the same bytes in each run, and the
// size, 67,108,864, fits the int32_t that x::Crc32 is passed.
const std::vector<unsigned char>& Buffer()
{
    static std::vector<unsigned char> buf = [] {
        std::vector<unsigned char> b(64u << 20);
        std::mt19937 rng(1);
        for (auto& c : b) c = static_cast<unsigned char>(rng());
        return b;
    }();
    return buf;
}

void BM_Crc32_Ours(benchmark::State& state)
{
    const auto& buf = Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(x::Crc32(0, buf.data(), static_cast<int32_t>(buf.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
}

void BM_Crc32_Zlib(benchmark::State& state)
{
    const auto& buf = Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(::crc32(0, buf.data(), static_cast<uInt>(buf.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
}

// Returns the total time of all rounds, not the time of one.
template <class F>
double SecondsOf(F f, int rounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Crc32_Ratio(benchmark::State& state)
{
    const auto& buf = Buffer();
    double ours = 0, zlib = 0;
    for (auto _ : state) {
        // The two sides take turns, two passes each, so a slow spell of the machine tends to touch
        // both. Five iterations make ten passes a side.
        ours += SecondsOf([&] { benchmark::DoNotOptimize(x::Crc32(0, buf.data(), int32_t(buf.size()))); }, 2);
        zlib += SecondsOf([&] { benchmark::DoNotOptimize(::crc32(0, buf.data(), uInt(buf.size()))); }, 2);
    }
    // These are times over equal bytes, so the throughput ratio is the inverse: 0.5 s for ours and
    // 0.4 s for zlib give 0.8.
    state.counters["vs_zlib"] = zlib / ours;
}

BENCHMARK(BM_Crc32_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32_Ratio)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
