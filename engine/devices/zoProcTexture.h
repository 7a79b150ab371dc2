#pragma once
#include "base/xColor.h"
#include "base/xVector.h"
#include "engine/devices/zoBaseTexture.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace zo {

// A texture whose texels a derived class computes: made once in the managed pool (it
// outlives a device reset) and filled again whenever its owner asks.
class ProcTexture : public ProcBaseTexture {
public:
    ProcTexture() = default;

    // A full mip chain of the size and format, then filled; a failure raises and leaves
    // the texture null.
    virtual pf::HResult Create(uint32_t width, uint32_t height, pf::D3DFORMAT format);
    // Every texel of every level from GetTexel at its centre.
    virtual pf::HResult Fill();
    virtual x::Color4_<float> GetTexel(const x::Vector2_<float>& coordinate, const x::Vector2_<float>& texelSize) = 0;
};

namespace utilbind {

// One colour everywhere, 16 by 16 texels in A8R8G8B8.
class ProcMonochromeTexture : public ProcTexture {
public:
    explicit ProcMonochromeTexture(const x::Color4_<float>& colour);
    x::Color4_<float> GetTexel(const x::Vector2_<float>&, const x::Vector2_<float>&) override { return colour_; }

private:
    x::Color4_<float> colour_;
};

} // namespace utilbind

} // namespace zo
