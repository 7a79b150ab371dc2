/*
 * Holds one program-wide frame state in file-level variables; Start and Stop both zero the counter
 * and time, and differ only in the running flag that readers test first.
 */
#include "engine/anim/zoFrameClock.h"

namespace zo {

namespace {

bool running = false;
int32_t frameNumber = 0;
float frameTime = 0;

} // namespace

bool FrameClock::IsRunning() { return running; }
int32_t FrameClock::GetFrameNumber() { return frameNumber; }
float FrameClock::GetFrameTime() { return frameTime; }

void FrameClock::Start()
{
    running = true;
    frameNumber = 0;
    frameTime = 0;
}

void FrameClock::Stop()
{
    running = false;
    frameNumber = 0;
    frameTime = 0;
}

void FrameClock::NextFrame(float seconds)
{
    ++frameNumber;
    frameTime = seconds;
}

} // namespace zo
