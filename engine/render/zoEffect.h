#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoCOMInterface.h"
#include "engine/frame/zoResource.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectTechnique.h"
#include "platform/fx/pfEffect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zo {

// One effect file compiled for the device, held as a device resource: the techniques
// this card runs sorted into a table by type and complexity (entry = type number × 3 +
// complexity, see EffectManager), the current technique with its passes, and the
// engine's object for every parameter. Renderers choose a technique, Begin, walk the
// passes with NextPass, draw, and End.
class Effect : public COMInterface<pf::ID3DXEffect>, public Resource {
public:
    Effect();
    ~Effect() override;

    virtual void Begin(bool applyParameters);
    // The load proper: compiles the file, finds the techniques, makes the parameters.
    virtual void LoadFromFile(const std::u16string& name);

    // Under the effects' search folders ("effects\pipeline\", "effects\"; "fx", "fxh").
    void Load(const char16_t* name) override;
    bool IsDeviceResource() override { return true; }
    // Only forwarded to the compiled effect: nothing is read again.
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    // The next pass the technique's script names whose conditions let it run; false at
    // the end.
    bool NextPass();
    // False, beginning nothing, when the pass's conditions fail.
    bool BeginPass(int32_t index);
    void End();
    pf::HResult CommitChanges();
    void ApplyParameters();
    void SetTechnique(EffectTechnique* technique);
    // The entry of the type at complexity 2; null when the table has none there.
    EffectTechnique* GetTechnique(const std::u16string& typeName);

    int32_t GetCurrentPass() const { return currentTechnique_ ? currentTechnique_->currentPass : -1; }
    int32_t GetOrderIndex() const { return orderIndex_; }
    const std::u16string& GetFileName() const { return fileName_; }
    const std::vector<x::H<EffectParam>>& GetParameters() const { return materialParameters_; }
    const std::vector<x::H<EffectParam>>& GetEffectParameters() const { return effectParameters_; }
    const std::vector<x::H<EffectTechnique>>& GetTechniques() const { return techniques_; }
    uint32_t GetTableSize() const { return tableSize_; }
    EffectTechnique* GetCurrentTechnique() const { return currentTechnique_.GetPtr(); }
    int32_t GetCurrentTechniqueIndex() const { return currentTechniqueIndex_; }
    EffectTechnique* GetDefaultTechnique() const { return defaultTechnique_.GetPtr(); }
    bool IsActive() const { return active_; }

    // The typed setters store the call's result and never throw.
    void SetMatrix(pf::D3DXHANDLE handle, const x::Matrix4x4& matrix);
    void SetMatrixTranspose(pf::D3DXHANDLE handle, const x::Matrix4x4& matrix);
    x::Vector4_<float> GetVector(pf::D3DXHANDLE handle);
    void SetVector(pf::D3DXHANDLE handle, const x::Vector4_<float>& vector);
    void SetInt(pf::D3DXHANDLE handle, int32_t value);
    void SetFloat(pf::D3DXHANDLE handle, float value);
    void SetTexture(pf::D3DXHANDLE handle, pf::IDirect3DBaseTexture9* texture);

    // The verifying readers and SetBool throw DXException when the call fails.
    pf::D3DXTECHNIQUE_DESC GetTechniqueDesc(pf::D3DXHANDLE technique);
    pf::D3DXPARAMETER_DESC GetParameterDesc(pf::D3DXHANDLE handle);
    int32_t GetInt(pf::D3DXHANDLE handle);
    bool GetBool(pf::D3DXHANDLE handle);
    void SetBool(pf::D3DXHANDLE handle, bool value);
    float GetFloat(pf::D3DXHANDLE handle);
    std::u16string GetString(pf::D3DXHANDLE handle);

private:
    struct FoundTechnique {
        pf::D3DXHANDLE handle;
        std::optional<uint32_t> entry;
    };

    void Compile(const std::u16string& name);
    bool FindTechniques();
    std::optional<uint32_t> GetTechniqueIndex(pf::D3DXHANDLE technique);
    bool IsTechniqueUsable(pf::D3DXHANDLE technique, int32_t sweep, bool& needsSoftwareVertexProcessing);
    void FillMissingTechniques();
    void CreateParameters();
    void EndCurrentPass();
    bool LogsRenderCalls() const;

    std::vector<x::H<EffectParam>> effectParameters_;
    std::vector<x::H<EffectParam>> materialParameters_;
    int32_t orderIndex_ = -1;
    std::u16string fileName_;
    std::vector<x::H<EffectTechnique>> techniques_;
    uint32_t highestIndex_ = 0;
    uint32_t tableSize_ = 0;
    x::H<EffectTechnique> currentTechnique_;
    int32_t currentTechniqueIndex_ = 0;
    x::H<EffectTechnique> defaultTechnique_;
    bool active_ = false;
};

// Finds the effect loaded under the name, or makes and loads a new one (see
// LoadResource). A failed load leaves the new, unloaded effect in the handle.
void LoadEffect(x::H<Effect>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks);

// A scalar annotation of the type on the effect's object, by name; null when there is none
// of that type.
pf::D3DXHANDLE TypedAnnotation(pf::ID3DXEffect* fx, pf::D3DXHANDLE object, const char* name, pf::D3DXPARAMETER_TYPE type);

} // namespace zo
