#pragma once
#include <cstdint>

namespace g {

// The numbers of the ball simulation. Every client must reach the same bits, so the
// simulation computes only with these integers. Sums and differences wrap in two's
// complement, exactly as the machine words of every client do; there is deliberately no
// product operator: a product of two 16.16 numbers is FixedMul, which rounds with the
// shared generator.
struct Fixed {
    int32_t raw = 0;

    constexpr Fixed() = default;
    constexpr Fixed(int32_t value) : raw(value) {}

    friend constexpr Fixed operator+(Fixed a, Fixed b) { return Wrap(uint32_t(a.raw) + uint32_t(b.raw)); }
    friend constexpr Fixed operator-(Fixed a, Fixed b) { return Wrap(uint32_t(a.raw) - uint32_t(b.raw)); }
    friend constexpr Fixed operator-(Fixed a) { return Wrap(0u - uint32_t(a.raw)); }
    // Scaling by a small integer (4·R², 2·R), wrapping like the sums.
    friend constexpr Fixed operator*(Fixed a, int32_t k) { return Wrap(uint32_t(a.raw) * uint32_t(k)); }
    friend constexpr Fixed operator>>(Fixed a, int n) { return Fixed(a.raw >> n); }
    Fixed& operator+=(Fixed b) { return *this = *this + b; }
    Fixed& operator-=(Fixed b) { return *this = *this - b; }

    friend constexpr bool operator==(Fixed a, Fixed b) { return a.raw == b.raw; }
    friend constexpr bool operator!=(Fixed a, Fixed b) { return a.raw != b.raw; }
    friend constexpr bool operator<(Fixed a, Fixed b) { return a.raw < b.raw; }
    friend constexpr bool operator<=(Fixed a, Fixed b) { return a.raw <= b.raw; }
    friend constexpr bool operator>(Fixed a, Fixed b) { return a.raw > b.raw; }
    friend constexpr bool operator>=(Fixed a, Fixed b) { return a.raw >= b.raw; }

    static constexpr Fixed Wrap(uint32_t bits) { return Fixed(static_cast<int32_t>(bits)); }
};

// 32.32 intermediate values; wrapping like Fixed.
struct WideFixed {
    int64_t raw = 0;

    constexpr WideFixed() = default;
    constexpr WideFixed(int64_t value) : raw(value) {}

    friend constexpr WideFixed operator+(WideFixed a, WideFixed b) { return Wrap(uint64_t(a.raw) + uint64_t(b.raw)); }
    friend constexpr WideFixed operator-(WideFixed a, WideFixed b) { return Wrap(uint64_t(a.raw) - uint64_t(b.raw)); }
    friend constexpr WideFixed operator-(WideFixed a) { return Wrap(0u - uint64_t(a.raw)); }
    friend constexpr WideFixed operator>>(WideFixed a, int n) { return WideFixed(a.raw >> n); }
    friend constexpr WideFixed operator<<(WideFixed a, int n) { return Wrap(uint64_t(a.raw) << n); }

    friend constexpr bool operator==(WideFixed a, WideFixed b) { return a.raw == b.raw; }
    friend constexpr bool operator!=(WideFixed a, WideFixed b) { return a.raw != b.raw; }
    friend constexpr bool operator<(WideFixed a, WideFixed b) { return a.raw < b.raw; }
    friend constexpr bool operator<=(WideFixed a, WideFixed b) { return a.raw <= b.raw; }
    friend constexpr bool operator>(WideFixed a, WideFixed b) { return a.raw > b.raw; }
    friend constexpr bool operator>=(WideFixed a, WideFixed b) { return a.raw >= b.raw; }

    static constexpr WideFixed Wrap(uint64_t bits) { return WideFixed(static_cast<int64_t>(bits)); }
};

// x, y, z; y is the vertical axis, the cloth is the x-z plane.
struct FixedVector {
    Fixed x, y, z;

    friend constexpr FixedVector operator+(const FixedVector& a, const FixedVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr FixedVector operator-(const FixedVector& a, const FixedVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr FixedVector operator-(const FixedVector& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr bool operator==(const FixedVector& a, const FixedVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend constexpr bool operator!=(const FixedVector& a, const FixedVector& b) { return !(a == b); }
};

// Three rows; the rows of a ball's orientation are its axes.
struct FixedMatrix {
    FixedVector row[3] = {{65536, 0, 0}, {0, 65536, 0}, {0, 0, 65536}};

    friend constexpr bool operator==(const FixedMatrix& a, const FixedMatrix& b)
    {
        return a.row[0] == b.row[0] && a.row[1] == b.row[1] && a.row[2] == b.row[2];
    }
};

constexpr Fixed kFixedOne = 65536;
constexpr Fixed kFixedTwoPi = 411775;
constexpr Fixed kFixedPi = 205887;
constexpr Fixed kFixedHalfPi = 102943;

inline constexpr Fixed FixedAbs(Fixed v) { return v.raw < 0 ? -v : v; }   // wraps like the sums

// A 16.16 number as the 32.32 number of the same value, and back (low 32 bits kept).
constexpr WideFixed Lift(Fixed v) { return WideFixed(int64_t(v.raw) * 65536); }
constexpr Fixed Narrow(WideFixed w) { return Fixed::Wrap(static_cast<uint32_t>(static_cast<uint64_t>(w.raw >> 16))); }

// The state of the rounding generator: one word for the process. The solver loads its
// saved copy before its ticks and stores it back after them.
extern uint32_t FixedRoundingState;

// One draw: 0 ... 32767.
inline int32_t FixedDraw()
{
    FixedRoundingState = FixedRoundingState * 214013u + 2531011u;
    return static_cast<int32_t>((FixedRoundingState >> 16) & 0x7FFF);
}

// The product rounds up with a probability close to the discarded fraction. It draws
// once whatever the operands: skipping a draw for an exact product would put this
// client out of step with every other one.
inline Fixed FixedMul(Fixed a, Fixed b)
{
    const int64_t p = int64_t(a.raw) * int64_t(b.raw);
    const uint32_t q = static_cast<uint32_t>(static_cast<uint64_t>(p >> 16));
    const int32_t t = static_cast<int32_t>((static_cast<uint32_t>(p) >> 1) & 0x7FFF);
    return Fixed::Wrap(FixedDraw() < t ? q + 1 : q);
}

// Truncates toward zero; a zero divisor gives 0 (valid play never divides by zero, so
// only a malformed constant or position from a peer can get here).
Fixed FixedDiv(Fixed a, Fixed b);
Fixed FixedSqrt(Fixed a);
Fixed FixedSin(Fixed angle);   // 16.16 radians; the cosine is FixedSin(angle + kFixedHalfPi)

Fixed FixedDot(const FixedVector& u, const FixedVector& v);
// out must be neither a nor b: each component is stored before the next one is made.
void FixedCross(FixedVector& out, const FixedVector& a, const FixedVector& b);
// out may be a or b: the entries are stored after the last product.
void FixedMatrixMul(FixedMatrix& out, const FixedMatrix& a, const FixedMatrix& b);
Fixed FixedLength(const FixedVector& v);          // exact, no draw
Fixed FixedLengthRounded(const FixedVector& v);   // three draws
void FixedScaleToLength(FixedVector& v, Fixed length);
void FixedAxisAngleMatrix(FixedMatrix& out, const FixedVector& axis, Fixed angle);
void FixedOrthonormalize(FixedMatrix& m);         // keeps the direction of row 1

WideFixed WideMul(WideFixed a, WideFixed b);
WideFixed WideDiv(WideFixed a, WideFixed b);      // a zero divisor gives 0, as FixedDiv
WideFixed WideSqrt(WideFixed a);

// The tables of the square root (769 rows) and of the sine (181 rows, half degrees).
extern const int32_t kFixedSqrtTable[769];
extern const int32_t kFixedSinTable[181];

// Float edges. Settings and positions come in by truncation toward zero of value·65536
// (a value beyond the 32-bit range saturates and a NaN gives 0, so a wild float from a
// file or a peer never reaches an undefined conversion); values go out as raw·2^-16.
Fixed FloatToFixed(float value);
int32_t FloatToInt(float value);   // the same truncation without the scale
inline float FixedToFloat(Fixed v) { return static_cast<float>(v.raw) * (1.0f / 65536.0f); }
inline void FixedToFloats(const FixedVector& v, float out[3])
{
    out[0] = FixedToFloat(v.x);
    out[1] = FixedToFloat(v.y);
    out[2] = FixedToFloat(v.z);
}
inline FixedVector FloatsToFixed(const float v[3]) { return {FloatToFixed(v[0]), FloatToFixed(v[1]), FloatToFixed(v[2])}; }

} // namespace g
