#pragma once
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"

#include <cstdint>
#include <map>
#include <string>

namespace zo {

// A parameter whose value is computed from the engine's state each time it is applied.
// One object serves every material and instance of its effect: clones are itself.
class EffectFunctionParam : public x::ImplementType<EffectFunctionParam, EffectParam> {
public:
    using Function = void (*)(EffectFunctionParam& param);

    EffectFunctionParam() = default;
    EffectFunctionParam(Effect* effect, pf::D3DXHANDLE handle, Function function);

    static void DescribeClass(x::StdClass& cls);

    void Apply() override
    {
        if (function_)
            function_(*this);
    }
    EffectParam* Clone() const override { return const_cast<EffectFunctionParam*>(this); }

    int32_t elementCount = 0;   // the declared array size, for the light arrays
    int32_t index = 0;          // the shadow-map number of the "Index" annotation

private:
    Function function_ = nullptr;
};

// Makes the semantic parameters: the shader's semantic, exactly as written, picks the
// value function.
class EffectFunctionParamFactory : public EffectPartFactory<EffectParam> {
public:
    using Setup = void (*)(EffectFunctionParam& param, const pf::D3DXPARAMETER_DESC& description);
    struct Entry {
        Setup setup;
        EffectFunctionParam::Function function;
        bool perObject;
    };

    EffectFunctionParamFactory();
    EffectParam* Create(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description) override;

    const std::map<std::u16string, Entry>& GetTable() const { return table_; }

private:
    std::map<std::u16string, Entry> table_;
};

// A general 4x4 inverse (projections included); a singular matrix gives non-finite
// values.
x::Matrix4x4 InverseOf(const x::Matrix4x4& m);

} // namespace zo
