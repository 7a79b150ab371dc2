/*
 * Lets an effect pass run or not by whether a Direct3D light is enabled. The factory takes the
 * light number from the annotation's name and the wanted state from its bool value; Test asks the
 * device anew at each call.
 */
#include "engine/render/zoEffectLightEnableCondition.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffect.h"

#include <cstdio>

namespace zo {

bool EffectLightEnableCondition::Test()
{
    GfxDevice* device = GetGfxDevice();
    pf::IDirect3DDevice9* d3d = device ? device->GetInterface() : nullptr;
    int32_t enabled = 0;
    // Without a device or an answer the pass runs only if it wants the light off.
    if (!d3d || pf::FAILED(d3d->GetLightEnable(uint32_t(light_), &enabled)))
        return !expected_;
    return (enabled != 0) == expected_;
}

EffectPassCondition* EffectLightEnableConditionFactory::Create(Effect* effect, pf::D3DXHANDLE annotation,
                                                               const pf::D3DXPARAMETER_DESC& description)
{
    int light = -1;
    // "IfLight2Enable" gives light 2; a name with no number or a negative one gives null, which
    // lets a group ask its next factory.
    if (!effect || !description.Name || std::sscanf(description.Name, "IfLight%dEnable", &light) != 1 || light < 0)
        return nullptr;
    return new EffectLightEnableCondition(light, effect->GetBool(annotation));
}

} // namespace zo
