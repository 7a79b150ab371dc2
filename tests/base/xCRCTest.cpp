/*
 * Checks x::Crc32 against the well-known CRC-32 check value and against zlib, each time also in
 * two pieces, with the first piece's result passed in as the start of the second.
 */
#include "base/xCRC.h"
#include "base/xException.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

TEST(Crc32, CheckValueAndContinuation)
{
    const char* digits = "123456789";
    EXPECT_EQ(x::Crc32(0, digits, 9), 0xCBF43926u);
    EXPECT_EQ(x::Crc32(x::Crc32(0, digits, 4), digits + 4, 5), 0xCBF43926u);
    EXPECT_EQ(x::Crc32(0x1234u, digits, 0), 0x1234u);
    EXPECT_EQ(x::Crc32(0x1234u, digits, -5), 0x1234u);
}

TEST(Crc32, NullDataIsAnAssertionFailure)
{
    EXPECT_THROW(x::Crc32(0, nullptr, 4), x::Exception);
}

TEST(Crc32, MatchesZlibOnRandomBuffersAndContinuedCalls)
{
    std::mt19937 rng(12345);
    std::vector<unsigned char> buf(4096);
    for (auto& b : buf) b = static_cast<unsigned char>(rng());
    for (int len = 0; len <= 4096; len += (len < 64 ? 1 : 37)) {
        SCOPED_TRACE(len);
        const uint32_t expected = static_cast<uint32_t>(::crc32(0, buf.data(), static_cast<uInt>(len)));
        ASSERT_EQ(x::Crc32(0, buf.data(), len), expected);
        // Avoids a remainder by zero at length 0; otherwise the split is below len, so the second
        // piece is never empty.
        const int split = len ? static_cast<int>(rng() % len) : 0;
        ASSERT_EQ(x::Crc32(x::Crc32(0, buf.data(), split), buf.data() + split, len - split), expected);
    }
}

} // namespace
