/*
 * Computes CRC-32 by three routes that give the same result: carry-less multiplication for long
 * input on processors that have it, table steps of eight bytes, then single bytes. Crc32 tries
 * them in that order, and each hands the running register and the remaining bytes to the next.
 * That register is the complement of the public CRC, inverted on entry and on return, which is
 * what lets one call continue another's result.
 */
#include "base/xCRC.h"

#include "base/xAssert.h"
#include "platform/os/pfLittleEndian.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define X_CRC_CLMUL 1
#endif

namespace x {

namespace {

// Eight tables: table[0] is the classic byte table; table[k][b] is the CRC of byte b
// followed by k zero bytes, so that eight bytes fold in one pass (slicing by eight).
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables()
{
    Tables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    // Each step carries an entry past one more zero byte. t[0] must be complete first, since the
    // low byte can select any of its entries.
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < 8; ++k)
            t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
    return t;
}

constexpr Tables kTables = MakeTables();

#ifdef X_CRC_CLMUL
// Carry-less multiplication folds 64 bytes a pass in four lanes, then reduces to 32 bits
// with Barrett's method; the constants are powers of x modulo the reflected polynomial.
// Same result as the tables, several times faster on whole files.
#define X_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

X_CLMUL_TARGET inline __m128i Load128(const unsigned char* q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// Multiplies both halves of acc by their constants, which moves it forward over the data, and adds
// the next block by xor.
X_CLMUL_TARGET inline __m128i Fold(__m128i acc, __m128i next, __m128i k)
{
    const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(acc, k, 0x11), next), lo);
}

// Needs len of at least 64 and a multiple of 16: four blocks are loaded unasked, and a shorter
// tail would be left out. Takes and returns the register in its inverted form.
X_CLMUL_TARGET uint32_t FoldClmul(const unsigned char* p, size_t len, uint32_t r)
{
    alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};

    // The running register enters through the first four bytes, as it does in the table loop.
    __m128i x1 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(r)));
    __m128i x2 = Load128(p + 16), x3 = Load128(p + 32), x4 = Load128(p + 48);
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    p += 64;
    len -= 64;
    // For 160 bytes, 64 are loaded above, one pass here takes 64, and two single folds below take
    // the last 32.
    while (len >= 64) {
        const __m128i l1 = _mm_clmulepi64_si128(x1, k, 0x00), l2 = _mm_clmulepi64_si128(x2, k, 0x00);
        const __m128i l3 = _mm_clmulepi64_si128(x3, k, 0x00), l4 = _mm_clmulepi64_si128(x4, k, 0x00);
        x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x11), l1), Load128(p));
        x2 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x2, k, 0x11), l2), Load128(p + 16));
        x3 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x3, k, 0x11), l3), Load128(p + 32));
        x4 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x4, k, 0x11), l4), Load128(p + 48));
        p += 64;
        len -= 64;
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    // The lanes are merged in data order, each fold moving x1 on by one block of 16 bytes.
    x1 = Fold(x1, x2, k);
    x1 = Fold(x1, x3, k);
    x1 = Fold(x1, x4, k);
    while (len >= 16) {
        x1 = Fold(x1, Load128(p), k);
        p += 16;
        len -= 16;
    }
    // Shrinks the 128-bit remainder to 96 and then 64 bits; the mask keeps the low 32 bits of each
    // half for the multiplications.
    const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x00), x2);
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x10), mask);
    x2 = _mm_clmulepi64_si128(x2, k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    // After the Barrett step the result stands in the second 32-bit lane.
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasClmul()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

} // namespace

uint32_t Crc32(uint32_t crc, const void* data, int32_t length)
{
    // Comes before the length test, so a null pointer fails even with length 0.
    if (data == nullptr)
        AssertionFailed(u"xCRC", 75);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t r = ~crc;
    if (length <= 0)
        return crc;
    int32_t n = length;
#ifdef X_CRC_CLMUL
    if (n >= 64 && HasClmul()) {
        // Only whole 16-byte blocks are folded: of 1000 bytes, 992 go here and 8 to the table
        // loop.
        const int32_t folded = n & ~15;
        r = FoldClmul(p, static_cast<size_t>(folded), r);
        p += folded;
        n -= folded;
    }
#endif
    while (n >= 8) {
        // The little-endian read puts the first byte lowest, in line with the register, which
        // reaches only the first four bytes. The first byte has seven after it and so uses table
        // 7, the last uses table 0.
        const uint32_t lo = pf::ReadLe32(p) ^ r;
        const uint32_t hi = pf::ReadLe32(p + 4);
        r = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^
            kTables[5][(lo >> 16) & 0xFF] ^ kTables[4][lo >> 24] ^
            kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
            kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        r = kTables[0][(r ^ *p++) & 0xFF] ^ (r >> 8);
    return ~r;
}

} // namespace x
