#pragma once
#include "base/xBox.h"
#include "base/xColor.h"
#include "base/xInterval.h"
#include "base/xMathText.h"
#include "base/xMatrix.h"
#include "base/xMembers.h"
#include "base/xParser.h"
#include "base/xQuaternion.h"
#include "base/xStr.h"
#include "base/xStream.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace x {

// "%lf": six decimals and no exponent, however large the value.
std::u16string DoubleToStr(double value);

// One text form and one binary form per value type, everywhere values appear as text
// (attribute values, console variables, the settings file) or as bytes (binary records).
// The names enter the declaration checksums and the registered names of class
// templates, so they are exact to the character.
template <class T>
struct ValueTraits;

template <>
struct ValueTraits<float> {
    static constexpr int32_t kElementType = ValueType_Float, kValueType = ValueType_Float, kElements = 1;
    static std::u16string Name() { return u"float"; }
    static std::u16string ToText(float value) { return FloatToStr(value); }
    static void Read(Parser& parser, float& value) { value = parser.ReadFloat(); }
    static void Write(Stream& stream, float value) { stream << value; }
    static void Read(Stream& stream, float& value) { stream >> value; }
};

template <>
struct ValueTraits<int32_t> {
    static constexpr int32_t kElementType = ValueType_Int, kValueType = ValueType_Int, kElements = 1;
    static std::u16string Name() { return u"int"; }
    static std::u16string ToText(int32_t value) { return IntToStr(value); }
    static void Read(Parser& parser, int32_t& value) { value = parser.ReadInt(); }
    static void Write(Stream& stream, int32_t value) { stream << value; }
    static void Read(Stream& stream, int32_t& value) { stream >> value; }
};

template <>
struct ValueTraits<uint32_t> {
    static constexpr int32_t kElementType = ValueType_Int, kValueType = ValueType_Int, kElements = 1;
    static std::u16string Name() { return u"unsigned"; }
    static std::u16string ToText(uint32_t value) { return UIntToString(value); }
    static void Read(Parser& parser, uint32_t& value) { value = parser.ReadUInt(); }
    static void Write(Stream& stream, uint32_t value) { stream << value; }
    static void Read(Stream& stream, uint32_t& value) { stream >> value; }
};

template <>
struct ValueTraits<bool> {
    static constexpr int32_t kElementType = ValueType_Bool, kValueType = ValueType_Bool, kElements = 1;
    static std::u16string Name() { return u"bool"; }
    static std::u16string ToText(bool value) { return value ? u"1" : u"0"; }
    static void Read(Parser& parser, bool& value) { value = parser.ReadBool(); }
    static void Write(Stream& stream, bool value) { stream << value; }
    static void Read(Stream& stream, bool& value) { stream >> value; }
};

// A string is its whole text, nothing quoted or escaped.
template <>
struct ValueTraits<std::u16string> {
    static constexpr int32_t kElementType = ValueType_String, kValueType = ValueType_String, kElements = 1;
    static std::u16string Name() { return u"string"; }
    static std::u16string ToText(const std::u16string& value) { return value; }
    static void Write(Stream& stream, const std::u16string& value) { stream.WriteString(value); }
    static void Read(Stream& stream, std::u16string& value) { stream.ReadString(value); }
};

// Compound values (vectors, colours, quaternions, matrices, boxes, intervals) describe
// their layout once; text and bytes follow from it. A layout gives:
//     using Scalar = float;                     (or int32_t)
//     static constexpr int32_t kCount = 3;      the components, in storage order
//     static constexpr int32_t kValueType = ValueType_Vector;
//     static std::u16string Name();
//     static Scalar& At(T& value, int32_t index);
template <class T>
struct CompoundLayout;

template <class T>
concept Compound = requires { CompoundLayout<T>::kCount; };

template <Compound T>
struct ValueTraits<T> {
    using Layout = CompoundLayout<T>;
    using Scalar = typename Layout::Scalar;
    static constexpr int32_t kElementType = ValueTraits<Scalar>::kElementType;
    static constexpr int32_t kValueType = Layout::kValueType;
    static constexpr int32_t kElements = Layout::kCount;

    static std::u16string Name() { return Layout::Name(); }
    // "(" the components joined by ", " ")".
    static std::u16string ToText(const T& value)
    {
        std::u16string text = u"(";
        for (int32_t i = 0; i < kElements; ++i) {
            if (i > 0)
                text += u", ";
            text += ValueTraits<Scalar>::ToText(At(value, i));
        }
        return text + u")";
    }
    // Stores each component as it is read: a text that breaks off keeps what came first.
    static void Read(Parser& parser, T& value)
    {
        if constexpr (std::is_same_v<Scalar, float>) {
            float* components[kElements];
            for (int32_t i = 0; i < kElements; ++i)
                components[i] = &Layout::At(value, i);
            ReadFloatComponents(parser, components, kElements);
        } else {
            parser.Expect(u'(');
            for (int32_t i = 0; i < kElements; ++i) {
                if (i > 0)
                    parser.Expect(u',');
                ValueTraits<Scalar>::Read(parser, Layout::At(value, i));
            }
            parser.Expect(u')');
        }
    }
    static void Write(Stream& stream, const T& value)
    {
        for (int32_t i = 0; i < kElements; ++i)
            ValueTraits<Scalar>::Write(stream, At(value, i));
    }
    static void Read(Stream& stream, T& value)
    {
        for (int32_t i = 0; i < kElements; ++i)
            ValueTraits<Scalar>::Read(stream, Layout::At(value, i));
    }
    static Scalar At(const T& value, int32_t index) { return Layout::At(const_cast<T&>(value), index); }
};

// The layouts of the math types, components in storage order: matrices row by row,
// quaternions x y z w, boxes the minimum then the maximum.
namespace detail {

template <class T, class S, int32_t N, int32_t V>
struct Layout {
    using Scalar = S;
    static constexpr int32_t kCount = N;
    static constexpr int32_t kValueType = V;
};

} // namespace detail

template <>
struct CompoundLayout<Vector2_<float>> : detail::Layout<Vector2_<float>, float, 2, ValueType_Vector> {
    static std::u16string Name() { return u"Vector2"; }
    static float& At(Vector2_<float>& v, int32_t i) { return i == 0 ? v.x : v.y; }
};

template <>
struct CompoundLayout<Vector3_<float>> : detail::Layout<Vector3_<float>, float, 3, ValueType_Vector> {
    static std::u16string Name() { return u"Vector3"; }
    static float& At(Vector3_<float>& v, int32_t i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
};

template <>
struct CompoundLayout<Vector4_<float>> : detail::Layout<Vector4_<float>, float, 4, ValueType_Vector> {
    static std::u16string Name() { return u"Vector4"; }
    static float& At(Vector4_<float>& v, int32_t i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }
};

template <>
struct CompoundLayout<Vector4_<int32_t>> : detail::Layout<Vector4_<int32_t>, int32_t, 4, ValueType_Vector> {
    static std::u16string Name() { return u"Vector4_" + ValueTraits<int32_t>::Name(); }
    static int32_t& At(Vector4_<int32_t>& v, int32_t i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }
};

template <>
struct CompoundLayout<Color4_<float>> : detail::Layout<Color4_<float>, float, 4, ValueType_Color> {
    static std::u16string Name() { return u"Color4"; }
    static float& At(Color4_<float>& c, int32_t i) { return i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a; }
};

template <>
struct CompoundLayout<Quat> : detail::Layout<Quat, float, 4, ValueType_Vector> {
    static std::u16string Name() { return u"Quat"; }
    static float& At(Quat& q, int32_t i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }
};

template <>
struct CompoundLayout<Matrix3x3> : detail::Layout<Matrix3x3, float, 9, ValueType_Vector> {
    static std::u16string Name() { return u"Matrix3x3"; }
    static float& At(Matrix3x3& m, int32_t i) { return m.m[i / 3][i % 3]; }
};

template <>
struct CompoundLayout<Matrix4x4> : detail::Layout<Matrix4x4, float, 16, ValueType_Vector> {
    static std::u16string Name() { return u"Matrix4x4"; }
    static float& At(Matrix4x4& m, int32_t i) { return m.m[i / 4][i % 4]; }
};

template <>
struct CompoundLayout<Box_<float>> : detail::Layout<Box_<float>, float, 6, ValueType_Vector> {
    static std::u16string Name() { return u"Box"; }
    static float& At(Box_<float>& b, int32_t i)
    {
        return CompoundLayout<Vector3_<float>>::At(i < 3 ? b.min : b.max, i % 3);
    }
};

template <>
struct CompoundLayout<Interval_<float>> : detail::Layout<Interval_<float>, float, 2, ValueType_Vector> {
    static std::u16string Name() { return u"Interval"; }
    static float& At(Interval_<float>& v, int32_t i) { return i == 0 ? v.min : v.max; }
};

// The type name of a value type; "void" for none.
template <class T>
std::u16string TypeName()
{
    if constexpr (std::is_void_v<T>)
        return u"void";
    else
        return ValueTraits<std::remove_cvref_t<T>>::Name();
}

template <class T>
std::u16string ToText(const T& value)
{
    return ValueTraits<T>::ToText(value);
}

// Reads the value with a value parser over the text; the parser's error propagates.
// A string takes the whole text.
template <class T>
void FromText(T& value, const std::u16string& text)
{
    if constexpr (std::is_same_v<T, std::u16string>) {
        value = text;
    } else {
        Parser parser(text);
        ValueTraits<T>::Read(parser, value);
    }
}

// The registered name of a class template over a value type: base, "_", type name.
template <class T>
std::u16string TypedName(const std::u16string& base)
{
    return base + u"_" + TypeName<T>();
}

} // namespace x
