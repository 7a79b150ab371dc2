/*
 * Turns a sine and cosine pair, or a direction in the plane, back into an angle: the clamped arc
 * cosine gives its size, and the sign of the sine picks the half of the circle.
 */
#include "base/xMath.h"

#include <bit>

namespace x {

namespace {

bool IsSinCosPair(float s, float c)
{
    return std::fabs(s * s + c * c - 1.0f) < 0.001f;
}

} // namespace

bool AngleFromSinCos(float& angle, float s, float c)
{
    angle = SafeAcos(c);
    if (s < 0)
        angle = -angle;
    return IsSinCosPair(s, c);
}

bool AngleFromSinCosPositive(float& angle, float s, float c)
{
    angle = SafeAcos(c);
    if (s < 0)
        angle = 2.0f * kPi - angle;
    return IsSinCosPair(s, c);
}

float GetAngle2D(float x, float y)
{
    const float squared = x * x + y * y;
    // A shorter vector stays unscaled, so its squares cannot sum to nearly 1 and the pair test
    // below makes the answer 0.
    if (squared > 0.0001f) {
        const float length = std::sqrt(squared);
        x /= length;
        y /= length;
    }
    float angle = 0;
    return AngleFromSinCosPositive(angle, y, x) ? angle : 0.0f;
}

int32_t LowestBitIndex(uint32_t bits)
{
    return bits == 0 ? 0 : std::countr_zero(bits);
}

} // namespace x
