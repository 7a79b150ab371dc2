#pragma once
#include "engine/devices/zoBaseTexture.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"

#include <string>

namespace zo {

// A texture parameter with its texture: one named by the effect, or one a material
// supplies later (until then nothing is set).
class EffectTextureParam : public x::ImplementType<EffectTextureParam, EffectParam> {
public:
    EffectTextureParam();
    EffectTextureParam(Effect* effect, pf::D3DXHANDLE handle, const x::H<BaseTexture>& texture);

    static void DescribeClass(x::StdClass& cls);

    // The texture, or the current frame of its playing animation.
    void Apply() override;
    // Shares the texture.
    EffectParam* Clone() const override { return new EffectTextureParam(*this); }
    void SetTexture(BaseTexture* texture) override { texture_ = texture; }
    std::u16string GetTypeName() const override { return u"texture"; }
    // The base attributes, then "file": ';' and the texture's name from the data root.
    void WriteAttributes(SffWriter& writer) override;
    int32_t GetAttributeCount() const override { return 2; }

    BaseTexture* GetTexture() const { return texture_.GetPtr(); }
    // The texture's resource name; empty without a texture or for one made elsewhere.
    std::u16string GetTextureName() const;
    // Loads the texture of that name (found through the packs; a missing file leaves none).
    void SetTextureName(const std::u16string& name);

private:
    x::H<BaseTexture> texture_;
};

// Makes the parameter of a texture or cube texture: a texture file the "filename"
// annotation names beside the effect (from the data root after a ';'), a dynamic texture
// when "Pipeline" or "Effect" names how to render it, else an empty texture parameter
// for a material to fill. "ignoreCompression" loads the file uncompressed.
class EffectTextureParamFactory : public EffectPartFactory<EffectParam> {
public:
    EffectParam* Create(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description) override;
    EffectParam* Create(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description,
                        const std::u16string& defaultFileName);
};

// The texture of a name from an effect file or a material record, relative to the
// effect's folder or, after a ';', to the data root. Null (logged) for a name that leaves
// the data roots, and for a missing or unreadable file.
x::H<BaseTexture> LoadEffectTexture(Effect* effect, const std::u16string& fileName);

} // namespace zo
