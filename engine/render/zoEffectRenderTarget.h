#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoRenderTarget.h"
#include "platform/fx/pfEffect.h"

namespace zo {

class Effect;

// The render target a texture parameter renders into, as its annotations describe it:
// "AbsoluteSize" in pixels, else "Size" in fractions of the back buffer (whole by
// default), and "Format" by name. A cube texture gets a cube target whose edge is the
// width; a parameter of any other type gets none.
x::H<BaseRenderTarget> MakeEffectRenderTarget(Effect* effect, pf::D3DXHANDLE parameter);

} // namespace zo
