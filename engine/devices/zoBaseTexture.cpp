/*
 * Binds a texture to a sampler stage through the device wrapper, and gives access to its first
 * level by lock or as a surface. Binding does nothing without a device. Level access goes through
 * AsTexture, which accepts two-dimensional textures only and raises for the rest, so its callers
 * use the result untested. Each successful LockRect needs a matching UnlockRect.
 */
#include "engine/devices/zoBaseTexture.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"

namespace zo {

namespace {

// Level 0 belongs to a two-dimensional texture only; any other kind fails as the query does.
pf::IDirect3DTexture9* AsTexture(pf::IDirect3DBaseTexture9* texture, int32_t line)
{
    // The type query is what makes the static cast valid: cube and volume textures share the base
    // interface but not this one.
    auto* plain = texture && texture->GetType() == pf::D3DRTYPE_TEXTURE ? static_cast<pf::IDirect3DTexture9*>(texture)
                                                                        : nullptr;
    if (!plain)
        VerifyDX(pf::E_NOINTERFACE, "zoBaseTexture", line);
    return plain;
}

} // namespace

void BaseTexture::Apply(uint32_t stage)
{
    if (GfxDevice* device = GetGfxDevice())
        device->SetTexture(stage, this);
}

void BaseTexture::Unbind(uint32_t stage)
{
    if (GfxDevice* device = GetGfxDevice())
        device->SetTexture(stage, nullptr);
}

void BaseTexture::LockRect(const pf::RECT* rect, int32_t& pitch, void*& bits)
{
    pf::IDirect3DTexture9* texture = AsTexture(GetInterface(), __LINE__);
    pf::D3DLOCKED_RECT locked{};
    // A failed lock raises here, before pitch and bits are written.
    VerifyDX(texture->LockRect(0, &locked, rect, 0), "zoBaseTexture", __LINE__);
    pitch = locked.Pitch;
    bits = locked.pBits;
}

void BaseTexture::UnlockRect()
{
    VerifyDX(AsTexture(GetInterface(), __LINE__)->UnlockRect(0), "zoBaseTexture", __LINE__);
}

x::H<Surface> BaseTexture::GetSurface()
{
    pf::IDirect3DSurface9* level = nullptr;
    VerifyDX(AsTexture(GetInterface(), __LINE__)->GetSurfaceLevel(0, &level), "zoBaseTexture", __LINE__);
    // GetSurfaceLevel has already added a reference for level. The wrapper holds its own, so that
    // first one is released next; without the release the surface would leak.
    x::H<Surface> surface(new Surface(level));
    level->Release();
    return surface;
}

} // namespace zo
