#pragma once
#include "engine/anim/zoBaseMatrixC.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"

namespace zo {

// A matrix parameter that follows a matrix controller read from the file its "filename"
// annotation names, beside the effect.
class EffectMatrixParam : public x::ImplementType<EffectMatrixParam, EffectParam> {
public:
    EffectMatrixParam() = default;
    EffectMatrixParam(Effect* effect, pf::D3DXHANDLE handle, const x::H<BaseMatrixC>& controller);

    static void DescribeClass(x::StdClass& cls);

    void Apply() override;
    // Shares the controller.
    EffectParam* Clone() const override { return new EffectMatrixParam(*this); }
    void SetMatrix(const x::Matrix4x4& matrix) override;

    BaseMatrixC* GetController() const { return controller_.GetPtr(); }

private:
    x::H<BaseMatrixC> controller_;
};

class EffectMatrixParamFactory : public EffectPartFactory<EffectParam> {
public:
    EffectParam* Create(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description) override;
};

// A control file: a "control" element whose "matrix" or "animMatrix" child gives the
// controller. Null, logged, for a name outside the data roots or a file that fails.
x::H<BaseMatrixC> ReadMatrixControllerFile(const std::u16string& fileName);

} // namespace zo
