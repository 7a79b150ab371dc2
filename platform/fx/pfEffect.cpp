#include "platform/fx/pfEffect.h"

namespace pf {

HResult D3DXCreateEffectPool(ID3DXEffectPool** pool)
{
    if (pool)
        *pool = nullptr;
    return E_NOTIMPL;
}

HResult D3DXCreateEffect(IDirect3DDevice9*, const void*, uint32_t, const D3DXMACRO*, ID3DXInclude*, uint32_t,
                         ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    if (effect)
        *effect = nullptr;
    if (errors)
        *errors = nullptr;
    return E_NOTIMPL;
}

HResult D3DXCreateEffectFromFileW(IDirect3DDevice9*, const char16_t*, const D3DXMACRO*, ID3DXInclude*, uint32_t,
                                  ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    if (effect)
        *effect = nullptr;
    if (errors)
        *errors = nullptr;
    return E_NOTIMPL;
}

uint32_t D3DXGetShaderVersion(const uint32_t* function)
{
    return function ? function[0] : 0;
}

} // namespace pf
