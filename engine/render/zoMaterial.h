#pragma once
#include "base/xClassBuilder.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectParam.h"

#include <string>
#include <vector>

namespace zo {

class SffReader;
class SffWriter;

// An effect with the values of its material-scope parameters, and the templates of its
// instance-scope ones that each object taking the material copies.
class Material : public x::ImplementType<Material> {
public:
    using ParamList = std::vector<x::H<EffectParam>>;

    explicit Material(const x::H<Effect>& effect = {});
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override { return new Material(*this); }
    // After an XML load: a material without parameters takes its effect's.
    void OnLoaded() override;

    // Empties both lists and copies the effect's material and instance parameters.
    void SetEffect(const x::H<Effect>& effect);
    Effect* GetEffect() const { return effect_.GetPtr(); }
    // Bound to this material's effect (the handle kept), of Material scope.
    void AddParam(EffectParam* param);
    // Null past the end.
    x::H<EffectParam> GetParam(int32_t index) const;
    int32_t GetParamCount() const { return int32_t(params_.size()); }
    const ParamList& GetInstanceParams() const { return instanceParams_; }
    // A clone of every parameter of the other material whose name this effect has with
    // the same class and type.
    void CopyMatchingParams(const Material& other);
    // Adds a texture parameter for the effect's plain texture parameter of that name;
    // nothing without effect, texture or such a parameter.
    void SetTexture(const std::u16string& name, BaseTexture* texture);

    void Begin();
    bool NextPass();
    int32_t GetPass() const;
    void End();
    // Applies the parameters and commits them to the running pass.
    void Apply();

    // Chunk 602: the whole chunk, or a reference when the material was written already.
    void Save(SffWriter& writer);
    // The owner has read the chunk id and the reserved string; this reads the rest, up to
    // the close id. An attribute it does not know is logged and passed over; a value it
    // cannot read fails the read with its message.
    void Load(SffReader& reader);

private:
    std::u16string GetEffectName() const;
    void SetEffectName(const std::u16string& name);
    void AddParamObject(EffectParam* param) { AddParam(param); }
    void CopyFromEffect(bool instancesToo);

    x::H<Effect> effect_;
    ParamList params_;
    ParamList instanceParams_;
};

} // namespace zo
