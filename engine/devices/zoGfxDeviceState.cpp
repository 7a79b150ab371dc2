/*
 * Holds the viewport arithmetic and sends viewport and transforms to the device. Viewport::Apply
 * and the matrix setters reach the device through GetGfxDevice and also keep a copy on the
 * engine's side, so that code can read the current values without asking Direct3D. They differ
 * when there is no device: Apply asserts, while the setters still store their matrix.
 */
#include "engine/devices/zoGfxDeviceState.h"

#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"

#include <algorithm>

namespace zo {

void Viewport::Apply() const
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        ReleaseAssertion(__LINE__);
    const pf::D3DVIEWPORT9 viewport = *this;
    VerifyDX(device->GetInterface()->SetViewport(&viewport), "zoEnv", __LINE__);
    // Recorded after the verified call, so a refused viewport does not replace the last accepted
    // one.
    device->currentViewport = *this;
}

// Built for row vectors, with the offset in the last row and y flipped because pixels count
// downwards. At 800x600 from the origin, clip (-1, 1) lands on (0, 0) and (1, -1) on (800, 600).
x::Matrix4x4 Viewport::GetMatrix() const
{
    x::Matrix4x4 m = x::Matrix4x4::Zero;
    m.m[0][0] = float(Width) / 2;
    m.m[1][1] = -float(Height) / 2;
    m.m[2][2] = MaxZ - MinZ;
    m.m[3][0] = float(X) + float(Width) / 2;
    m.m[3][1] = float(Y) + float(Height) / 2;
    m.m[3][2] = MinZ;
    m.m[3][3] = 1;
    return m;
}

void Viewport::Intersect(const Viewport& other)
{
    // The far edges are summed in 64 bits so they cannot wrap, and before X and Y change. X 100
    // with width 200 cut to X 250 with width 100 gives X 250 and width 50; rectangles that do not
    // meet give 0.
    const uint64_t right = std::min(uint64_t(X) + Width, uint64_t(other.X) + other.Width);
    const uint64_t bottom = std::min(uint64_t(Y) + Height, uint64_t(other.Y) + other.Height);
    X = std::max(X, other.X);
    Y = std::max(Y, other.Y);
    Width = right > X ? uint32_t(right - X) : 0;
    Height = bottom > Y ? uint32_t(bottom - Y) : 0;
    MinZ = std::max(MinZ, other.MinZ);
    MaxZ = std::min(MaxZ, other.MaxZ);
}

x::Matrix4x4 GetCubeFaceViewMatrix(int32_t face, const x::Vector3_<float>& position)
{
    struct Face {
        x::Vector3_<float> look, up;
    };
    // The Y faces need a Z up vector, since an up vector parallel to the look direction defines no
    // view.
    static const Face kFaces[6] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
        {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
    };
    // A face out of range takes the nearest one: -1 becomes 0 and 9 becomes 5.
    const Face& f = kFaces[std::clamp(face, 0, 5)];
    x::Matrix4x4 view;
    view.SetLookAt(position, {position.x + f.look.x, position.y + f.look.y, position.z + f.look.z}, f.up);
    return view;
}

pf::D3DMATRIX ToD3D(const x::Matrix4x4& m)
{
    pf::D3DMATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m.m[r][c];
    return out;
}

GfxDeviceState::GfxDeviceState() : currentLights(&defaultLights) {}

namespace {

void SendTransform(pf::D3DTRANSFORMSTATETYPE state, const x::Matrix4x4& m)
{
    GfxDevice* device = GetGfxDevice();
    if (device && device->GetInterface()) {
        const pf::D3DMATRIX d3d = ToD3D(m);
        StoreDX(device->GetInterface()->SetTransform(state, &d3d));
    }
}

} // namespace

void GfxDeviceState::SetWorldMatrix(const x::Matrix4x4& m)
{
    world = m;
    SendTransform(pf::D3DTS_WORLD, m);
}

void GfxDeviceState::SetViewMatrix(const x::Matrix4x4& m)
{
    view = m;
    SendTransform(pf::D3DTS_VIEW, m);
}

void GfxDeviceState::SetProjectionMatrix(const x::Matrix4x4& m)
{
    projection = m;
    SendTransform(pf::D3DTS_PROJECTION, m);
}

} // namespace zo
