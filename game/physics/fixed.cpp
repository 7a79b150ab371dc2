/*
 * Does the simulation's arithmetic on integers: 16.16 numbers, 32.32 intermediates, and vectors
 * and matrices built on them. Roots and sines come from integer tables by interpolation, and
 * floats enter only through the conversions at the end. FixedMul takes a draw from one shared
 * generator, so the functions built on it change state that later products depend on. Their number
 * and order of products are therefore part of the result: merging two equal products or reordering
 * them changes later bits. Divisions, roots, sines and the wide operations take no draw.
 */
#include "game/physics/fixed.h"

namespace g {

uint32_t FixedRoundingState = 0;

// round(4096·sqrt(256 + i)): the square root of the 16.16 values 1.0 ... 4.0 in steps of 1/256.
const int32_t kFixedSqrtTable[769] = {
    65536, 65664, 65792, 65919, 66046, 66173, 66300, 66426, 66552, 66678,
    66804, 66929, 67054, 67179, 67304, 67429, 67553, 67677, 67801, 67924,
    68048, 68171, 68294, 68417, 68539, 68661, 68784, 68905, 69027, 69148,
    69270, 69391, 69511, 69632, 69752, 69873, 69992, 70112, 70232, 70351,
    70470, 70589, 70708, 70826, 70945, 71063, 71181, 71299, 71416, 71534,
    71651, 71768, 71885, 72001, 72118, 72234, 72350, 72466, 72581, 72697,
    72812, 72927, 73042, 73157, 73271, 73386, 73500, 73614, 73728, 73842,
    73955, 74069, 74182, 74295, 74408, 74520, 74633, 74745, 74857, 74969,
    75081, 75193, 75304, 75415, 75527, 75637, 75748, 75859, 75969, 76080,
    76190, 76300, 76410, 76520, 76629, 76739, 76848, 76957, 77066, 77175,
    77283, 77392, 77500, 77608, 77716, 77824, 77932, 78039, 78147, 78254,
    78361, 78468, 78575, 78682, 78788, 78895, 79001, 79107, 79213, 79319,
    79424, 79530, 79635, 79741, 79846, 79951, 80056, 80160, 80265, 80369,
    80474, 80578, 80682, 80786, 80890, 80993, 81097, 81200, 81303, 81406,
    81509, 81612, 81715, 81818, 81920, 82022, 82125, 82227, 82329, 82430,
    82532, 82634, 82735, 82836, 82938, 83039, 83140, 83241, 83341, 83442,
    83542, 83643, 83743, 83843, 83943, 84043, 84143, 84242, 84342, 84441,
    84540, 84640, 84739, 84838, 84936, 85035, 85134, 85232, 85331, 85429,
    85527, 85625, 85723, 85821, 85918, 86016, 86113, 86211, 86308, 86405,
    86502, 86599, 86696, 86793, 86889, 86986, 87082, 87178, 87275, 87371,
    87467, 87562, 87658, 87754, 87849, 87945, 88040, 88135, 88231, 88326,
    88420, 88515, 88610, 88705, 88799, 88894, 88988, 89082, 89176, 89270,
    89364, 89458, 89552, 89645, 89739, 89832, 89926, 90019, 90112, 90205,
    90298, 90391, 90484, 90576, 90669, 90761, 90854, 90946, 91038, 91130,
    91222, 91314, 91406, 91498, 91589, 91681, 91772, 91864, 91955, 92046,
    92137, 92228, 92319, 92410, 92501, 92591, 92682, 92772, 92863, 92953,
    93043, 93133, 93223, 93313, 93403, 93493, 93583, 93672, 93762, 93851,
    93940, 94030, 94119, 94208, 94297, 94386, 94475, 94564, 94652, 94741,
    94829, 94918, 95006, 95094, 95182, 95271, 95359, 95446, 95534, 95622,
    95710, 95797, 95885, 95972, 96060, 96147, 96234, 96321, 96408, 96495,
    96582, 96669, 96756, 96842, 96929, 97016, 97102, 97188, 97275, 97361,
    97447, 97533, 97619, 97705, 97791, 97876, 97962, 98048, 98133, 98219,
    98304, 98389, 98475, 98560, 98645, 98730, 98815, 98900, 98984, 99069,
    99154, 99238, 99323, 99407, 99491, 99576, 99660, 99744, 99828, 99912,
    99996, 100080, 100164, 100247, 100331, 100415, 100498, 100582, 100665, 100748,
    100832, 100915, 100998, 101081, 101164, 101247, 101329, 101412, 101495, 101577,
    101660, 101743, 101825, 101907, 101990, 102072, 102154, 102236, 102318, 102400,
    102482, 102564, 102645, 102727, 102809, 102890, 102972, 103053, 103135, 103216,
    103297, 103378, 103459, 103541, 103622, 103702, 103783, 103864, 103945, 104025,
    104106, 104187, 104267, 104348, 104428, 104508, 104588, 104669, 104749, 104829,
    104909, 104989, 105069, 105148, 105228, 105308, 105387, 105467, 105547, 105626,
    105705, 105785, 105864, 105943, 106022, 106101, 106180, 106259, 106338, 106417,
    106496, 106575, 106653, 106732, 106811, 106889, 106968, 107046, 107124, 107203,
    107281, 107359, 107437, 107515, 107593, 107671, 107749, 107827, 107905, 107982,
    108060, 108138, 108215, 108293, 108370, 108447, 108525, 108602, 108679, 108756,
    108833, 108910, 108987, 109064, 109141, 109218, 109295, 109372, 109448, 109525,
    109601, 109678, 109754, 109831, 109907, 109984, 110060, 110136, 110212, 110288,
    110364, 110440, 110516, 110592, 110668, 110744, 110819, 110895, 110971, 111046,
    111122, 111197, 111273, 111348, 111423, 111499, 111574, 111649, 111724, 111799,
    111874, 111949, 112024, 112099, 112174, 112248, 112323, 112398, 112472, 112547,
    112621, 112696, 112770, 112845, 112919, 112993, 113067, 113142, 113216, 113290,
    113364, 113438, 113512, 113586, 113659, 113733, 113807, 113881, 113954, 114028,
    114101, 114175, 114248, 114322, 114395, 114468, 114542, 114615, 114688, 114761,
    114834, 114907, 114980, 115053, 115126, 115199, 115272, 115344, 115417, 115490,
    115562, 115635, 115707, 115780, 115852, 115925, 115997, 116069, 116142, 116214,
    116286, 116358, 116430, 116502, 116574, 116646, 116718, 116790, 116862, 116933,
    117005, 117077, 117148, 117220, 117292, 117363, 117435, 117506, 117577, 117649,
    117720, 117791, 117862, 117934, 118005, 118076, 118147, 118218, 118289, 118360,
    118430, 118501, 118572, 118643, 118713, 118784, 118855, 118925, 118996, 119066,
    119137, 119207, 119277, 119348, 119418, 119488, 119558, 119628, 119699, 119769,
    119839, 119909, 119979, 120048, 120118, 120188, 120258, 120328, 120397, 120467,
    120537, 120606, 120676, 120745, 120815, 120884, 120953, 121023, 121092, 121161,
    121231, 121300, 121369, 121438, 121507, 121576, 121645, 121714, 121783, 121852,
    121921, 121989, 122058, 122127, 122195, 122264, 122333, 122401, 122470, 122538,
    122607, 122675, 122743, 122812, 122880, 122948, 123016, 123085, 123153, 123221,
    123289, 123357, 123425, 123493, 123561, 123629, 123696, 123764, 123832, 123900,
    123967, 124035, 124103, 124170, 124238, 124305, 124373, 124440, 124508, 124575,
    124642, 124710, 124777, 124844, 124911, 124978, 125045, 125113, 125180, 125247,
    125314, 125380, 125447, 125514, 125581, 125648, 125715, 125781, 125848, 125915,
    125981, 126048, 126114, 126181, 126247, 126314, 126380, 126446, 126513, 126579,
    126645, 126711, 126778, 126844, 126910, 126976, 127042, 127108, 127174, 127240,
    127306, 127372, 127438, 127503, 127569, 127635, 127701, 127766, 127832, 127898,
    127963, 128029, 128094, 128160, 128225, 128290, 128356, 128421, 128486, 128552,
    128617, 128682, 128747, 128813, 128878, 128943, 129008, 129073, 129138, 129203,
    129268, 129332, 129397, 129462, 129527, 129592, 129656, 129721, 129786, 129850,
    129915, 129979, 130044, 130108, 130173, 130237, 130302, 130366, 130430, 130495,
    130559, 130623, 130687, 130752, 130816, 130880, 130944, 131008, 131072,
};

// round(65536·sin(i·π/360)): 0 to 90 degrees in half degrees.
const int32_t kFixedSinTable[181] = {
    0, 572, 1144, 1716, 2287, 2859, 3430, 4001, 4572, 5142,
    5712, 6281, 6850, 7419, 7987, 8554, 9121, 9687, 10252, 10817,
    11380, 11943, 12505, 13066, 13626, 14185, 14742, 15299, 15855, 16409,
    16962, 17514, 18064, 18613, 19161, 19707, 20252, 20795, 21336, 21876,
    22415, 22951, 23486, 24019, 24550, 25080, 25607, 26132, 26656, 27177,
    27697, 28214, 28729, 29242, 29753, 30261, 30767, 31271, 31772, 32271,
    32768, 33262, 33754, 34242, 34729, 35212, 35693, 36172, 36647, 37120,
    37590, 38057, 38521, 38982, 39441, 39896, 40348, 40797, 41243, 41686,
    42126, 42562, 42995, 43425, 43852, 44275, 44695, 45112, 45525, 45935,
    46341, 46744, 47143, 47538, 47930, 48318, 48703, 49084, 49461, 49834,
    50203, 50569, 50931, 51289, 51643, 51993, 52339, 52682, 53020, 53354,
    53684, 54010, 54332, 54650, 54963, 55273, 55578, 55879, 56175, 56468,
    56756, 57040, 57319, 57594, 57865, 58131, 58393, 58650, 58903, 59152,
    59396, 59635, 59870, 60100, 60326, 60547, 60764, 60976, 61183, 61386,
    61584, 61777, 61966, 62149, 62328, 62503, 62672, 62837, 62997, 63152,
    63303, 63449, 63589, 63725, 63856, 63983, 64104, 64220, 64332, 64439,
    64540, 64637, 64729, 64816, 64898, 64975, 65048, 65115, 65177, 65234,
    65287, 65334, 65376, 65414, 65446, 65474, 65496, 65514, 65526, 65534,
    65536,
};

namespace {

// Negating in unsigned arithmetic gives INT64_MIN its magnitude 2^63, where a signed negation
// would overflow. Signed is the way back and wraps.
uint64_t Magnitude(int64_t v) { return v < 0 ? 0u - uint64_t(v) : uint64_t(v); }
int64_t Signed(uint64_t magnitude, bool negative) { return static_cast<int64_t>(negative ? 0u - magnitude : magnitude); }

// p interpolated between two rows of the square-root table; b is a 16.16 value in [1.0, 4.0).
int32_t SqrtTableLookup(uint32_t b)
{
    // The low 8 bits are the weight between rows and the rest picks the row. Because b is below
    // 4.0, i is at most 767 and row i + 1 exists.
    const int32_t f = static_cast<int32_t>(b & 0xFF);
    const int32_t i = static_cast<int32_t>(b >> 8) - 256;
    // The weights add up to 256 and are not divided out, so the result is the root in 16.16 times
    // 256. Callers remove those 8 bits in their final shift. The largest value stays below 2^25.
    return (256 - f) * kFixedSqrtTable[i] + f * kFixedSqrtTable[i + 1];
}

} // namespace

Fixed FixedDiv(Fixed a, Fixed b)
{
    if (b.raw == 0)
        return 0;
    // The dividend is widened before scaling, so it cannot overflow; only a quotient too large for
    // 32 bits wraps. 1.0 / 3.0 is 65536·65536 / 196608 = 21845.
    const int64_t q = (int64_t(a.raw) * 65536) / int64_t(b.raw);
    return Fixed::Wrap(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

Fixed FixedSqrt(Fixed value)
{
    const int32_t a = value.raw;
    if (a < 0)
        return 0;
    // Small values get a bit by bit search for the largest c with c² <= a·65536. As 4096² =
    // 256·65536, 4096 is the highest bit ever needed, and the largest trial, 6144², fits in 32
    // bits. For a = 1 the result is 256.
    if (a <= 256) {
        int32_t result = 0;
        for (int32_t m = 4096; m > 0; m >>= 1) {
            const int32_t c = result | m;
            if (c * c <= a * 65536)
                result = c;
        }
        return result;
    }
    static const int32_t kLimits[] = {1024, 4096, 16384, 65536, 262144, 1048576, 4194304,
                                      16777216, 67108864, 268435456, 1073741824};
    // s is half the shift that brings a into the table's range, 65536 to 262143. Values below 1024
    // get s = -4, a left shift by 8; each further limit is four times the last and adds one. From
    // 2^30 on no limit matches and the preset 7 stands.
    int s = 7;
    for (int k = 0; k < 11; ++k) {
        if (a < kLimits[k]) {
            s = k - 4;
            break;
        }
    }
    const uint32_t shifted = s >= 0 ? uint32_t(a) >> (2 * s) : uint32_t(a) << (-2 * s);
    // Shifting the argument by 2s bits changed its root by s bits, which is undone here with the
    // table's extra 8 bits. For 4.0, a = 262144 gives s = 1 and shifted = 65536; the lookup
    // returns 2^24, and 2^24 >> 7 = 131072, which is 2.0.
    return SqrtTableLookup(shifted) >> (8 - s);
}

Fixed FixedSin(Fixed angle)
{
    int32_t sign = 1;
    // The work is done on an unsigned magnitude, so the most negative angle negates without
    // overflow; sin(-a) = -sin(a) puts the sign back.
    uint32_t c = static_cast<uint32_t>(angle.raw);
    if (angle.raw < 0) {
        c = 0u - c;
        sign = -1;
    }
    // The angle is folded to one turn, then to half a turn with the sign flipped, then mirrored
    // about the quarter turn. This leaves c at most 102943.
    c %= 411775u;
    if (c > 205887u) {
        c -= 205887u;
        sign = -sign;
    }
    if (c > 102943u)
        c = 205887u - c;
    // Half a degree is about 572 raw units. The largest c gives q = 179 and r = 555, so row q + 1
    // is at most 180. That angle, kFixedHalfPi, yields 65535, one unit short of 1.0.
    const int32_t q = static_cast<int32_t>(c / 572u);
    const int32_t r = static_cast<int32_t>(c % 572u);
    // The weights add up to 571, not 572: at r = 571 the result is exactly the next row.
    return sign * (((571 - r) * kFixedSinTable[q] + r * kFixedSinTable[q + 1]) / 571);
}

Fixed FixedDot(const FixedVector& u, const FixedVector& v)
{
    // Separate statements fix the draws in the order x, y, z; inside one sum the compiler could
    // evaluate the products in another order.
    const Fixed x = FixedMul(u.x, v.x);
    const Fixed y = FixedMul(u.y, v.y);
    const Fixed z = FixedMul(u.z, v.z);
    return x + y + z;
}

void FixedCross(FixedVector& out, const FixedVector& a, const FixedVector& b)
{
    // The left product is stored first so that its draw comes before the right one's. The operands
    // of a minus have no fixed order in C++. Six draws in all.
    Fixed p = FixedMul(a.y, b.z);
    out.x = p - FixedMul(a.z, b.y);
    p = FixedMul(a.z, b.x);
    out.y = p - FixedMul(a.x, b.z);
    p = FixedMul(a.x, b.y);
    out.z = p - FixedMul(a.y, b.x);
}

void FixedMatrixMul(FixedMatrix& out, const FixedMatrix& a, const FixedMatrix& b)
{
    Fixed r[3][3];
    for (int i = 0; i < 3; ++i) {
        const FixedVector& ai = a.row[i];
        for (int j = 0; j < 3; ++j) {
            auto column = [&](const FixedVector& bk) { return j == 0 ? bk.x : j == 1 ? bk.y : bk.z; };
            // Three draws per entry, row by row, make 27 for the matrix, even where an operand is
            // 0 or 1.
            const Fixed p0 = FixedMul(ai.x, column(b.row[0]));
            const Fixed p1 = FixedMul(ai.y, column(b.row[1]));
            const Fixed p2 = FixedMul(ai.z, column(b.row[2]));
            r[i][j] = p0 + p1 + p2;
        }
    }
    for (int i = 0; i < 3; ++i)
        out.row[i] = {r[i][0], r[i][1], r[i][2]};
}

Fixed FixedLength(const FixedVector& v)
{
    // The wide squares keep the bits that FixedMul would round away. For (3.0, 4.0, 0) the sum is
    // 25.0 and the root comes out as exactly 5.0.
    const WideFixed x = Lift(v.x), y = Lift(v.y), z = Lift(v.z);
    return Narrow(WideSqrt(WideMul(z, z) + WideMul(y, y) + WideMul(x, x)));
}

Fixed FixedLengthRounded(const FixedVector& v)
{
    // The squares are 16.16 here, so their sum wraps from 32768.0 on, and a sum that wraps to a
    // negative number gives length 0.
    const Fixed x = FixedMul(v.x, v.x);
    const Fixed y = FixedMul(v.y, v.y);
    const Fixed z = FixedMul(v.z, v.z);
    return FixedSqrt(x + y + z);
}

void FixedScaleToLength(FixedVector& v, Fixed length)
{
    // A vector whose raw squares add up to less than 256, such as (10, 0, 0), has length 0 here.
    // The division then gives k = 0 and the vector becomes zero. The three products draw in that
    // case too.
    const Fixed k = FixedDiv(length, FixedLength(v));
    v.x = FixedMul(v.x, k);
    v.y = FixedMul(v.y, k);
    v.z = FixedMul(v.z, k);
}

void FixedAxisAngleMatrix(FixedMatrix& out, const FixedVector& axis, Fixed angle)
{
    // Builds the rotation matrix c·I + t·(axis·axisᵀ) + s·[axis]×, for which the axis must have
    // unit length. At angle 0 the cosine is 65535, not 65536, so the result can be a unit off the
    // identity.
    const Fixed s = FixedSin(angle);
    const Fixed c = FixedSin(angle + kFixedHalfPi);
    const Fixed t = kFixedOne - c;
    const Fixed x = axis.x, y = axis.y, z = axis.z;
    // Two draws per call. The mirrored entries call it again with the same operands rather than
    // reuse p, so they can round differently; sharing the value would remove draws. The whole
    // matrix takes 24.
    auto mt = [&](Fixed a, Fixed b) { return FixedMul(FixedMul(a, b), t); };

    out.row[0].x = mt(x, x) + c;
    Fixed p = mt(y, x);
    out.row[0].y = p - FixedMul(s, z);
    p = mt(z, x);
    out.row[0].z = p + FixedMul(s, y);

    p = mt(y, x);
    out.row[1].x = p + FixedMul(s, z);
    out.row[1].y = mt(y, y) + c;
    p = mt(z, y);
    out.row[1].z = p - FixedMul(s, x);

    p = mt(z, x);
    out.row[2].x = p - FixedMul(s, y);
    p = mt(z, y);
    out.row[2].y = p + FixedMul(s, x);
    out.row[2].z = mt(z, z) + c;
}

void FixedOrthonormalize(FixedMatrix& m)
{
    FixedVector t, u;
    // t is perpendicular to rows 0 and 1, and u = row 1 × t is row 0 without its part along row 1.
    // Both are made from the old rows, before any row is overwritten.
    FixedCross(t, m.row[0], m.row[1]);
    FixedCross(u, m.row[1], t);
    Fixed n = FixedLengthRounded(u);
    // The divisions truncate and take no draw, so the function takes 21: twelve in the cross
    // products and nine in the lengths. A length of 0 turns its row into zeros.
    m.row[0] = {FixedDiv(u.x, n), FixedDiv(u.y, n), FixedDiv(u.z, n)};
    n = FixedLengthRounded(m.row[1]);
    m.row[1] = {FixedDiv(m.row[1].x, n), FixedDiv(m.row[1].y, n), FixedDiv(m.row[1].z, n)};
    n = FixedLengthRounded(t);
    m.row[2] = {FixedDiv(t.x, n), FixedDiv(t.y, n), FixedDiv(t.z, n)};
}

WideFixed WideMul(WideFixed a, WideFixed b)
{
    const bool negative = (a.raw < 0) != (b.raw < 0);
    const uint64_t A = Magnitude(a.raw), B = Magnitude(b.raw);
    const uint64_t ah = A >> 32, al = A & 0xFFFFFFFFu;
    const uint64_t bh = B >> 32, bl = B & 0xFFFFFFFFu;
    // The four partial products of the 32-bit halves, each moved to its place in 32.32. For
    // 1.5·2.5 they are 0.25, 0.5, 1.0 and 2.0, together 3.75. Dropped low bits truncate the
    // magnitude, so the result rounds toward zero; high bits that do not fit wrap.
    const uint64_t magnitude = ((al * bl) >> 32) + ah * bl + al * bh + ((ah * bh) << 32);
    return Signed(magnitude, negative);
}

WideFixed WideDiv(WideFixed a, WideFixed b)
{
    if (b.raw == 0)
        return 0;
    const bool negative = (a.raw < 0) != (b.raw < 0);
    const uint64_t A = Magnitude(a.raw), B = Magnitude(b.raw);
    // q is the whole part of the quotient and the remainder gives the 32 fraction bits. For 0.75 /
    // 0.5, q = 1 and r = 2^30, which adds 2^62 / 2^31 = 2^31, or 0.5.
    const uint64_t q = A / B;
    const uint64_t r = A - q * B;
    // r·2^32 wraps once B reaches 2^32; every client computes the same wrapped value.
    const uint64_t q2 = (r << 32) / B;
    return Signed((q << 32) + q2, negative);
}

WideFixed WideSqrt(WideFixed value)
{
    const int64_t a = value.raw;
    // Values below 2^-24 give 0, and so do negative ones, such as a sum of squares that wrapped.
    // It also keeps zero from the bit count below, which is undefined for it.
    if (a < 256)
        return 0;
    // Half the index of the top bit, so that the shift by 2s is even and lands in 1.0 to 4.0. For
    // 25.0 the top bit is 36, log4 is 18 and s is 2, which leaves 1.5625.
    const int log4 = (63 - __builtin_clzll(static_cast<uint64_t>(a))) / 2;
    const int s = log4 - 16;
    const uint64_t shifted = s > 0 ? uint64_t(a) >> (2 * s) : uint64_t(a) << (-2 * s);
    const int64_t p = SqrtTableLookup(static_cast<uint32_t>(shifted >> 16));
    // As in FixedSqrt, s scales the root back and 8 table bits go; s reaches 15 here, so from 8 on
    // the shift turns left. The root has 16.16 precision, and the last shift only widens it.
    const int64_t r = s >= 8 ? int64_t(uint64_t(p) << (s - 8)) : p >> (8 - s);
    return WideFixed(r) << 16;
}

int32_t FloatToInt(float value)
{
    // Written as a negation so that a NaN, which fails every ordered comparison, lands here too.
    // The range checks must come before the cast, which is undefined for values outside int32_t.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// 1.5 becomes 98304, and 40000.0 saturates at INT32_MAX because its scaled value is beyond 2^31.
Fixed FloatToFixed(float value) { return FloatToInt(value * 65536.0f); }

} // namespace g
