/*
 * Create sorts a parameter by its description, reads its current value with the effect's getter
 * for that type and has Made wrap it in a material-scoped object, or returns null for a shape it
 * does not take.
 */
#include "engine/render/zoEffectScalarParamFactory.h"

#include "engine/render/zoEffectScalarParam.h"

#include <memory>

namespace zo {

namespace {

template <class T>
EffectParam* Made(Effect* effect, pf::D3DXHANDLE handle, const T& value)
{
    auto* made = new EffectScalarParam<T>(effect, handle, value);
    made->SetScope(EffectParamScope::Material);
    return made;
}

} // namespace

EffectParam* EffectScalarParamFactory::Create(Effect* effect, pf::D3DXHANDLE handle,
                                              const pf::D3DXPARAMETER_DESC& d)
{
    // Elements is 0 for a parameter that is not an array, so arrays stop here, as does whatever
    // has several rows.
    if (!effect || d.Elements != 0 || d.Rows != 1)
        return nullptr;
    if (d.Class == pf::D3DXPC_SCALAR && d.Columns == 1) {
        switch (d.Type) {
        case pf::D3DXPT_BOOL: return Made<bool>(effect, handle, effect->GetBool(handle));
        case pf::D3DXPT_INT: return Made<int32_t>(effect, handle, effect->GetInt(handle));
        case pf::D3DXPT_FLOAT: return Made<float>(effect, handle, effect->GetFloat(handle));
        default: return nullptr;
        }
    }
    // A float3 has 3 columns and falls through to null.
    if (d.Class == pf::D3DXPC_VECTOR && d.Type == pf::D3DXPT_FLOAT && d.Columns == 4) {
        const x::Vector4_<float> v = effect->GetVector(handle);
        return Made<x::Color4_<float>>(effect, handle, x::Color4_<float>(v.x, v.y, v.z, v.w));
    }
    return nullptr;
}

} // namespace zo
