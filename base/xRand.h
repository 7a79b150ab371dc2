#pragma once
#include "base/xRandStep.h"

#include <atomic>
#include <cstdint>

namespace x {

// The random numbers the system draws where it once called the C library's rand():
// the generator of the Windows C runtime, state * 214013 + 2531011, giving the 15 bits
// (state >> 16) & 0x7FFF. Same seed, same numbers on every machine, so tests and replays
// can rely on the sequence. The C library's own rand() is never called.
class Rand {
public:
    static constexpr int32_t kMax = 0x7FFF;

    explicit Rand(uint32_t seed = 1) : state_(seed) {}
    Rand(const Rand&) = delete;
    Rand& operator=(const Rand&) = delete;

    void Seed(uint32_t seed) { state_.store(seed); }
    int32_t Next();                 // 0 .. kMax
    float NextUnit() { return static_cast<float>(Next()) / static_cast<float>(kMax); }   // 0 .. 1
    uint32_t GetState() const { return state_.load(); }

    // The one generator of the process, seeded 1 as the C runtime is, until the engine's
    // start seeds it from the tick count.
    static Rand& Shared();

private:
    std::atomic<uint32_t> state_;
};

// The generator's largest number as a float, the divisor of the engine's random fractions.
constexpr float kRandMax = static_cast<float>(Rand::kMax);

} // namespace x
