#pragma once
#include <cstdint>

namespace x {

// One step of the Windows C runtime's generator and the 15 bits it gives out. Every
// generator of the system that must draw the same numbers as the original takes this
// step, so the constants stand in one place.
constexpr uint32_t kRandMultiplier = 214013u;
constexpr uint32_t kRandIncrement = 2531011u;

constexpr uint32_t RandStep(uint32_t state) { return state * kRandMultiplier + kRandIncrement; }
constexpr int32_t RandBits(uint32_t state) { return static_cast<int32_t>((state >> 16) & 0x7FFF); }

} // namespace x
