#pragma once
#include "engine/render/zoEffectPartFactory.h"

namespace zo {

// Bool, int and float scalars and float4 vectors become material values holding what the
// effect file gives them; anything else is left to other factories.
class EffectScalarParamFactory : public EffectPartFactory<EffectParam> {
public:
    EffectParam* Create(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description) override;
};

} // namespace zo
