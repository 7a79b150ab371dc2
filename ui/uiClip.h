#pragma once
#include "engine/devices/zoGfxDeviceState.h"
#include "ui/uiRect.h"

namespace ui {

// The clip in force while the children of clipping windows update; hit tests honour it.
struct ClipArea {
    Rect rect;
    bool active = false;
};
extern ClipArea ClipRect;

// The saved form of ClipRect, kept by a clipping window while its children update.
class ClipState {
public:
    // Narrows the clip to the rectangle (the rectangle alone when no clip was active).
    void Push(const Rect& rect);
    void Restore();

private:
    ClipArea saved_;
};

// Narrows the device viewport to a rectangle of the virtual screen for the time of a
// draw. A push not restored by hand is restored when the object goes, so a draw that
// throws leaves the viewport as it found it.
class ViewportClip {
public:
    ViewportClip() = default;
    ~ViewportClip() { Restore(); }
    ViewportClip(const ViewportClip&) = delete;
    ViewportClip& operator=(const ViewportClip&) = delete;

    void Push(const Rect& rect);
    void Restore();

    // The viewport Push sets for the rectangle against the given one, without a device.
    static zo::Viewport Narrow(const Rect& rect, const zo::Viewport& current);

private:
    zo::Viewport saved_;
    bool pushed_ = false;
};

} // namespace ui
