#pragma once
#include "base/xMatrix.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace zo {

class BaseRenderTarget;

// The shadow settings of a light as the scene keeps them.
struct LightShadowSettings {
    uint32_t shadowMapSize = 512;
    float hotspot = 0;
    float lightSize = 0;
    float penumbraMin = 0;
    float penumbraMax = 0;
    float depthBias = 0;
    float slopeScaleDepthBias = 0;
    x::Matrix4x4 shadowMatrix;
    float zoom = 1;   // for the current camera, between 1/16 and 1
};

// What the shadow-map rows of the semantic parameters read of a light in the device's
// light array. The scene's lights give it beside their light record; a light without it
// has the default settings and no maps.
class LightShadowSource {
public:
    virtual const LightShadowSettings& GetShadowSettings() const = 0;
    // Null for an index above 7 or a map not made.
    virtual pf::IDirect3DBaseTexture9* GetShadowMapTexture(int32_t index) const = 0;
    virtual pf::IDirect3DBaseTexture9* GetShadowMask() const = 0;
    // The map as a target to render into; null as for its texture.
    virtual BaseRenderTarget* GetShadowMap(int32_t /*index*/) const { return nullptr; }

protected:
    ~LightShadowSource() = default;
};

} // namespace zo
