/*
 * Turns the system mouse's events and relative motion into key states, a cursor and a wheel
 * position. Each Update starts a new key frame, feeds the buffered button events, then the
 * immediate state, and finally moves the cursor and the wheel by that state. The back buffer's
 * rectangle comes from the input host and bounds or permits the movement, depending on the mode.
 */
#include "engine/devices/zoInputMouse.h"

#include "engine/devices/zoInputHost.h"
#include "engine/devices/zoVirtualScreen.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/input/pfKeyNames.h"

#include <algorithm>
#include <cstring>

namespace zo {

namespace {

bool BackBuffer(InputRect& rect)
{
    const InputHost* host = GetInputHost();
    return host && host->GetBackBufferRect(rect);
}

// The lower bound first, as a rectangle narrower than nothing would leave it.
float Limit(float value, float low, float high) { return std::min(std::max(value, low), high); }

} // namespace

Mouse::Mouse() : KeyDevice(pf::InputDeviceKind::SysMouse, pf::kMouseButtonCount)
{
    InputLog(u"Initializing Mouse...");
    SetDataFormat(pf::InputDataFormat::Mouse2);
    SetCooperativeLevel();
    for (int32_t button = 0; button < pf::kMouseButtonCount; ++button)
        GetKey(button).SetName(pf::MouseButtonName(button));
    InputLog(u"^2Ok\n");
}

void Mouse::Centre()
{
    InputRect rect;
    if (mode != 0 || !BackBuffer(rect))
        return;
    // Half the width is added to the left edge, in whole pixels: edges 100 and 901 give 100 + 801
    // / 2 = 500. The previous position stays, so HasMoved can report this jump until the next
    // Update.
    x = static_cast<float>(rect.left + (rect.right - rect.left) / 2);
    y = static_cast<float>(rect.top + (rect.bottom - rect.top) / 2);
}

bool Mouse::HandleWindowMessage(intptr_t& result, uint32_t message, uintptr_t, intptr_t)
{
    if (message != kWmMouseWheel)
        return false;
    result = 0;
    return true;
}

void Mouse::Update()
{
    // This must precede the feeding below, or it would wipe the new presses and the any key's down
    // count.
    NewFrameAll();
    ReadBuffered([this](const pf::DeviceObjectData& data) {
        // Offsets below the first button belong to the axes, whose motion is taken from the
        // immediate state instead.
        if (data.ofs < pf::kMouseOffsetButton0)
            return;
        FeedEvent(static_cast<int32_t>(data.ofs - pf::kMouseOffsetButton0),
                  (data.data & 0x80) ? kKeyEventPress : kKeyEventRelease, data.timeStamp);
    });

    // Read into a local first, so that a failed read cannot spoil the buttons kept in state_.
    pf::MouseState2 read;
    if (ReadState(pf::kMouseState2Size, &read)) {
        state_ = read;
        for (int32_t button = 0; button < pf::kMouseButtonCount; ++button)
            FeedDown(button, state_.buttons[button] != 0);
    } else {
        // A failed read moves nothing: the last read's movement is not applied again.
        state_.lX = state_.lY = state_.lZ = 0;
    }

    prevX = x;
    prevY = y;
    // Only this copy is flipped; GetState still shows the device's own sign.
    int32_t lY = state_.lY;
    if (flipY)
        lY = -lY;
    InputRect rect;
    const bool device = BackBuffer(rect);
    // Mode 0 takes one count as one pixel, ignores the sensitivity and moves even without a
    // graphics device, then unclipped. Mode 1 needs the device and scales: 10 counts at
    // sensitivity 1.5 move x by 15.
    if (mode == 0) {
        dx = static_cast<float>(state_.lX);
        dy = static_cast<float>(lY);
        x += dx;
        y += dy;
        if (clip && device) {
            x = Limit(x, static_cast<float>(rect.left), static_cast<float>(rect.right));
            y = Limit(y, static_cast<float>(rect.top), static_cast<float>(rect.bottom));
        }
    } else if (mode == 1 && device) {
        dx = static_cast<float>(state_.lX) * sensitivity;
        dy = static_cast<float>(lY) * sensitivity;
        x += dx;
        y += dy;
        if (clip) {
            x = Limit(x, 0.0f, kVirtualScreenWidth);
            y = Limit(y, 0.0f, kVirtualScreenHeight);
        }
    }

    prevWheel = wheel;
    // One wheel notch is 120 units, and the sign is turned: lZ = 240 gives a delta of -2.
    wheelDelta = static_cast<float>(-state_.lZ) * (1.0f / 120.0f);
    wheel += wheelDelta;
}

} // namespace zo
