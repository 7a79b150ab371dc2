#pragma once
#include "base/xMath.h"

#include <cmath>
#include <type_traits>

namespace x {

// Row vectors of two, three and four components. Points and directions are multiplied
// from the left by matrices (p' = p x M). Division by a number multiplies by its
// reciprocal, as every caller's results were made that way.

template <class T>
struct Vector2_ {
    T x = 0, y = 0;

    constexpr Vector2_() = default;
    constexpr Vector2_(T x_, T y_) : x(x_), y(y_) {}

    constexpr Vector2_& operator+=(const Vector2_& v) { x += v.x; y += v.y; return *this; }
    constexpr Vector2_& operator-=(const Vector2_& v) { x -= v.x; y -= v.y; return *this; }
    constexpr Vector2_& operator*=(T s) { x *= s; y *= s; return *this; }
    constexpr Vector2_& operator/=(T s) { return *this *= T(1) / s; }
    constexpr bool operator==(const Vector2_&) const = default;
};

template <class T>
struct Vector3_ {
    T x = 0, y = 0, z = 0;

    static const Vector3_ Zero;

    constexpr Vector3_() = default;
    constexpr Vector3_(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3_& operator+=(const Vector3_& v) { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr Vector3_& operator-=(const Vector3_& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    constexpr Vector3_& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3_& operator/=(T s) { return *this *= T(1) / s; }
    constexpr bool operator==(const Vector3_&) const = default;

    constexpr T LengthSquared() const { return x * x + y * y + z * z; }
    // 0 for a squared length of kVanishing or less.
    T Length() const
    {
        const T squared = LengthSquared();
        return squared > T(kVanishing) ? std::sqrt(squared) : T(0);
    }
    // Unit length when the squared length is above kVanishing; a shorter vector stays as it is.
    void Normalize()
    {
        const T squared = LengthSquared();
        if (squared > T(kVanishing)) {
            const T length = std::sqrt(squared);
            x /= length;
            y /= length;
            z /= length;
        }
    }
    // No test: a zero vector becomes non-finite.
    void NormalizeUnchecked() { *this *= T(1) / std::sqrt(LengthSquared()); }
    // Every component below 0.0001 in magnitude.
    bool IsNearZero() const { return IsZero(x) && IsZero(y) && IsZero(z); }

    // (sin polar cos azimuth, sin polar sin azimuth, cos polar).
    void SetSpherical(T azimuth, T polar)
    {
        x = std::sin(polar) * std::cos(azimuth);
        y = std::sin(polar) * std::sin(azimuth);
        z = std::cos(polar);
    }
    // (azimuth, polar) of this direction; the azimuth is 0 along the polar axis.
    Vector2_<T> GetSpherical() const;
};

template <class T>
inline constexpr Vector3_<T> Vector3_<T>::Zero{};

template <class T>
struct Vector4_ {
    T x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4_() = default;
    constexpr Vector4_(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4_(const Vector3_<T>& v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    constexpr Vector4_& operator+=(const Vector4_& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    constexpr Vector4_& operator-=(const Vector4_& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    constexpr Vector4_& operator*=(T s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr Vector4_& operator/=(T s) { return *this *= T(1) / s; }
    constexpr bool operator==(const Vector4_&) const = default;
};

// The number a vector is scaled by takes the vector's type: v * 2 scales a float vector.
template <class T>
using Scalar = std::type_identity_t<T>;

// Component-wise arithmetic, the same for every size.
#define X_VECTOR_OPERATORS(V)                                                                        \
    template <class T> constexpr V<T> operator+(V<T> a, const V<T>& b) { return a += b; }           \
    template <class T> constexpr V<T> operator-(V<T> a, const V<T>& b) { return a -= b; }           \
    template <class T> constexpr V<T> operator*(V<T> a, Scalar<T> s) { return a *= s; }            \
    template <class T> constexpr V<T> operator*(Scalar<T> s, V<T> a) { return a *= s; }            \
    template <class T> constexpr V<T> operator/(V<T> a, Scalar<T> s) { return a /= s; }            \
    template <class T> constexpr V<T> operator-(V<T> a) { return a *= T(-1); }                      \
    /* a + (b - a) s, not (1 - s) a + s b: the two differ in the last bit */                        \
    template <class T> constexpr V<T> Lerp(const V<T>& a, const V<T>& b, Scalar<T> s) { return a + (b - a) * s; }
X_VECTOR_OPERATORS(Vector2_)
X_VECTOR_OPERATORS(Vector3_)
X_VECTOR_OPERATORS(Vector4_)
#undef X_VECTOR_OPERATORS

template <class T> constexpr T Dot(const Vector2_<T>& a, const Vector2_<T>& b) { return a.x * b.x + a.y * b.y; }
template <class T> constexpr T Dot(const Vector3_<T>& a, const Vector3_<T>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
template <class T> constexpr T Dot(const Vector4_<T>& a, const Vector4_<T>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

template <class T>
constexpr Vector3_<T> Cross(const Vector3_<T>& a, const Vector3_<T>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class T>
Vector2_<T> Vector3_<T>::GetSpherical() const
{
    Vector3_ d = *this;
    d.Normalize();
    const T polar = SafeAcos(d.z);
    const T s = std::sin(polar);
    const T azimuth = std::fabs(s) < T(0.0001) ? T(0) : GetAngle2D(d.x / s, d.y / s);
    return {azimuth, polar};
}

// (pitch, yaw, 0) that turn +Z into the direction: pitch about X, then yaw about Y.
Vector3_<float> GetPitchYaw(const Vector3_<float>& direction);

// Copies three consecutive vectors (nine floats), as a basis is copied.
void CopyThreeVector3(Vector3_<float>* destination, const Vector3_<float>* source);

} // namespace x
