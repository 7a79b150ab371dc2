#pragma once
#include "base/xEvent.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoLightArray.h"
#include "engine/devices/zoVirtualScreen.h"
#include "platform/gfx/pfGfxTypes.h"

#include <cstdint>

namespace zo {

// Direct3D's viewport; a default one covers the virtual screen, depth 0 to 1.
struct Viewport {
    Viewport() = default;
    Viewport(const pf::D3DVIEWPORT9& v) : X(v.X), Y(v.Y), Width(v.Width), Height(v.Height), MinZ(v.MinZ), MaxZ(v.MaxZ) {}
    operator pf::D3DVIEWPORT9() const { return {X, Y, Width, Height, MinZ, MaxZ}; }

    // The transform from clip space to the pixels of this viewport.
    x::Matrix4x4 GetMatrix() const;
    // This rectangle cut to the other's, depth to the inner of both ranges.
    void Intersect(const Viewport& other);
    // Made the device's viewport; a refused call raises the located DirectX error.
    void Apply() const;

    uint32_t X = 0, Y = 0, Width = uint32_t(kVirtualScreenWidth), Height = uint32_t(kVirtualScreenHeight);
    float MinZ = 0.0f, MaxZ = 1.0f;
};

// The view from `position` along one face of a cube map (0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z).
x::Matrix4x4 GetCubeFaceViewMatrix(int32_t face, const x::Vector3_<float>& position);

// The transforms and lights the effects read, kept by the device.
class GfxDeviceState : public x::RefCount {
public:
    static constexpr int32_t kPaletteSize = 256;

    GfxDeviceState();

    void SetWorldMatrix(const x::Matrix4x4& m);
    void SetViewMatrix(const x::Matrix4x4& m);
    void SetProjectionMatrix(const x::Matrix4x4& m);

    x::Event<void> OnChange;   // fired by the mesh renders before their matrices commit
    LightArray* currentLights;   // never null: the empty array unless the scene set one
    EmptyLightArray defaultLights;
    x::Matrix4x4 world;
    x::Matrix4x4 palette[kPaletteSize];
    int32_t paletteCount = 0;
    x::Matrix4x4 view;
    x::Matrix4x4 projection;
};

pf::D3DMATRIX ToD3D(const x::Matrix4x4& m);

} // namespace zo
