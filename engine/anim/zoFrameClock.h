#pragma once
#include <cstdint>

namespace zo {

// What the animated values need of the program frame: whether a program runs, its frame
// counter and the seconds of the last frame. The program frame sets both once a frame,
// in one step, before the frame's updates run.
class FrameClock {
public:
    static bool IsRunning();
    static int32_t GetFrameNumber();
    static float GetFrameTime();

    // The program starts with frame 0 and a frame time of 0; Stop forgets both.
    static void Start();
    static void Stop();
    // The next frame: the counter moves on by one and the frame time becomes seconds.
    static void NextFrame(float seconds);
};

} // namespace zo
