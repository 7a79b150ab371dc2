#pragma once
#include <cstdint>

namespace x {

// Where the high-resolution clock reads its time. The machine's steady clock serves the
// whole run; tests put their own source in to drive time by hand.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual int64_t ReadTicks() = 0;
    virtual int64_t ReadFrequency() = 0;   // ticks a second
};

// Puts a source in place and answers the one it replaces; null puts back the machine's
// clock. The kept frequency is forgotten, so the next question asks the new source.
// The caller keeps the source alive while it is in place.
ClockSource* SetClockSource(ClockSource* source);

// The clock that frame timing, the network code and the shot clock read: signed 64-bit
// ticks of the current source.
int64_t GetTicks();

// Ticks a second, asked once from the source and kept; a source that answers nothing
// sensible counts milliseconds (1000), so no caller ever divides by zero.
int64_t GetTickFrequency();

// The tick count in milliseconds as the system's 32-bit counter keeps it: it wraps after
// 49.7 days, so callers compare two readings by their unsigned difference.
uint32_t TickCountMs();

// (end - start) / frequency.
double GetSeconds(int64_t startTicks, int64_t endTicks);

} // namespace x
