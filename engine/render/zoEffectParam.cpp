#include "engine/render/zoEffectParam.h"

namespace zo {

bool EffectParam::SetScopeByName(const std::u16string& name)
{
    static const struct {
        const char16_t* name;
        EffectParamScope scope;
    } kScopes[] = {
        {u"Effect", EffectParamScope::Effect},
        {u"Material", EffectParamScope::Material},
        {u"Instance", EffectParamScope::Instance},
    };
    for (const auto& entry : kScopes)
        if (name == entry.name) {
            SetScope(entry.scope);
            return true;
        }
    return false;
}

} // namespace zo
