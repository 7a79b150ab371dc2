#pragma once
#include <cstdint>

namespace zo {

// Frames counted against the counter: every measuring interval of at least `interval`
// seconds gives a rate and its period. With interval 0 each frame is measured alone.
struct FrameRateMeter {
    // Interval and its ticks; lowest rate 3, no frames counted, not frozen. Rate, period
    // and last reading are the owner's to set.
    void Init(double seconds);
    // One frame.
    void Update();
    // While frozen the period is 0, so nothing that advances by it moves.
    void SetFrozen(bool on) { frozen = on; }
    // A new interval starts at the reading with no frames counted; rate and period stay.
    void Restart(int64_t reading);

    double lowestRate = 3.0;   // a slower measured rate is raised to it
    double interval = 0;       // seconds
    double rate = 30.0;        // frames a second
    double period = 1.0 / 30;  // seconds
    int64_t lastReading = 0;
    int64_t frames = 0;
    int64_t intervalTicks = 0;
    bool frozen = false;
};

} // namespace zo
