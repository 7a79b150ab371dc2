/*
 * Checks the byte layout and the buffer handling of x::mStream. The round-trip tests write values,
 * compare the raw bytes with a table, set position back to 0 and read the values again; writing
 * and reading share that one position, so the rewind is needed. Other tests read hand-made bytes,
 * among them lengths larger than the data, which must end in x::fStreamException. The MemoryStream
 * tests follow capacity, position and foreign memory through reads and writes.
 */
#include "base/xException.h"
#include "base/xMemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const x::mStream& s) { return Bytes(s.buffer, s.buffer + s.size); }

Bytes Prefix(const x::mStream& s, size_t n) { return Bytes(s.buffer, s.buffer + std::min<size_t>(n, s.size)); }

TEST(StreamString, HeaderAtEachLengthThreshold)
{
    // A length below 127 sits in the first byte with the top bit set: 3 gives 0x83. From 127 on
    // that byte is 0xFF and 16 bits follow; from 65535 on those are 0xFFFF and 32 bits follow.
    // 70000 is 0x11170, stored low byte first as 70 11 01 00.
    struct Case { size_t length; Bytes header; } cases[] = {
        {0, {0x80}},
        {3, {0x83}},
        {126, {0xFE}},
        {127, {0xFF, 0x7F, 0x00}},
        {200, {0xFF, 0xC8, 0x00}},
        {65534, {0xFF, 0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::u16string text(c.length, u'\x263A');
        x::mStream s;
        s << text;
        ASSERT_EQ(s.size, c.header.size() + 2 * c.length);
        EXPECT_EQ(Prefix(s, c.header.size()), c.header);
        if (c.length) {
            EXPECT_EQ(Bytes(s.buffer + c.header.size(), s.buffer + c.header.size() + 2), Bytes({0x3A, 0x26}));
        }
        s.position = 0;
        // Starts non-empty, so the case of length 0 shows that reading replaces the old text.
        std::u16string back = u"old";
        s >> back;
        EXPECT_EQ(back, text);
        EXPECT_EQ(s.position, s.size);
    }
}

TEST(StreamString, UnitsAreLittleEndianWithoutTerminator)
{
    x::mStream s;
    s << u"abc" << std::u16string(u"\x20AC");
    EXPECT_EQ(Written(s), Bytes({0x83, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x81, 0xAC, 0x20}));
}

TEST(StreamString, ReadsTheEightBitFormThroughTheCodePage)
{
    // With the top bit clear the count is of one-byte characters, and 0x7F in place of 0xFF
    // announces the 16-bit count, here 5.
    struct Case { Bytes in; std::u16string out; } cases[] = {
        {{0x03, 'a', 'b', 'c'}, u"abc"},
        {{0x80}, u""},
        {{0x00}, u""},
        {{0x7F, 0x05, 0x00, 'h', 'e', 'l', 'l', 'o'}, u"hello"},
        {{0x02, 0x80, 0xE9}, u"\x20AC\xE9"},   // Windows-1252: euro sign, e acute
    };
    for (const Case& c : cases) {
        x::mStream s(c.in.data(), static_cast<uint32_t>(c.in.size()), false);
        std::u16string text;
        s >> text;
        EXPECT_EQ(text, c.out);
        EXPECT_EQ(s.position, s.size);
    }
}

TEST(StreamString, LengthLongerThanTheDataIsAReadErrorNotAnAllocation)
{
    // Every claim asks for more than follows its header: 0x03 wants three bytes and finds two.
    const Bytes claims[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},   // 4G units
        {0x7F, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40},   // 1G narrow characters
        {0x85, 'a', 0},                                 // five units, one and a half there
        {0x03, 'a', 'b'},
    };
    for (const Bytes& claim : claims) {
        x::mStream s(claim.data(), static_cast<uint32_t>(claim.size()), false);
        std::u16string text;
        try {
            s >> text;
            ADD_FAILURE() << "no error";
        } catch (const x::fStreamException& e) {
            EXPECT_EQ(e.GetKind(), x::fStreamException::readError);
        }
    }
}

TEST(PackedCount, BytesAtEachThreshold)
{
    // Unlike a string header, a packed count uses the whole byte up to 254. 255 is the mark for 16
    // bits and so needs the longer form itself, as 65535 does for 32 bits.
    struct Case { uint32_t value; Bytes bytes; } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {256, {0xFF, 0x00, 0x01}},
        {65534, {0xFF, 0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        x::mStream s;
        s.WritePackedCount(c.value);
        EXPECT_EQ(Written(s), c.bytes);
        s.position = 0;
        EXPECT_EQ(s.ReadPackedCount(), c.value);
    }
}

TEST(PackedCount, CountOfItemsIsBoundedByWhatRemains)
{
    // The count 2 is followed by eight bytes: 2 * 4 = 8 fits, 2 * 5 = 10 does not.
    const Bytes bytes = {0x02, 1, 0, 0, 0, 2, 0, 0, 0};
    x::mStream fits(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    EXPECT_EQ(fits.ReadCount(4), 2u);

    x::mStream tooMany(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    EXPECT_THROW(tooMany.ReadCount(5), x::fStreamException);
}

TEST(Stream, FixedWidthValuesAreLittleEndian)
{
    x::mStream s;
    s << int32_t(-2) << uint8_t(0xAB) << 1.0f << true << false << uint16_t(0x1234) << 0.5;
    EXPECT_EQ(Written(s), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xAB, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00,
                                 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    s.position = 0;
    // Each variable starts at a value other than the expected one, u at true for example, so a
    // read that does nothing shows.
    int32_t i = 0; uint8_t b = 0; float f = 0; bool t = false, u = true; uint16_t w = 0; double d = 0;
    s >> i >> b >> f >> t >> u >> w >> d;
    EXPECT_EQ(i, -2); EXPECT_EQ(b, 0xAB); EXPECT_EQ(f, 1.0f); EXPECT_TRUE(t); EXPECT_FALSE(u);
    EXPECT_EQ(w, 0x1234); EXPECT_EQ(d, 0.5);

    int32_t untouched = 7;
    s >> untouched;   // nothing left: the value stays
    EXPECT_EQ(untouched, 7);
}

TEST(MemoryStream, GrowsWhenAWriteReachesTheEnd)
{
    x::mStream s(2);
    const uint8_t one = 1;
    s.Write(&one, 1);
    EXPECT_EQ(s.GetCapacity(), 2u);        // 0 + 1 < 2
    s.Write(&one, 1);
    EXPECT_EQ(s.GetCapacity(), 4u);        // 1 + 1 >= 2, doubled though it fitted
    // 2 + 10 passes the capacity of 4. Doubling to 8 would be too little for 12 bytes, so it
    // becomes 4 + 10 = 14.
    const Bytes big(10, 7);
    s.Write(big.data(), 10);
    EXPECT_EQ(s.GetCapacity(), 14u);       // a large write grows by its own size
    EXPECT_EQ(s.size, 12u);

    s.position = 1;                        // writing in the middle overwrites
    const uint8_t nine = 9;
    s.Write(&nine, 1);
    EXPECT_EQ(s.size, 12u);
    EXPECT_EQ(s.buffer[1], 9);
}

TEST(MemoryStream, ShortReadsAndPeek)
{
    const Bytes data = {1, 2, 3, 4};
    x::mStream s(data.data(), 4, true);
    uint8_t out[10] = {};
    EXPECT_EQ(s.Peek(out, 2), 2);
    EXPECT_EQ(s.position, 0u);
    EXPECT_EQ(s.Read(out, 10), 4);
    EXPECT_EQ(s.position, s.size);
    EXPECT_EQ(s.Read(out, 10), 0);
    EXPECT_EQ(out[3], 4);
}

TEST(MemoryStream, ForeignMemoryIsCopiedOnGrowthAndNeverWrittenAfter)
{
    uint8_t foreign[4] = {1, 2, 3, 4};
    {
        x::mStream s(foreign, 4, false);
        EXPECT_TRUE(s.IsForeign());
        // Moves to the end so that the write appends; 4 + 1 exceeds the 4 foreign bytes and forces
        // the growth.
        s.position = 4;
        const uint8_t five = 5;
        s.Write(&five, 1);
        EXPECT_FALSE(s.IsForeign());
        EXPECT_EQ(s.GetCapacity(), 8u);
        s.buffer[0] = 9;
        EXPECT_EQ(Written(s), Bytes({9, 2, 3, 4, 5}));
    }
    EXPECT_EQ(foreign[0], 1);
}

TEST(MemoryStream, TooSmallCapacityIsAnAssertionFailure)
{
    EXPECT_THROW(x::mStream(1), x::Exception);
}

} // namespace

namespace {

TEST(StreamString, EveryUnitAndSurrogatePairsRoundTrip)
{
    // The loop counts in char32_t because a char16_t could never reach 0x10000. It puts in lone
    // surrogates too, so the stream must pass units on without checking pairs. 65535 units and two
    // pairs make 65539, which takes the 32-bit length.
    std::u16string all;
    for (char32_t c = 1; c < 0x10000; ++c)
        all += static_cast<char16_t>(c);
    all += u"\U0001F3B1\U0010FFFF";
    x::mStream s;
    s << all;
    s.position = 0;
    std::u16string back;
    s >> back;
    EXPECT_EQ(back, all);
}

} // namespace
