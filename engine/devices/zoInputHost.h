#pragma once
#include "platform/input/pfInput.h"

#include <cstdint>
#include <string>

namespace zo {

// The back buffer's rectangle, in pixels.
struct InputRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// What the input devices ask of the program and of the graphics device: the main
// window, whether the program runs with "/debug", whether its window is active, its run
// log, and the back buffer's rectangle while a device exists.
class InputHost {
public:
    virtual ~InputHost() = default;
    virtual pf::InputWindow GetWindow() const = 0;
    virtual bool IsDebugMode() const = 0;
    virtual bool IsActive() const = 0;
    virtual void Log(const std::u16string& text) = 0;
    virtual bool GetBackBufferRect(InputRect& rect) const = 0;   // false without a device
};

// The host the devices ask: the one set, else the process's program (without a program:
// no window, no device, active, out of debug mode, and nothing logged).
InputHost* GetInputHost();
void SetInputHost(InputHost* host);
// A line for the input host's log.
void InputLog(const std::u16string& text);

} // namespace zo
