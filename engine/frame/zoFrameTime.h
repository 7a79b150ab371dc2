#pragma once
#include <cstdint>

namespace zo {

// The seconds every animated part of the system advances by in this frame; written by the
// program's time update. The program-state frame sets the first two to 0 while the game's
// time stands still; the third is never paused, for what must move while the game waits.
extern float FrameTime;
extern double FrameTimeD;
extern float UIFrameTime;

// Ticks a second of the frame clock's counter (x::GetTicks).
int64_t GetCounterFrequency();
// (end - start) / frequency, from a signed 64-bit difference.
long double GetTimeDelta(int64_t startReading, int64_t endReading);

} // namespace zo
