#pragma once
#include "base/xSmartPtr.h"

#include <cstdint>
#include <string>

namespace zo {

// Where a parameter's value lives: one for the effect, one for each material, or one for
// each instance of a material.
enum class EffectParamScope : int32_t { Effect = 0, Material = 1, Instance = 2 };

// The engine's object for one effect parameter: it knows its value, or how to compute
// one, and sets it on the effect when applied. The parameter family derives from it.
class EffectParam : public x::RefCount {
public:
    virtual void Apply() {}
    virtual void SetScope(EffectParamScope scope) { scope_ = scope; }
    // "Effect", "Material" or "Instance", exactly; false for any other text.
    virtual bool SetScopeByName(const std::u16string& name);
    EffectParamScope GetScope() const { return scope_; }

private:
    EffectParamScope scope_ = EffectParamScope::Effect;
};

} // namespace zo
