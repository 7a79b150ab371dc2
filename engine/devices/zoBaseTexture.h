#pragma once
#include "engine/devices/zoCOMInterface.h"
#include "engine/devices/zoSurface.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace zo {

// A texture as the device binds it: to a sampler stage, and its first level locked or
// taken as a surface.
class BaseTexture : public COMInterface<pf::IDirect3DBaseTexture9> {
public:
    BaseTexture() = default;
    explicit BaseTexture(pf::IDirect3DBaseTexture9* texture) : COMInterface(texture) {}

    virtual void Apply(uint32_t stage);
    virtual void Unbind(uint32_t stage);

    // Level 0; a failing query, lock, unlock or surface request raises.
    void LockRect(const pf::RECT* rect, int32_t& pitch, void*& bits);
    void UnlockRect();
    x::H<Surface> GetSurface();

protected:
    using COMInterface::Adopt;
    using COMInterface::ReleaseInterface;
};

// The base of the textures whose texels code computes.
class ProcBaseTexture : public BaseTexture {};

} // namespace zo
