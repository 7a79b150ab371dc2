/*
 * Builds a render target from the annotations of a texture parameter. MakeEffectRenderTarget reads
 * the format and the size, then makes a cube target, one of a fixed pixel size or one that is
 * relative to the back buffer. Annotation filters what it reads: an annotation of the wrong type
 * counts as absent, so the next choice or the default applies.
 */
#include "engine/render/zoEffectRenderTarget.h"

#include "engine/devices/zoFormatInfo.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffect.h"

#include <cmath>

namespace zo {

namespace {

pf::D3DXHANDLE Annotation(pf::ID3DXEffect* fx, pf::D3DXHANDLE parameter, const char* name, pf::D3DXPARAMETER_TYPE type)
{
    const pf::D3DXHANDLE annotation = fx->GetAnnotationByName(parameter, name);
    pf::D3DXPARAMETER_DESC description{};
    if (!annotation || fx->GetParameterDesc(annotation, &description) < 0 || description.Type != type)
        return nullptr;
    return annotation;
}

} // namespace

x::H<BaseRenderTarget> MakeEffectRenderTarget(Effect* effect, pf::D3DXHANDLE parameter)
{
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    pf::D3DXPARAMETER_DESC description{};
    if (!fx || !parameter || fx->GetParameterDesc(parameter, &description) < 0)
        return {};
    if (description.Type != pf::D3DXPT_TEXTURE && description.Type != pf::D3DXPT_TEXTURECUBE)
        return {};
    // This stays the format when there is no "Format" string.
    pf::D3DFORMAT format = pf::D3DFMT_UNKNOWN;
    if (const pf::D3DXHANDLE name = Annotation(fx, parameter, "Format", pf::D3DXPT_STRING))
        format = ParseFormat(effect->GetString(name));

    const pf::D3DXHANDLE absolute = Annotation(fx, parameter, "AbsoluteSize", pf::D3DXPT_FLOAT);
    x::Vector4_<float> size(1, 1, 0, 0);
    if (absolute)
        size = effect->GetVector(absolute);
    else if (const pf::D3DXHANDLE relative = Annotation(fx, parameter, "Size", pf::D3DXPT_FLOAT))
        size = effect->GetVector(relative);

    if (description.Type == pf::D3DXPT_TEXTURECUBE) {
        // A cube's edge is in pixels: a relative size measures it on the back buffer's width.
        float edge = size.x;
        // A "Size" of 0.5 on a back buffer 1280 pixels wide gives an edge of 640, while an
        // "AbsoluteSize" of 256 stays 256.
        if (!absolute)
            if (GfxDevice* device = GetGfxDevice())
                edge *= float(device->backBufferRect.right - device->backBufferRect.left);
        return x::H<BaseRenderTarget>(new CubeRenderTarget(int32_t(std::nearbyint(edge)), format));
    }
    // Whole numbers are passed here and floats below; that is all that tells pixels from fractions
    // of the back buffer in the two calls, so the casts matter.
    if (absolute)
        return x::H<BaseRenderTarget>(
            new RenderTarget(int32_t(std::nearbyint(size.x)), int32_t(std::nearbyint(size.y)), format));
    return x::H<BaseRenderTarget>(new RenderTarget(size.x, size.y, format));
}

} // namespace zo
