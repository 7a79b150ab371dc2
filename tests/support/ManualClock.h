#pragma once
#include "base/xClock.h"

#include <atomic>
#include <cstdint>

namespace test {

// A clock that moves only when the test moves it. It takes the place of the machine's
// clock while it lives and puts the previous source back afterwards.
class ManualClock : public x::ClockSource {
public:
    explicit ManualClock(int64_t frequency = 1'000'000, int64_t start = 0);
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Set(int64_t ticks) { ticks_.store(ticks); }
    void Advance(int64_t ticks) { ticks_.fetch_add(ticks); }
    void AdvanceSeconds(double seconds) { Advance(static_cast<int64_t>(seconds * double(frequency_.load()))); }
    // A new frequency is seen only once the kept one is forgotten (SetClockSource).
    void SetFrequency(int64_t frequency) { frequency_.store(frequency); }

    int64_t ReadTicks() override { return ticks_.load(); }
    int64_t ReadFrequency() override { return frequency_.load(); }

private:
    std::atomic<int64_t> ticks_;
    std::atomic<int64_t> frequency_;
    x::ClockSource* previous_;
};

} // namespace test
