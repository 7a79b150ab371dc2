/*
 * Implements the base of the effect parameter objects: tying one to an effect and a handle,
 * looking it up by name, choosing its scope and writing its record. Bind sets the effect and
 * handle that the name and semantic queries and the derived classes' Apply depend on. Write goes
 * through virtual methods, so a derived class changes its record by overriding those and can leave
 * Write alone.
 */
#include "engine/render/zoEffectParam.h"

#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectScalarParam.h"
#include "engine/scene/sff/zoSffWriter.h"

#include <cstdio>

namespace zo {

EffectParam::EffectParam(Effect* effect, pf::D3DXHANDLE handle)
{
    // During construction this runs EffectParam's own Bind, even if a derived class overrides it.
    Bind(effect, handle);
}

void EffectParam::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectParam", &x::NewObject<EffectParam>);
    cls.AddProtectedProperty(u"name", &EffectParam::GetName, &EffectParam::SetNameProperty);
}

void EffectParam::Bind(Effect* effect, pf::D3DXHANDLE handle)
{
    effect_ = effect;
    handle_ = handle;
    // The default is restored first, so binding again to a handle without the annotation does not
    // keep the earlier answer.
    shared_ = true;
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    if (!fx || !handle)
        return;
    if (pf::D3DXHANDLE annotation = fx->GetAnnotationByName(handle, "Shared")) {
        pf::D3DXPARAMETER_DESC description{};
        // A "Shared" annotation of another type is passed over and the parameter stays shared.
        if (pf::SUCCEEDED(fx->GetParameterDesc(annotation, &description)) && description.Type == pf::D3DXPT_BOOL)
            shared_ = effect->GetBool(annotation);
    }
}

bool EffectParam::SetScopeByName(const std::u16string& name)
{
    static const struct {
        const char16_t* name;
        EffectParamScope scope;
    } kScopes[] = {
        {u"Effect", EffectParamScope::Effect},
        {u"Material", EffectParamScope::Material},
        {u"Instance", EffectParamScope::Instance},
    };
    for (const auto& entry : kScopes)
        if (name == entry.name) {
            SetScope(entry.scope);
            return true;
        }
    return false;
}

std::u16string EffectParam::GetName() const
{
    if (!effect_)
        return {};
    return x::ToWide(effect_->GetParameterDesc(handle_).Name);
}

void EffectParam::SetName(const std::u16string& name)
{
    if (!effect_) {
        ProgramLog(u"^1EffectParam: Failed to set name (effect = NULL)\n");
        return;
    }
    pf::ID3DXEffect* fx = effect_->GetInterface();
    // Only the handle changes; the effect, scope and shared flag stay. An unknown name leaves the
    // handle null, so the old binding is lost.
    handle_ = fx ? fx->GetParameterByName(nullptr, x::ToNarrow(name).c_str()) : nullptr;
    if (!handle_)
        ProgramLog(u"^1'" + name + u"' : Unknown parameter\n");
}

std::u16string EffectParam::GetSemantic() const
{
    if (!effect_)
        return {};
    return x::ToWide(effect_->GetParameterDesc(handle_).Semantic);
}

void EffectParam::Write(SffWriter& writer)
{
    x::Stream& stream = writer.GetStream();
    stream << GetTypeName();
    // The count must match what WriteAttributes writes: 1 here for the name, 2 for a scalar with
    // its value, 3 for an animated one.
    stream << GetAttributeCount();
    WriteAttributes(writer);
}

void EffectParam::WriteAttributes(SffWriter& writer)
{
    writer.GetStream() << u"name" << GetName();
}

std::u16string detail::VectorText(const x::Vector4_<float>& v)
{
    // The longest finite float takes 47 characters by "%f": a sign, 39 digits, a point and 6
    // decimals. Four of them, 8 characters of punctuation and the terminator make 197, which fits.
    char text[200];
    std::snprintf(text, sizeof text, "(%f, %f, %f, %f)", double(v.x), double(v.y), double(v.z), double(v.w));
    return x::ToWide(text);
}

// The classes a scene file or the tools may make by name.
template class EffectScalarParam<bool>;
template class EffectScalarParam<int32_t>;
template class EffectScalarParam<float>;
template class EffectScalarParam<x::Vector4_<float>>;
template class EffectScalarParam<x::Color4_<float>>;
// There is no animated bool: the animated classes start at int32_t.
template class AnimatedEffectScalarParam<int32_t>;
template class AnimatedEffectScalarParam<float>;
template class AnimatedEffectScalarParam<x::Vector4_<float>>;
template class AnimatedEffectScalarParam<x::Color4_<float>>;

} // namespace zo
