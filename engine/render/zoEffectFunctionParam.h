#pragma once
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

    // The handles of the array's elements on the effect's interface, as many as it has
    // up to the element count; found again when the handle or the interface changes.
    const std::vector<pf::D3DXHANDLE>& GetElements(pf::ID3DXEffect* fx);

    // What the handle holds, read once for the handle and the interface: a float4x4 or a
    // float4 takes its value as raw cells, row by row, as the typed setters would write it.
    enum class Shape : uint8_t { Other, Matrix, Vector };
    struct Layout {
        Shape shape = Shape::Other;
        Shape elementShape = Shape::Other;   // each element's, for an array
        uint32_t bytes = 0;                  // the whole parameter's
    };
    const Layout& GetLayout(pf::ID3DXEffect* fx)
    {
        return fx == layoutOf_ && GetHandle() == layoutFor_ ? layout_ : ReadLayout(fx);
    }

    int32_t elementCount = 0;   // the declared array size, for the light arrays
    int32_t index = 0;          // the shadow-map number of the "Index" annotation

private:
    const Layout& ReadLayout(pf::ID3DXEffect* fx);

    Function function_ = nullptr;
    std::vector<pf::D3DXHANDLE> elements_;
    pf::ID3DXEffect* elementsOf_ = nullptr;
    pf::D3DXHANDLE elementsFor_ = nullptr;
    int32_t elementsCounted_ = -1;
    Layout layout_;
    pf::ID3DXEffect* layoutOf_ = nullptr;
    pf::D3DXHANDLE layoutFor_ = nullptr;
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
