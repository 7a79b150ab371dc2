/*
 * Turns the raw bits of a locked surface into separate colour channels. Lock must succeed first:
 * it fills the description, the masks and the largest channel values that ReadPixel and the walk
 * depend on. ForEachSurfacePixel locks once, reads pixel by pixel, fires the event for each, then
 * unlocks.
 */
#include "engine/devices/zoSurfaceReader.h"

#include "platform/gfx/pfGfxObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zo {

namespace {

uint32_t LowestBit(uint32_t mask)
{
    if (mask == 0)
        return 0;
    // Zero was turned away above, since this loop would never end on it. For 0xF800 it shifts
    // eleven times and returns 11.
    uint32_t shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

float Part(uint32_t value, uint32_t largest)
{
    return largest == 0 ? 0.0f : float(value) / float(largest);
}

} // namespace

bool SurfaceReader::Lock(const pf::RECT* rect)
{
    if (!surface_ || pf::FAILED(surface_->LockRect(&locked_, rect, pf::D3DLOCK_NOSYSLOCK)))
        return false;
    surface_->GetDesc(&desc_);
    format_ = std::make_unique<FormatInfo>(desc_.Format);
    // Only the low 32 bits of the masks name colour channels.
    masks_ = {uint32_t(format_->redMask), uint32_t(format_->greenMask), uint32_t(format_->blueMask),
              uint32_t(format_->alphaMask)};
    // Shifting a mask down to bit 0 gives the channel's top value: a 5-6-5 format has red 0xF800
    // >> 11 = 31 and green 0x07E0 >> 5 = 63. An absent channel has mask 0 and stays 0.
    for (size_t i = 0; i < 4; ++i)
        largest_[i] = masks_[i] >> LowestBit(masks_[i]);
    return true;
}

void SurfaceReader::Unlock()
{
    if (surface_)
        surface_->UnlockRect();
    // Without a format ReadPixel returns zeros, so the stale bits pointer is not followed after
    // unlocking.
    format_.reset();
}

std::array<uint32_t, 4> SurfaceReader::ReadPixel(int32_t x, int32_t y) const
{
    std::array<uint32_t, 4> channels{};
    if (!format_ || !locked_.pBits)
        return channels;
    // The graphics layer keeps R8G8B8 in three bytes, though the format table counts 32
    // bits: such a surface reads as the 24 bits it holds, which is no size read here.
    const int32_t bits = std::min(format_->bitsPerPixel, int32_t(pf::BytesPerPixel(desc_.Format) * 8));
    const int32_t bytes = bits / 8;
    // The pixel's last byte must fit in the row: with 4 bytes a pixel and a pitch of 256, x may
    // reach 63. The pitch is compared by size because it can be negative. There is no upper test
    // on y, so callers keep it within the locked rows.
    if (x < 0 || y < 0 || int64_t(x + 1) * bytes > std::abs(int64_t(locked_.Pitch)))
        return channels;
    const uint8_t* at = static_cast<const uint8_t*>(locked_.pBits) + ptrdiff_t(y) * locked_.Pitch + ptrdiff_t(x) * bytes;
    uint32_t value = 0;
    switch (bits) {
    case 8: value = *at; break;
    case 16: {
        uint16_t v;
        // Copied bytewise, because the address need not be aligned for a direct read.
        std::memcpy(&v, at, sizeof v);
        value = v;
        break;
    }
    case 32: std::memcpy(&value, at, sizeof value); break;
    default: return channels;
    }
    for (size_t i = 0; i < 4; ++i)
        channels[i] = (value & masks_[i]) >> LowestBit(masks_[i]);
    return channels;
}

void ForEachSurfacePixel(x::Event<const SurfacePixel&>& event, pf::IDirect3DSurface9* surface, const pf::RECT* rect)
{
    SurfaceReader reader(surface);
    if (!reader.Lock(rect))
        return;
    const pf::D3DSURFACE_DESC& desc = reader.GetDesc();
    const int32_t left = rect ? rect->left : 0, top = rect ? rect->top : 0;
    const int32_t right = rect ? rect->right : int32_t(desc.Width), bottom = rect ? rect->bottom : int32_t(desc.Height);
    const std::array<uint32_t, 4>& largest = reader.GetLargest();
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            // A locked rectangle's bits start at its own corner, so the reader takes offsets from
            // left and top, while the event reports surface coordinates. With left = 10, surface
            // column 12 is read as column 2.
            const std::array<uint32_t, 4> c = reader.ReadPixel(x - left, y - top);
            SurfacePixel pixel;
            pixel.x = x;
            pixel.y = y;
            pixel.u = float(x) / float(desc.Width);
            pixel.v = float(y) / float(desc.Height);
            pixel.red = c[0];
            pixel.green = c[1];
            pixel.blue = c[2];
            pixel.alpha = c[3];
            pixel.redPart = Part(c[0], largest[0]);
            pixel.greenPart = Part(c[1], largest[1]);
            pixel.bluePart = Part(c[2], largest[2]);
            pixel.alphaPart = Part(c[3], largest[3]);
            event.Fire(pixel);
        }
    reader.Unlock();
}

} // namespace zo
