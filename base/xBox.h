#pragma once
#include "base/xVector.h"

#include <algorithm>

namespace x {

// An axis-aligned box: the minimum corner, then the maximum corner.
template <class T>
struct Box_ {
    Vector3_<T> min, max;

    constexpr Box_() = default;
    constexpr Box_(const Vector3_<T>& min_, const Vector3_<T>& max_) : min(min_), max(max_) {}
    constexpr bool operator==(const Box_&) const = default;

    // The box spanned by two points, whichever way round they lie.
    static constexpr Box_ FromPoints(const Vector3_<T>& a, const Vector3_<T>& b)
    {
        return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
    }

    // Grows to take the point in.
    constexpr void Include(const Vector3_<T>& p)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    // Grows to take the other box in.
    constexpr void Extend(const Box_& b)
    {
        min = {std::min(min.x, b.min.x), std::min(min.y, b.min.y), std::min(min.z, b.min.z)};
        max = {std::max(max.x, b.max.x), std::max(max.y, b.max.y), std::max(max.z, b.max.z)};
    }
    // Grows towards where v points: a negative component moves the minimum, any other
    // the maximum.
    constexpr void Sweep(const Vector3_<T>& v)
    {
        (v.x < 0 ? min.x : max.x) += v.x;
        (v.y < 0 ? min.y : max.y) += v.y;
        (v.z < 0 ? min.z : max.z) += v.z;
    }
    constexpr Box_& operator+=(const Vector3_<T>& v) { min += v; max += v; return *this; }
    constexpr Box_& operator-=(const Vector3_<T>& v) { min -= v; max -= v; return *this; }
};

// Whether two boxes overlap; boxes that touch do.
template <class T>
constexpr bool Intersects(const Box_<T>& a, const Box_<T>& b)
{
    return !(a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y || b.max.y < a.min.y ||
             a.max.z < b.min.z || b.max.z < a.min.z);
}

} // namespace x
