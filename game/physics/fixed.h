#pragma once
#include "base/xRandStep.h"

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

// The state of the rounding generator: one 32-bit word for the process. The solver loads
// its saved copy before its ticks and stores it back after them. The word is kept in 64
// bits: no 32-bit number of the simulation can then alias it, so a run of products keeps
// it in a register instead of a round trip through memory for every draw.
struct FixedRoundingWord {
    uint64_t word = 0;   // the high half is always zero

    FixedRoundingWord& operator=(uint32_t state)
    {
        word = state;
        return *this;
    }
    operator uint32_t() const { return static_cast<uint32_t>(word); }
};
extern FixedRoundingWord FixedRoundingState;

// One draw: 0 ... 32767.
inline int32_t FixedDraw()
{
    const uint32_t state = x::RandStep(static_cast<uint32_t>(FixedRoundingState.word));
    FixedRoundingState.word = state;
    return x::RandBits(state);
}

namespace detail {

// The generator n steps at once: the state after n draws is a[n]·s + c[n] (mod 2^32).
struct RoundingJumps {
    uint32_t a[33] = {}, c[33] = {};
    constexpr RoundingJumps()
    {
        a[0] = 1;
        for (int n = 1; n <= 32; ++n) {
            a[n] = a[n - 1] * x::kRandMultiplier;
            c[n] = x::RandStep(c[n - 1]);
        }
    }
};
inline constexpr RoundingJumps kRoundingJumps{};

} // namespace detail

// The next n draws at once (1 to 32), the same values in the same order as n calls of
// FixedDraw. Each is made from the current state by a jump of its own, so that an
// operation of many products does not wait for one draw after the other.
inline void FixedDraws(int32_t* out, int n)
{
    const uint32_t s = static_cast<uint32_t>(FixedRoundingState.word);
    // Unrolled at every optimisation level, so that each jump is a constant.
#pragma GCC unroll 32
    for (int k = 0; k < n; ++k)
        out[k] = x::RandBits(detail::kRoundingJumps.a[k + 1] * s + detail::kRoundingJumps.c[k + 1]);
    FixedRoundingState.word = detail::kRoundingJumps.a[n] * s + detail::kRoundingJumps.c[n];
}

// The same for a count fixed at compile time.
template <int N>
inline void FixedDraws(int32_t (&out)[N])
{
    static_assert(N >= 1 && N <= 32, "a batch of 1 to 32 draws");
    FixedDraws(out, N);
}

// The product with its draw r already taken (see FixedMul). It rounds up when r is
// below bits 1 to 15 of the full product, that is when the product's low 16 bits reach
// 2r + 2; adding 0xFFFE − 2r carries into bit 16 exactly then. One sum and no branch:
// a branch on a random draw would be mispredicted every other time.
inline Fixed FixedMulDrawn(Fixed a, Fixed b, int32_t r)
{
    const int64_t p = int64_t(a.raw) * int64_t(b.raw);
    return Fixed::Wrap(static_cast<uint32_t>(static_cast<uint64_t>((p + (0xFFFE - 2 * int64_t(r))) >> 16)));
}

// The product rounds up with a probability close to the discarded fraction. It draws
// once whatever the operands: skipping a draw for an exact product would put this
// client out of step with every other one.
inline Fixed FixedMul(Fixed a, Fixed b) { return FixedMulDrawn(a, b, FixedDraw()); }

// Truncates toward zero; a zero divisor gives 0 (valid play never divides by zero, so
// only a malformed constant or position from a peer can get here).
inline Fixed FixedDiv(Fixed a, Fixed b);
Fixed FixedSqrt(Fixed a);
Fixed FixedSin(Fixed angle);   // 16.16 radians; the cosine is FixedSin(angle + kFixedHalfPi)

Fixed FixedDot(const FixedVector& u, const FixedVector& v);
// out must be neither a nor b: each component is stored before the next one is made.
void FixedCross(FixedVector& out, const FixedVector& a, const FixedVector& b);
// The same with their draws taken already (3 and 6, in the order of the products).
inline Fixed FixedDotDrawn(const FixedVector& u, const FixedVector& v, const int32_t* r)
{
    return FixedMulDrawn(u.x, v.x, r[0]) + FixedMulDrawn(u.y, v.y, r[1]) + FixedMulDrawn(u.z, v.z, r[2]);
}
inline void FixedCrossDrawn(FixedVector& out, const FixedVector& a, const FixedVector& b, const int32_t* r)
{
    out.x = FixedMulDrawn(a.y, b.z, r[0]) - FixedMulDrawn(a.z, b.y, r[1]);
    out.y = FixedMulDrawn(a.z, b.x, r[2]) - FixedMulDrawn(a.x, b.z, r[3]);
    out.z = FixedMulDrawn(a.x, b.y, r[4]) - FixedMulDrawn(a.y, b.x, r[5]);
}
// out may be a or b: the entries are stored after the last product.
void FixedMatrixMul(FixedMatrix& out, const FixedMatrix& a, const FixedMatrix& b);
inline Fixed FixedLength(const FixedVector& v);   // exact, no draw
Fixed FixedLengthRounded(const FixedVector& v);   // three draws
void FixedScaleToLength(FixedVector& v, Fixed length);
void FixedAxisAngleMatrix(FixedMatrix& out, const FixedVector& axis, Fixed angle);
void FixedOrthonormalize(FixedMatrix& m);         // keeps the direction of row 1

inline WideFixed WideMul(WideFixed a, WideFixed b);
WideFixed WideDiv(WideFixed a, WideFixed b);      // a zero divisor gives 0, as FixedDiv
inline WideFixed WideSqrt(WideFixed a);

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

// ---- the operations every tick runs many times, here to be inlined -------------------

namespace detail {

inline uint64_t Magnitude(int64_t v) { return v < 0 ? 0u - uint64_t(v) : uint64_t(v); }
inline int64_t Signed(uint64_t magnitude, bool negative) { return static_cast<int64_t>(negative ? 0u - magnitude : magnitude); }

// p interpolated between two rows of the square-root table; b is a 16.16 value in [1.0, 4.0).
inline int32_t SqrtTableLookup(uint32_t b)
{
    const int32_t f = static_cast<int32_t>(b & 0xFF);
    const int32_t i = static_cast<int32_t>(b >> 8) - 256;
    return (256 - f) * kFixedSqrtTable[i] + f * kFixedSqrtTable[i + 1];
}

} // namespace detail

inline Fixed FixedDiv(Fixed a, Fixed b)
{
    if (b.raw == 0)
        return 0;
    const int64_t q = (int64_t(a.raw) * 65536) / int64_t(b.raw);
    return Fixed::Wrap(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

inline WideFixed WideMul(WideFixed a, WideFixed b)
{
    const bool negative = (a.raw < 0) != (b.raw < 0);
    const uint64_t A = detail::Magnitude(a.raw), B = detail::Magnitude(b.raw);
    const uint64_t ah = A >> 32, al = A & 0xFFFFFFFFu;
    const uint64_t bh = B >> 32, bl = B & 0xFFFFFFFFu;
    const uint64_t magnitude = ((al * bl) >> 32) + ah * bl + al * bh + ((ah * bh) << 32);
    return detail::Signed(magnitude, negative);
}

inline WideFixed WideSqrt(WideFixed value)
{
    const int64_t a = value.raw;
    if (a < 256)
        return 0;
    const int log4 = (63 - __builtin_clzll(static_cast<uint64_t>(a))) / 2;
    const int s = log4 - 16;
    const uint64_t shifted = s > 0 ? uint64_t(a) >> (2 * s) : uint64_t(a) << (-2 * s);
    const int64_t p = detail::SqrtTableLookup(static_cast<uint32_t>(shifted >> 16));
    const int64_t r = s >= 8 ? int64_t(uint64_t(p) << (s - 8)) : p >> (8 - s);
    return WideFixed(r) << 16;
}

inline Fixed FixedLength(const FixedVector& v)
{
    // The squares of the lifted components, WideMul(v·2^16, v·2^16), are the plain
    // squares exactly; their sum wraps in 64 bits.
    const uint64_t sum = uint64_t(int64_t(v.z.raw) * v.z.raw) + uint64_t(int64_t(v.y.raw) * v.y.raw) +
                         uint64_t(int64_t(v.x.raw) * v.x.raw);
    return Narrow(WideSqrt(WideFixed::Wrap(sum)));
}

} // namespace g
