#pragma once
#include <cmath>
#include <cstdint>

namespace x {

// Scalar helpers of the math types. Angles are radians.

constexpr float kPi = 3.14159265358979323846f;
constexpr float kRadiansPerDegree = kPi / 180;
constexpr float kDegreesPerRadian = 57.29578f;   // 180 / pi to the nearest float; 180 / kPi is a step off

// Squared lengths and divisors at or below this vanish. It is the square of a millionth:
// a vector that short scaled to unit length would point wherever its components' rounding
// points, and a quotient by such a divisor lies beyond any coordinate of a scene.
constexpr float kVanishing = 1e-12f;

// The threshold under which the math code treats a value as nothing.
// Below this a length, a distance or a denominator counts as zero: well above the float
// noise of sums over scene-sized values, well below any size the scenes use.
constexpr float kNearZero = 0.0001f;
inline bool IsZero(float value) { return std::fabs(value) < kNearZero; }

// acos with its argument held to [-1, 1]: a cosine that rounding has pushed a hair past
// 1 is still an angle, not a NaN.
inline float SafeAcos(float c) { return std::acos(c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c); }

// The angle of a sine and cosine pair: acos(c), negated when s < 0 (-pi to pi). Answers
// whether the pair is one, |s^2 + c^2 - 1| < 0.001.
bool AngleFromSinCos(float& angle, float s, float c);
// The same in 0 to 2 pi: 2 pi - acos(c) when s < 0.
bool AngleFromSinCosPositive(float& angle, float s, float c);

// The angle of the direction (x, y) in 0 to 2 pi; 0 when it has no direction.
float GetAngle2D(float x, float y);

// The index of the lowest set bit; 0 when no bit is set.
int32_t LowestBitIndex(uint32_t bits);

} // namespace x
