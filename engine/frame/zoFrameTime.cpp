/*
 * Holds the frame's shared time steps and turns differences of counter readings into seconds; a
 * reversed pair gives a negative result.
 */
#include "engine/frame/zoFrameTime.h"

#include "base/xClock.h"

namespace zo {

float FrameTime = 0;
double FrameTimeD = 0;
float UIFrameTime = 0;

int64_t GetCounterFrequency() { return x::GetTickFrequency(); }

long double GetTimeDelta(int64_t startReading, int64_t endReading)
{
    return static_cast<long double>(endReading - startReading) / static_cast<long double>(GetCounterFrequency());
}

} // namespace zo
