#pragma once
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"

#include <cstdint>

namespace zo {

// "IfLight<n>Enable" = state: the pass runs while Direct3D light n is in that state.
class EffectLightEnableCondition : public EffectPassCondition {
public:
    EffectLightEnableCondition(int32_t light, bool expected) : light_(light), expected_(expected) {}
    // A failed query counts as a light that is off.
    bool Test() override;

    int32_t GetLight() const { return light_; }
    bool GetExpected() const { return expected_; }

private:
    int32_t light_;
    bool expected_;
};

class EffectLightEnableConditionFactory : public EffectPartFactory<EffectPassCondition> {
public:
    EffectPassCondition* Create(Effect* effect, pf::D3DXHANDLE annotation,
                                const pf::D3DXPARAMETER_DESC& description) override;
};

} // namespace zo
