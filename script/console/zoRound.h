#pragma once
#include <cstdint>
#include <limits>

namespace zo {

// The nearest integer, halves away from zero; values past the 32-bit range stop at its ends.
inline int32_t RoundToInt(double value)
{
    const double rounded = value > 0 ? value + 0.5 : value - 0.5;
    if (!(rounded < 2147483648.0))
        return rounded != rounded ? 0 : std::numeric_limits<int32_t>::max();
    if (!(rounded > -2147483649.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

} // namespace zo
