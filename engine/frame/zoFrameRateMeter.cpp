/*
 * Measures a rate by counting calls until more than the interval's ticks have passed, then divides
 * and starts again from that reading.
 */
#include "engine/frame/zoFrameRateMeter.h"

#include "base/xClock.h"
#include "engine/frame/zoFrameTime.h"

namespace zo {

void FrameRateMeter::Init(double seconds)
{
    interval = seconds;
    intervalTicks = static_cast<int64_t>(seconds * static_cast<double>(GetCounterFrequency()));
    lowestRate = 3.0;
    frames = 0;
    frozen = false;
}

void FrameRateMeter::Update()
{
    // Frames and last reading stand still here, so the first measurement after a freeze spans it
    // unless Restart is called.
    if (frozen) {
        period = 0.0;
        return;
    }
    ++frames;
    const int64_t reading = x::GetTicks();
    if (reading == lastReading)
        return;   // the frame still counts towards the next measurement
    const int64_t elapsed = reading - lastReading;
    if (elapsed > intervalTicks) {
        // For example, 42 frames over 0.75 seconds give a rate of 56 and a period of about 0.018.
        rate = static_cast<double>(frames) * static_cast<double>(GetCounterFrequency()) / static_cast<double>(elapsed);
        // Raising a slow rate also caps the period: with a lowest rate of 3 it stays at or below a
        // third of a second.
        if (rate < lowestRate)
            rate = lowestRate;
        period = 1.0 / rate;
        frames = 0;
        lastReading = reading;
    }
}

void FrameRateMeter::Restart(int64_t reading)
{
    lastReading = reading;
    frames = 0;
}

} // namespace zo
