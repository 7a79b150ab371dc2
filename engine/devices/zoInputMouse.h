#pragma once
#include "engine/devices/zoKeyDevice.h"
#include "script/console/zoConsoleDevices.h"

#include <cstdint>
#include <utility>

namespace zo {

// The system mouse: eight buttons as keys "Mouse1" to "Mouse8", a cursor moved by the
// relative motion, and the wheel in notches. Mode 0 moves in back-buffer pixels, mode 1
// on the virtual 640 by 480 screen.
class Mouse : public KeyDevice, public ConsoleMouse {
public:
    static constexpr uint32_t kWmMouseWheel = 0x20A;

    Mouse();
    void Update() override;

    void Centre();
    bool HasMoved() const { return x != prevX || y != prevY; }
    std::pair<float, float> GetPreviousPosition() const { return {prevX, prevY}; }
    // Swallows the wheel message: the wheel is read through the device alone.
    bool HandleWindowMessage(intptr_t& result, uint32_t message, uintptr_t wParam, intptr_t lParam);

    void SetSensitivity(float value) override { sensitivity = value; }
    void SetFlipY(bool flip) override { flipY = flip; }
    const pf::MouseState2& GetState() const { return state_; }

    int32_t mode = 0;
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    float wheel = 0;
    float wheelDelta = 0;   // readers that act on the wheel set it to 0
    bool flipY = false;
    float sensitivity = 1.0f;
    bool clip = false;
    float prevX = 0, prevY = 0;
    float prevWheel = 0;

private:
    pf::MouseState2 state_;
};

} // namespace zo
