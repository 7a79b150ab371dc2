/*
 * Defines the effect parameters that carry a plain value (bool, int, float, four-component vector
 * or colour) and the animated forms of all but bool. One template serves all the types, with if
 * constexpr choosing the setter, the effect call and the record format at compile time. The
 * animated template inherits the value and ApplyValue, but takes a new value from its control at
 * each Apply. In both, the type tag, attribute count and written attributes describe one record
 * and must be changed together.
 */
#pragma once
#include "base/xColor.h"
#include "base/xMathStream.h"
#include "engine/anim/zoAnimControl.h"
#include "engine/frame/zoDXException.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectParam.h"
#include "engine/scene/sff/zoSffWriter.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

namespace zo {

namespace detail {

// The type's part of the class name and its record tag.
template <class T> struct ScalarParamNames;
// The general template is only declared, so a parameter of a type without a specialisation here
// does not compile.
template <> struct ScalarParamNames<bool> {
    static constexpr const char16_t* kClass = u"bool";
    static constexpr const char16_t* kTag = u"bool";
};
template <> struct ScalarParamNames<int32_t> {
    static constexpr const char16_t* kClass = u"int";
    static constexpr const char16_t* kTag = u"int";
};
template <> struct ScalarParamNames<float> {
    static constexpr const char16_t* kClass = u"float";
    static constexpr const char16_t* kTag = u"float";
};
// The class name and the tag part ways for the four-component types: EffectScalarParam_Vector4
// writes its records as "float4".
template <> struct ScalarParamNames<x::Vector4_<float>> {
    static constexpr const char16_t* kClass = u"Vector4";
    static constexpr const char16_t* kTag = u"float4";
};
template <> struct ScalarParamNames<x::Color4_<float>> {
    static constexpr const char16_t* kClass = u"Color4";
    static constexpr const char16_t* kTag = u"fcolor";
};

// "(x, y, z, w)", each by "%f".
std::u16string VectorText(const x::Vector4_<float>& v);

} // namespace detail

// A parameter holding one value of its own, set on the effect when applied.
template <class T>
class EffectScalarParam : public x::ImplementType<EffectScalarParam<T>, EffectParam> {
public:
    EffectScalarParam() = default;
    EffectScalarParam(Effect* effect, pf::D3DXHANDLE handle, const T& v = T{})
        : x::ImplementType<EffectScalarParam<T>, EffectParam>(effect, handle), value(v)
    {
    }

    static void DescribeClass(x::StdClass& cls)
    {
        // For float this gives "EffectScalarParam_float", the name by which reflection makes the
        // class.
        cls.Register(std::u16string(u"EffectScalarParam_") + detail::ScalarParamNames<T>::kClass,
                     &x::NewObject<EffectScalarParam>);
        cls.AddPublicProperty(u"value", &EffectScalarParam::value);
    }

    // The copy keeps the binding and scope but has its own value, so clones of one parameter can
    // hold different values.
    EffectParam* Clone() const override { return new EffectScalarParam(*this); }
    std::u16string GetTypeName() const override { return detail::ScalarParamNames<T>::kTag; }
    // The name, written by the base, and the value.
    int32_t GetAttributeCount() const override { return 2; }
    void WriteAttributes(SffWriter& writer) override
    {
        EffectParam::WriteAttributes(writer);
        x::Stream& stream = writer.GetStream();
        stream << u"value";
        // A vector is written as text, such as "(1.000000, 0.500000, 0.000000, 1.000000)"; the
        // other types go to the stream as they are.
        if constexpr (std::is_same_v<T, x::Vector4_<float>>)
            stream << detail::VectorText(value);
        else
            stream << value;
    }

    void SetBool(bool v) override
    {
        // Only the setter of the parameter's own type has a body. There is no conversion: SetInt
        // on a float parameter leaves the value alone.
        if constexpr (std::is_same_v<T, bool>)
            value = v;
    }
    void SetInt(int32_t v) override
    {
        if constexpr (std::is_same_v<T, int32_t>)
            value = v;
    }
    void SetFloat(float v) override
    {
        if constexpr (std::is_same_v<T, float>)
            value = v;
    }
    void SetVector(const x::Vector4_<float>& v) override
    {
        // A colour has no setter of its own and takes x, y, z, w as r, g, b, a; ApplyValue maps
        // them back the same way.
        if constexpr (std::is_same_v<T, x::Vector4_<float>>)
            value = v;
        else if constexpr (std::is_same_v<T, x::Color4_<float>>)
            value = x::Color4_<float>(v.x, v.y, v.z, v.w);
    }

    void Apply() override { ApplyValue(); }

    T value{};

protected:
    void ApplyValue()
    {
        Effect* effect = this->GetEffect();
        // A parameter made by name through reflection is not bound yet, so applying it does
        // nothing.
        if (!effect)
            return;
        const pf::D3DXHANDLE handle = this->GetHandle();
        if constexpr (std::is_same_v<T, bool>)
            effect->SetBool(handle, value);
        else if constexpr (std::is_same_v<T, int32_t>)
            effect->SetInt(handle, value);
        else if constexpr (std::is_same_v<T, float>) {
            pf::ID3DXEffect* fx = effect->GetInterface();
            // The float goes straight to the D3DX interface as an array of one. Without an
            // interface the failure is recorded as D3DERR_INVALIDCALL and no call is made.
            SetLastDXResult(fx ? fx->SetFloatArray(handle, &value, 1) : pf::D3DERR_INVALIDCALL);
        } else if constexpr (std::is_same_v<T, x::Vector4_<float>>)
            effect->SetVector(handle, value);
        else
            effect->SetVector(handle, x::Vector4_<float>(value.r, value.g, value.b, value.a));
    }
};

namespace detail {
template <class T> struct AnimValueOf { using Type = T; };
// An integer is animated through a float control, and Apply rounds the result back to int32_t.
template <> struct AnimValueOf<int32_t> { using Type = float; };
} // namespace detail

// A scalar parameter whose value follows an animation control. Its records carry a flag
// byte before the control, as the material reader expects, and four-component ones are
// tagged "fcolor", the only four-component tag that reader takes an animation for.
template <class T>
class AnimatedEffectScalarParam : public x::ImplementType<AnimatedEffectScalarParam<T>, EffectScalarParam<T>> {
    using Base = x::ImplementType<AnimatedEffectScalarParam<T>, EffectScalarParam<T>>;

public:
    using Control = AnimControl<typename detail::AnimValueOf<T>::Type>;

    AnimatedEffectScalarParam() { anim.SetOffset({}); }
    AnimatedEffectScalarParam(Effect* effect, pf::D3DXHANDLE handle) : Base(effect, handle) { anim.SetOffset({}); }

    // Reflected beside the scalar classes, not below them.
    static void CreateStaticClass(x::StdClass& cls)
    {
        // Reflection gets EffectParam as the base although the C++ base is EffectScalarParam<T>,
        // so DescribeClass adds only anim to what EffectParam describes.
        cls.AddBase(EffectParam::GetStaticClass());
        DescribeClass(cls);
    }
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(std::u16string(u"AnimatedEffectScalarParam_") + detail::ScalarParamNames<T>::kClass,
                     &x::NewObject<AnimatedEffectScalarParam>);
        cls.AddChildObject(u"anim", &AnimatedEffectScalarParam::anim);
    }

    EffectParam* Clone() const override { return new AnimatedEffectScalarParam(*this); }
    std::u16string GetTypeName() const override
    {
        // Only the vector needs its tag replaced, since the colour's is "fcolor" already.
        if constexpr (std::is_same_v<T, x::Vector4_<float>>)
            return u"fcolor";
        else
            return detail::ScalarParamNames<T>::kTag;
    }
    // The name, the value and the control.
    int32_t GetAttributeCount() const override { return 3; }
    void WriteAttributes(SffWriter& writer) override
    {
        // This calls EffectParam's version and not the scalar one, which would write the value
        // too, and a vector's as text.
        EffectParam::WriteAttributes(writer);
        x::Stream& stream = writer.GetStream();
        stream << u"value";
        // The "fcolor" value is four floats whatever the kind.
        if constexpr (std::is_same_v<T, x::Vector4_<float>>)
            stream << this->value.x << this->value.y << this->value.z << this->value.w;
        else
            stream << this->value;
        // The flag and the control data make up the third attribute, so nothing may be written
        // between them.
        stream << u"anim" << uint8_t(1);
        anim.Write(stream);
    }

    // The control's value replaces the stored one each time, so a value set from outside lasts
    // only until the next Apply.
    void Apply() override
    {
        // Rounding takes 2.6 to 3, where the cast alone would cut it to 2. In the default rounding
        // mode a half goes to the even number, so 2.5 gives 2.
        if constexpr (std::is_same_v<T, int32_t>)
            this->value = static_cast<int32_t>(std::nearbyint(anim.GetValue()));
        else
            this->value = anim.GetValue();
        this->ApplyValue();
    }

    Control anim;
};

} // namespace zo
