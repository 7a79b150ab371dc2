// White space by the base library's own table, the same on every machine and locale.
#include "base/xWhiteSpace.h"

#include <gtest/gtest.h>

namespace {

TEST(WhiteSpace, TheUnicodeWhiteSpaceUnitsAndNoOthers)
{
    const char16_t spaces[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20,   0x85,   0xA0,   0x1680, 0x2000,
                               0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (char16_t c : spaces)
        EXPECT_TRUE(x::IsWhiteSpace(c)) << std::hex << int(c);
    // Neighbours of the ranges, the zero-width space and the byte-order mark are no space.
    const char16_t others[] = {0x00, 0x08, 0x0E, 0x1F, 0x21, u'a', 0x84, 0x86, 0x9F, 0x1FFF,
                               0x200B, 0x2027, 0x202A, 0x205E, 0x2060, 0x3001, 0xFEFF};
    for (char16_t c : others)
        EXPECT_FALSE(x::IsWhiteSpace(c)) << std::hex << int(c);
}

} // namespace
