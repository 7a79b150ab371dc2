#pragma once
#include "base/xEvent.h"
#include "engine/devices/zoFormatInfo.h"
#include "platform/gfx/pfGfx.h"

#include <array>
#include <cstdint>
#include <memory>

namespace zo {

// Reads the pixels of a locked surface by its format's colour masks.
class SurfaceReader {
public:
    explicit SurfaceReader(pf::IDirect3DSurface9* surface) : surface_(surface) {}

    // Locks the rectangle (the whole surface for null); false when the lock fails.
    bool Lock(const pf::RECT* rect);
    void Unlock();
    // Red, green, blue, alpha as stored, at a position inside the locked area.
    std::array<uint32_t, 4> ReadPixel(int32_t x, int32_t y) const;

    const pf::D3DSURFACE_DESC& GetDesc() const { return desc_; }
    // The largest value of each channel; 0 for a channel the format lacks.
    const std::array<uint32_t, 4>& GetLargest() const { return largest_; }

private:
    pf::IDirect3DSurface9* surface_;   // not owned
    pf::D3DLOCKED_RECT locked_{};
    std::unique_ptr<FormatInfo> format_;
    std::array<uint32_t, 4> largest_{};
    std::array<uint32_t, 4> masks_{};
    pf::D3DSURFACE_DESC desc_{};
};

// One pixel of a walk: its place on the surface, its place as fractions of the whole
// surface, the channels as stored and each divided by its largest value (0 for a
// channel the format lacks).
struct SurfacePixel {
    int32_t x = 0, y = 0;
    float u = 0, v = 0;
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    float redPart = 0, greenPart = 0, bluePart = 0, alphaPart = 0;
};

// Fires the event for every pixel of the rectangle (right and bottom exclusive; the
// whole surface for null), rows from the top, x running fastest. A surface that cannot
// be locked fires nothing.
void ForEachSurfacePixel(x::Event<const SurfacePixel&>& event, pf::IDirect3DSurface9* surface, const pf::RECT* rect);

} // namespace zo
