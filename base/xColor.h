/*
 * A plain value type for colour arithmetic, usable in constant expressions. The operators work on
 * all four components, alpha included, and do not clamp, so sums may leave 0 to 1.
 */
#pragma once
#include <type_traits>

namespace x {

// A colour of four components, each 0 to 1 for ordinary colours; alpha last.
template <class T>
struct Color4_ {
    T r = 0, g = 0, b = 0, a = 0;

    constexpr Color4_() = default;
    constexpr Color4_(T r_, T g_, T b_, T a_) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr Color4_& operator+=(const Color4_& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    constexpr Color4_& operator-=(const Color4_& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
    constexpr Color4_& operator*=(T s) { r *= s; g *= s; b *= s; a *= s; return *this; }
    constexpr bool operator==(const Color4_&) const = default;
};

// The left operand is taken by value, so += changes a copy.
template <class T> constexpr Color4_<T> operator+(Color4_<T> a, const Color4_<T>& b) { return a += b; }
template <class T> constexpr Color4_<T> operator-(Color4_<T> a, const Color4_<T>& b) { return a -= b; }
// type_identity_t leaves T to the colour alone, so a Color4_<float> can be multiplied by 2 or 0.5.
template <class T> constexpr Color4_<T> operator*(Color4_<T> c, std::type_identity_t<T> s) { return c *= s; }
template <class T> constexpr Color4_<T> operator*(std::type_identity_t<T> s, Color4_<T> c) { return c *= s; }

} // namespace x
