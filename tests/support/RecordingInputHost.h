#pragma once
#include "engine/devices/zoInputHost.h"

#include <string>
#include <vector>

namespace test {

// The program and the graphics device as the input devices see them, set by the test;
// it puts itself in place while it lives and records what the devices log.
class RecordingInputHost : public zo::InputHost {
public:
    RecordingInputHost() { zo::SetInputHost(this); }
    ~RecordingInputHost() override { zo::SetInputHost(nullptr); }
    RecordingInputHost(const RecordingInputHost&) = delete;
    RecordingInputHost& operator=(const RecordingInputHost&) = delete;

    pf::InputWindow GetWindow() const override { return nullptr; }
    bool IsDebugMode() const override { return debug; }
    bool IsActive() const override { return active; }
    void Log(const std::u16string& text) override { log += text; }
    bool GetBackBufferRect(zo::InputRect& rect) const override
    {
        rect = backBuffer;
        return hasDevice;
    }

    bool debug = false;
    bool active = true;
    bool hasDevice = false;
    zo::InputRect backBuffer{0, 0, 960, 720};
    std::u16string log;
};

} // namespace test
