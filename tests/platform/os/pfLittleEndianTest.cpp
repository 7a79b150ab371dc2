#include "platform/os/pfLittleEndian.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The high bit of every byte is set in some case, so a read that widens a byte through a
// signed type shows up as ones spread into the higher bytes.
TEST(LittleEndian, BytesAssembleLowFirstWhateverTheirHighBits)
{
    struct Case { uint8_t bytes[4]; uint16_t le16; uint32_t le32; } cases[] = {
        {{0x01, 0x02, 0x03, 0x04}, 0x0201, 0x04030201u},
        {{0xFF, 0x00, 0x00, 0x00}, 0x00FF, 0x000000FFu},
        {{0x00, 0x80, 0x00, 0x80}, 0x8000, 0x80008000u},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF, 0xFFFFFFFFu},
        {{0x78, 0x56, 0x34, 0x12}, 0x5678, 0x12345678u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.le32);
        EXPECT_EQ(pf::ReadLe16(c.bytes), c.le16);
        EXPECT_EQ(pf::ReadLe32(c.bytes), c.le32);
    }
    static_assert(pf::ReadLe32(std::array<uint8_t, 4>{0x44, 0x58, 0x54, 0x31}.data()) == 0x31545844u);
}

} // namespace
