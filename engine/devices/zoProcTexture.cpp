/*
 * Builds textures from a function of the texel. Create makes the texture and calls Fill, which has
 * D3DX call FillTexel for every texel, and that forwards to the virtual GetTexel of the object
 * passed along. GetTexel must therefore be ready to answer before Create is called. A missing
 * device or texture becomes an invalid-call result and takes the same error path as a refused
 * call.
 */
#include "engine/devices/zoProcTexture.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"
#include "platform/fx/pfImage.h"

namespace zo {

namespace {

// The lines the texture's errors have always named.
constexpr int32_t kCreateLine = 23;
constexpr int32_t kFillLine = 32;

void FillTexel(pf::D3DXVECTOR4* out, const pf::D3DXVECTOR2* coordinate, const pf::D3DXVECTOR2* size, void* data)
{
    const x::Color4_<float> c = static_cast<ProcTexture*>(data)->GetTexel({coordinate->x, coordinate->y},
                                                                         {size->x, size->y});
    *out = {c.r, c.g, c.b, c.a};
}

} // namespace

pf::HResult ProcTexture::Create(uint32_t width, uint32_t height, pf::D3DFORMAT format)
{
    GfxDevice* device = GetGfxDevice();
    pf::IDirect3DTexture9* texture = nullptr;
    const pf::HResult hr = device && device->GetInterface()
                               ? pf::CreateTexture(device->GetInterface(), width, height, pf::D3DX_DEFAULT, 0, format,
                                                   pf::D3DPOOL_MANAGED, &texture)
                               : pf::D3DERR_INVALIDCALL;
    VerifyDX(hr, "zoTexture", kCreateLine);
    Adopt(texture);
    return Fill();
}

pf::HResult ProcTexture::Fill()
{
    pf::IDirect3DBaseTexture9* texture = GetInterface();
    // The holder keeps the base texture type, so the real type is asked before the downcast; a
    // cube or volume texture is refused.
    const pf::HResult hr = texture && texture->GetType() == pf::D3DRTYPE_TEXTURE
                               ? pf::FillTexture(static_cast<pf::IDirect3DTexture9*>(texture), &FillTexel, this)
                               : pf::D3DERR_INVALIDCALL;
    return VerifyDX(hr, "zoTexture", kFillLine);
}

namespace utilbind {

ProcMonochromeTexture::ProcMonochromeTexture(const x::Color4_<float>& colour) : colour_(colour)
{
    // The colour is already set by the initialiser list, as it must be, since Create calls
    // GetTexel. The virtual call reaches this class's override because its own constructor body is
    // running.
    Create(16, 16, pf::D3DFMT_A8R8G8B8);
}

} // namespace utilbind

} // namespace zo
