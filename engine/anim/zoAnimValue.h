#pragma once
#include "base/xColor.h"
#include "base/xPropertyText.h"
#include "base/xQuaternion.h"
#include "base/xVector.h"

#include <cstdint>
#include <type_traits>

// The arithmetic of the animated value types. Compound values (vectors, colours,
// quaternions) work component by component in single precision, every step rounded, so
// that curves give the same bits as the data were made with; int values are blended in
// floating point and truncated toward zero.
namespace zo::anim {

template <class T>
inline constexpr bool kIsInt = std::is_same_v<T, int32_t>;

template <class T>
constexpr int32_t ComponentCount()
{
    if constexpr (std::is_same_v<T, float> || kIsInt<T>)
        return 1;
    else
        return x::CompoundLayout<T>::kCount;
}

template <class T>
float& Component(T& value, int32_t index)
{
    if constexpr (std::is_same_v<T, float>) {
        (void)index;
        return value;
    } else {
        return x::CompoundLayout<T>::At(value, index);
    }
}

template <class T>
float Component(const T& value, int32_t index)
{
    return Component(const_cast<T&>(value), index);
}

// f applied to the same component of every argument, for each float component.
template <class T, class F, class... A>
T PerComponent(F f, const A&... args)
{
    T out{};
    for (int32_t i = 0; i < ComponentCount<T>(); ++i)
        Component(out, i) = f(Component(args, i)...);
    return out;
}

// "Zero" of a value type: the start of a curve's output before it writes anything. A
// quaternion starts as the identity rotation.
template <class T>
T Zero()
{
    return T{};
}

// (1 - s) a + s b.
template <class T>
T LinearBlend(const T& a, const T& b, float s)
{
    if constexpr (std::is_same_v<T, float>) {
        return static_cast<float>((1.0 - s) * a + static_cast<double>(s) * b);
    } else if constexpr (kIsInt<T>) {
        const long double sum = a * (1.0L - s) + static_cast<long double>(s) * b;
        return static_cast<int32_t>(sum);
    } else {
        return PerComponent<T>([s](float ca, float cb) { return (1.0f - s) * ca + s * cb; }, a, b);
    }
}

// low + f (high - low); an int sine does not oscillate.
template <class T>
T SineValue(const T& low, const T& high, float f)
{
    if constexpr (std::is_same_v<T, float>) {
        return static_cast<float>(low + static_cast<double>(f) * (static_cast<double>(high) - low));
    } else if constexpr (kIsInt<T>) {
        (void)high;
        (void)f;
        return low;
    } else {
        return PerComponent<T>(
            [f](float l, float h) { return static_cast<float>(l + static_cast<double>(f) * (static_cast<double>(h) - l)); },
            low, high);
    }
}

// ((c3 s + c2) s + c1) s + c0, in this nested order.
template <class T>
T Cubic(const T& c0, const T& c1, const T& c2, const T& c3, float s)
{
    if constexpr (kIsInt<T>) {
        const double v = ((static_cast<double>(c3) * s + c2) * s + c1) * s + c0;
        return static_cast<int32_t>(v);
    } else {
        return PerComponent<T>([s](float k0, float k1, float k2, float k3) { return ((k3 * s + k2) * s + k1) * s + k0; },
                               c0, c1, c2, c3);
    }
}

// The power form of the uniform cubic B-spline segment over four control points.
template <class T>
void BSplineCoefficients(const T& p0, const T& p1, const T& p2, const T& p3, T& c0, T& c1, T& c2, T& c3)
{
    if constexpr (kIsInt<T>) {
        c3 = (3 * p1 + p3 - 3 * p2 - p0) / 6;
        c2 = (p2 + p0 - 2 * p1) / 2;
        c1 = (p2 - p0) / 2;
        c0 = (p2 + 4 * p1 + p0) / 6;
    } else {
        constexpr float kSixth = 0.16666667f;
        c3 = PerComponent<T>([](float a, float b, float c, float d) { return ((b - c) * 3.0f - a + d) * kSixth; }, p0, p1,
                             p2, p3);
        c2 = PerComponent<T>([](float a, float b, float c) { return (a - 2.0f * b + c) * 0.5f; }, p0, p1, p2);
        c1 = PerComponent<T>([](float a, float c) { return (c - a) * 0.5f; }, p0, p2);
        c0 = PerComponent<T>([](float a, float b, float c) { return (4.0f * b + c + a) * kSixth; }, p0, p1, p2);
    }
}

// The power form of the cubic Bezier segment from p0 to p3 with inner points p1, p2.
template <class T>
void BezierCoefficients(const T& p0, const T& p1, const T& p2, const T& p3, T& c0, T& c1, T& c2, T& c3)
{
    if constexpr (kIsInt<T>) {
        c0 = p0;
        c1 = 3 * p1 - 3 * p0;
        c2 = 3 * p0 - 6 * p1 + 3 * p2;
        c3 = 3 * p1 - p0 - 3 * p2 + p3;
    } else {
        c0 = p0;
        c1 = PerComponent<T>([](float a, float b) { return 3.0f * b - 3.0f * a; }, p0, p1);
        c2 = PerComponent<T>([](float a, float b, float c) { return 3.0f * a - 6.0f * b + 3.0f * c; }, p0, p1, p2);
        c3 = PerComponent<T>([](float a, float b, float c, float d) { return 3.0f * b - a - 3.0f * c + d; }, p0, p1, p2,
                             p3);
    }
}

// A control's value and its base: summed, except that a rotation ignores its base.
template <class T>
void AddOffset(T& value, const T& offset)
{
    if constexpr (std::is_same_v<T, x::Quat>) {
        (void)value;
        (void)offset;
    } else {
        value += offset;
    }
}

} // namespace zo::anim
