#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "base/xVector.h"
#include "platform/fx/pfEffect.h"

#include <cstdint>
#include <string>

namespace zo {

class BaseTexture;
class Effect;
class SffWriter;

// Where a parameter's value lives: one for the effect, one for each material, or one for
// each instance of a material.
enum class EffectParamScope : int32_t { Effect = 0, Material = 1, Instance = 2 };

// The engine's object for one effect parameter: it knows its value, or how to compute
// one, and sets it on the effect when applied. The parameter family derives from it.
// The effect is not held: it owns its parameters, and the materials holding copies
// keep it alive.
class EffectParam : public x::ImplementType<EffectParam> {
public:
    EffectParam() = default;
    EffectParam(Effect* effect, pf::D3DXHANDLE handle);
    EffectParam(const EffectParam& other) = default;
    EffectParam& operator=(const EffectParam&) = delete;

    static void DescribeClass(x::StdClass& cls);

    // Shared unless the handle's bool annotation "Shared" says otherwise.
    virtual void Bind(Effect* effect, pf::D3DXHANDLE handle);
    virtual void Apply() {}
    // "Effect", "Material" or "Instance", exactly; false for any other text.
    virtual bool SetScopeByName(const std::u16string& name);
    virtual void SetScope(EffectParamScope scope) { scope_ = scope; }
    virtual EffectParamScope GetScope() const { return scope_; }
    virtual bool IsShared() const { return shared_; }
    virtual void Prepare(x::ManipulatedObject* /*owner*/) {}
    // Same class, binding, scope, shared flag and value.
    EffectParam* Clone() const override { return new EffectParam(*this); }
    // Empty when unbound.
    virtual std::u16string GetName() const;
    // Moves the object to the effect's parameter of that name; logged when there is none.
    virtual void SetName(const std::u16string& name);
    virtual std::u16string GetSemantic() const;
    // The record: type name, attribute count, the attributes.
    virtual void Write(SffWriter& writer);
    virtual void SetBool(bool) {}
    virtual void SetInt(int32_t) {}
    virtual void SetFloat(float) {}
    virtual void SetVector(const x::Vector4_<float>&) {}
    virtual void SetMatrix(const x::Matrix4x4&) {}
    virtual void SetTexture(BaseTexture* /*texture*/) {}
    virtual std::u16string GetTypeName() const { return u"base"; }
    virtual void WriteAttributes(SffWriter& writer);
    virtual int32_t GetAttributeCount() const { return 1; }
    virtual void Rebind(Effect*, pf::D3DXHANDLE) {}

    Effect* GetEffect() const { return effect_; }
    pf::D3DXHANDLE GetHandle() const { return handle_; }

private:
    void SetNameProperty(const std::u16string& name) { SetName(name); }

    Effect* effect_ = nullptr;
    pf::D3DXHANDLE handle_ = nullptr;
    EffectParamScope scope_ = EffectParamScope::Effect;
    bool shared_ = true;
};

} // namespace zo
