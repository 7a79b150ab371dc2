#pragma once

namespace x {

// A closed range of values, minimum then maximum.
template <class T>
struct Interval_ {
    T min = 0, max = 0;

    constexpr Interval_() = default;
    constexpr Interval_(T min_, T max_) : min(min_), max(max_) {}
    constexpr bool operator==(const Interval_&) const = default;

    // Brings the value into the range; answers whether it had to be moved.
    constexpr bool Clamp(T& value) const
    {
        if (value < min) {
            value = min;
            return true;
        }
        if (value > max) {
            value = max;
            return true;
        }
        return false;
    }
    // Narrows the range to its overlap with (lo, hi); answers whether either end moved.
    constexpr bool Intersect(T lo, T hi)
    {
        bool moved = false;
        if (lo > min) {
            min = lo;
            moved = true;
        }
        if (hi < max) {
            max = hi;
            moved = true;
        }
        return moved;
    }
    // Swaps the ends when they are the wrong way round.
    constexpr void Order()
    {
        if (min > max) {
            const T t = min;
            min = max;
            max = t;
        }
    }
};

} // namespace x
