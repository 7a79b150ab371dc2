/*
 * Feeds a 4x4 float effect parameter from a matrix controller. The factory takes a parameter only
 * if it has a "filename" annotation, loads that control file through ReadMatrixControllerFile and
 * ties the controller to the parameter. Each Apply then updates the controller and sets its matrix
 * on the effect; with a null controller it does nothing.
 */
#include "engine/render/zoEffectMatrixParam.h"

#include "base/xException.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/anim/zoAnimMatrixC.h"
#include "engine/anim/zoControlFile.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"

namespace zo {

EffectMatrixParam::EffectMatrixParam(Effect* effect, pf::D3DXHANDLE handle, const x::H<BaseMatrixC>& controller)
    : x::ImplementType<EffectMatrixParam, EffectParam>(effect, handle), controller_(controller)
{
}

void EffectMatrixParam::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectMatrixParam", &x::NewObject<EffectMatrixParam>);
}

void EffectMatrixParam::Apply()
{
    if (!controller_ || !GetEffect())
        return;
    // The update must come before GetMatrix, or the effect would get the matrix of an earlier
    // update.
    controller_->Update();
    GetEffect()->SetMatrix(GetHandle(), controller_->GetMatrix());
}

void EffectMatrixParam::SetMatrix(const x::Matrix4x4& matrix)
{
    // Only a MatrixC takes a matrix from outside; another kind of controller keeps its own. Clones
    // share the controller, so they all see the new matrix.
    if (auto* constant = x::DynamicCast<MatrixC>(controller_.GetPtr()))
        constant->SetMatrix(matrix);
}

x::H<BaseMatrixC> ReadMatrixControllerFile(const std::u16string& fileName)
{
    x::H<BaseMatrixC> controller;
    try {
        LoadControlFile(fileName, controller);
    } catch (const x::Exception& e) {
        ProgramLog(u"^1" + fileName + u": " + e.GetText() + u"\n");
    }
    return controller;
}

EffectParam* EffectMatrixParamFactory::Create(Effect* effect, pf::D3DXHANDLE handle,
                                              const pf::D3DXPARAMETER_DESC& description)
{
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    if (!fx || description.Type != pf::D3DXPT_FLOAT || description.Rows != 4 || description.Columns != 4 ||
        (description.Class != pf::D3DXPC_MATRIX_ROWS && description.Class != pf::D3DXPC_MATRIX_COLUMNS))
        return nullptr;
    std::u16string file;
    bool found = false;
    for (uint32_t i = 0; i < description.Annotations; ++i) {
        const pf::D3DXHANDLE annotation = fx->GetAnnotation(handle, i);
        pf::D3DXPARAMETER_DESC a{};
        if (!annotation || pf::FAILED(fx->GetParameterDesc(annotation, &a)) || !a.Name ||
            std::string(a.Name) != "filename")
            continue;
        file = effect->GetString(annotation);
        found = true;
    }
    // Null passes the parameter on to the factories asked later, so a plain matrix is not claimed
    // here.
    if (!found)
        return nullptr;
    // A file that fails to load still gives a parameter object, with a null controller, so the
    // later factories are not asked about it.
    return new EffectMatrixParam(effect, handle, ReadMatrixControllerFile(x::file::ExtractPath(effect->GetName()) + file));
}

} // namespace zo
