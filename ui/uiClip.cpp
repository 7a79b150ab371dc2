/*
 * Keeps two separate clips: the ClipRect global, which ClipState saves and narrows, and the device
 * viewport, which ViewportClip narrows for a draw. Each object holds a single saved state, so
 * nesting takes one object per level, restored in reverse order.
 */
#include "ui/uiClip.h"

#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoVirtualScreen.h"
#include "ui/2d/zoImageRenderer.h"

#include <cmath>

namespace ui {

ClipArea ClipRect;

void ClipState::Push(const Rect& rect)
{
    saved_ = ClipRect;
    if (ClipRect.active) {
        ClipRect.rect.Intersect(rect);
    } else {
        ClipRect.rect = rect;
    }
    ClipRect.active = true;
}

void ClipState::Restore() { ClipRect = saved_; }

zo::Viewport ViewportClip::Narrow(const Rect& rect, const zo::Viewport& current)
{
    // Each edge to the nearest whole unit, inside the screen; a rectangle wholly off the
    // screen leaves nothing.
    const float left = std::nearbyint(std::max(rect.left, 0.0f));
    const float top = std::nearbyint(std::max(rect.top, 0.0f));
    const float right = std::nearbyint(std::min(rect.right, zo::kVirtualScreenWidth));
    const float bottom = std::nearbyint(std::min(rect.bottom, zo::kVirtualScreenHeight));
    zo::Viewport v = current;
    // Written as a negated comparison so that NaN as well as a reversed pair gives 0; a negative
    // float must not reach the unsigned conversion.
    auto units = [](float from, float to) { return !(to > from) ? 0u : uint32_t(to - from); };
    v.X = !(left > 0) ? 0u : left < zo::kVirtualScreenWidth ? uint32_t(left) : uint32_t(zo::kVirtualScreenWidth);
    v.Y = !(top > 0) ? 0u : top < zo::kVirtualScreenHeight ? uint32_t(top) : uint32_t(zo::kVirtualScreenHeight);
    v.Width = units(left, right);
    v.Height = units(top, bottom);
    // The edges are in virtual screen units up to here and must become pixels before they are
    // intersected with the device's viewport.
    if (const zo::ImageRenderer* renderer = zo::GetImageRenderer())
        renderer->ScaleRectToPixels(v);
    v.Intersect(current);
    return v;
}

void ViewportClip::Push(const Rect& rect)
{
    zo::GfxDevice* device = zo::GetGfxDevice();
    if (!device || !device->GetInterface())
        return;
    // A second push first undoes the earlier one, so saved_ is always the viewport from before
    // this object narrowed it.
    Restore();
    pf::D3DVIEWPORT9 current{};
    zo::StoreDX(device->GetInterface()->GetViewport(&current));
    saved_ = current;
    pushed_ = true;
    device->SetViewport(Narrow(rect, saved_));
}

void ViewportClip::Restore()
{
    if (!pushed_)
        return;
    // Cleared even if the device has gone, so the old viewport is not set later on another device.
    pushed_ = false;
    if (zo::GfxDevice* device = zo::GetGfxDevice(); device && device->GetInterface())
        device->SetViewport(saved_);
}

} // namespace ui
