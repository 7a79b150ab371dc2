/*
 * Pins down, byte by byte, the form in which messages travel: a packed id, a target state and the
 * fields, with scrambling laid over the whole. The tests set hand-written bytes against what the
 * writers produce and feed good, short and lying input to the readers. A stream has one position
 * for writing and reading, so a test that reads back what it wrote first sets it to 0. For bad
 * input the tests check the result, what is left in the caller's variable and, for texts, how far
 * the stream has moved.
 */
#include "base/xMemoryStream.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/wire.h"
#include "tests/game/protocol/FieldProbe.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace snMsg;
using Bytes = std::vector<uint8_t>;

// Takes all bytes up to size and ignores the position, so it gives the same answer before and
// after a rewind.
Bytes Content(const x::mStream& s) { return {s.buffer, s.buffer + s.size}; }

TEST(Scramble, GoldenVectors)
{
    // The vectors fit one chain: the last byte is inverted, the first is XORed with that result,
    // and each later one with the scrambled byte before it. For 61 62 63 the last becomes 9C, then
    // 61^9C = FD and 62^FD = 9F. A lone byte is just inverted.
    const struct {
        Bytes plain, scrambled;
    } cases[] = {
        {{}, {}},
        {{0x00}, {0xFF}},
        {{0x5A}, {0xA5}},
        {{0x12, 0x34}, {0x12 ^ 0xCB, 0xCB}},
        {{0x61, 0x62, 0x63}, {0xFD, 0x9F, 0x9C}},
        // RefreshTablesMessage as written: packed id 317, target state -1, empty text.
        {{0xFF, 0x3D, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
         {0x00, 0x3D, 0x3C, 0xC3, 0x3C, 0xC3, 0x3C, 0x3C, 0x3C, 0x3C, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain.size());
        x::mStream s(c.plain.data(), uint32_t(c.plain.size()), true);
        ScrambleStream(s);
        EXPECT_EQ(Content(s), c.scrambled);
        // Unscrambling must rewind the stream, so the position is put at the end first; otherwise
        // the check for 0 below could pass by chance.
        s.position = s.size;
        UnscrambleStream(s);
        EXPECT_EQ(Content(s), c.plain);
        EXPECT_EQ(s.position, 0u);
    }
}

TEST(Scramble, RoundTripOfEveryLengthTouchesNothingOutside)
{
    // The fixed seed gives the same bytes on every run, so a failing length can be repeated.
    std::mt19937 random(7);
    for (uint32_t n = 1; n <= 70; ++n) {
        SCOPED_TRACE(n);
        // One extra byte at each end acts as a guard; only the n bytes between them are handed to
        // Scramble.
        Bytes framed(n + 2);
        for (uint8_t& b : framed)
            b = static_cast<uint8_t>(random());
        const Bytes original = framed;
        Scramble(framed.data() + 1, n);
        EXPECT_EQ(framed.front(), original.front());
        EXPECT_EQ(framed.back(), original.back());
        Unscramble(framed.data() + 1, n);
        EXPECT_EQ(framed, original);
    }
}

TEST(Scramble, OneByteSystemMessageUnscramblesToItsId)
{
    // ~6 is 0xF9, the scrambled form of a one-byte message. Inverted back it is 6, which is below
    // 255 and so is a complete packed id by itself.
    Bytes payload = {static_cast<uint8_t>(~6)};
    x::mStream s(payload.data(), 1, false);
    s.position = 1;
    UnscrambleStream(s);
    EXPECT_EQ(s.position, 0u);
    EXPECT_EQ(s.ReadPackedCount(), 6u);
}

TEST(Scramble, WriteScramblesTheWholeMessage)
{
    // A new message has target state -1 and an empty text, so Write must give the scrambled bytes
    // of the last golden vector, id included.
    x::H<RefreshTablesMessage> m(new RefreshTablesMessage);
    x::mStream s;
    m->Write(s);
    EXPECT_EQ(Content(s), (Bytes{0x00, 0x3D, 0x3C, 0xC3, 0x3C, 0xC3, 0x3C, 0x3C, 0x3C, 0x3C, 0xFF}));
}

TEST(PackedId, HeadersAtTheBoundaries)
{
    // Up to 254 the id is one byte. From 255 an FF comes first and 16 bits follow, low byte first:
    // 300 is 0x012C, hence FF 2C 01. The 16-bit value FFFF is itself an escape, so 65535 needs FF
    // FF FF and then 32 bits.
    const struct {
        uint32_t id;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {395, {0xFF, 0x8B, 0x01}},
        {65534, {0xFF, 0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        x::mStream s;
        s.WritePackedCount(c.id);
        EXPECT_EQ(Content(s), c.bytes);
        s.position = 0;
        EXPECT_EQ(s.ReadPackedCount(), c.id);
    }
}

TEST(FieldKinds, TextForms)
{
    // The leading 32-bit length counts bytes, not characters: "abc" has 6. The units follow as
    // UTF-16, low byte first.
    const struct {
        std::u16string text;
        Bytes bytes;
    } cases[] = {
        {u"", {0, 0, 0, 0}},
        {u"abc", {6, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}},
        {u"\u0416", {2, 0, 0, 0, 0x16, 0x04}},
    };
    for (const auto& c : cases) {
        x::mStream s;
        WriteText(s, c.text);
        EXPECT_EQ(Content(s), c.bytes);
        s.position = 0;
        // Starts non-empty so that reading the empty text is seen to replace the old value.
        std::u16string back = u"old";
        EXPECT_TRUE(ReadText(s, back));
        EXPECT_EQ(back, c.text);
    }
}

TEST(FieldKinds, TextReads)
{
    // A failed read leaves the old text, but a length that could be read stays consumed, hence 4.
    // The odd length 7 gives three whole units and still skips its spare byte: 4 + 7 = 11.
    const struct {
        const char* what;
        Bytes bytes;
        bool ok;
        std::u16string text;
        uint32_t consumed;
    } cases[] = {
        {"odd length keeps whole units", {7, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 'd'}, true, u"abc", 11},
        {"at the end", {}, false, u"old", 0},
        {"longer than the data", {8, 0, 0, 0, 'a', 0}, false, u"old", 4},
        {"negative length", {0xFE, 0xFF, 0xFF, 0xFF, 'a', 0}, false, u"old", 4},
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F}, false, u"old", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        x::mStream s(c.bytes.data(), uint32_t(c.bytes.size()), true);
        std::u16string text = u"old";
        EXPECT_EQ(ReadText(s, text), c.ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(s.position, c.consumed);
    }
}

TEST(FieldKinds, TextLists)
{
    {
        // A count of zero succeeds without clearing the list, so entries the caller already had
        // survive.
        const Bytes zero = {0, 0, 0, 0};
        x::mStream s(zero.data(), 4, true);
        std::vector<std::u16string> list = {u"kept"};
        EXPECT_TRUE(ReadTextList(s, list));
        EXPECT_EQ(list, (std::vector<std::u16string>{u"kept"}));
    }
    {
        // Three announced, one there: the one read stays.
        const Bytes short_ = {3, 0, 0, 0, 2, 0, 0, 0, 'x', 0};
        x::mStream s(short_.data(), uint32_t(short_.size()), true);
        std::vector<std::u16string> list;
        EXPECT_FALSE(ReadTextList(s, list));
        EXPECT_EQ(list, (std::vector<std::u16string>{u"x"}));
    }
    {
        // A count near 2^31 with no texts ends at the data, not in a huge allocation.
        const Bytes claim = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
        x::mStream s(claim.data(), uint32_t(claim.size()), true);
        std::vector<std::u16string> list;
        EXPECT_FALSE(ReadTextList(s, list));
        // The four zeros after the count are read as one empty text; the second read finds no data
        // and ends the loop.
        EXPECT_EQ(list.size(), 1u);
    }
}

TEST(FieldKinds, DateTimeWireOrder)
{
    // 15 March 2005, a Tuesday, 14:05:09.250.
    SystemTime t;
    t.year = 2005, t.month = 3, t.dayOfWeek = 2, t.day = 15;
    t.hour = 14, t.minute = 5, t.second = 9, t.milliseconds = 250;
    x::mStream s;
    WriteDateTime(s, t);
    // The 16-bit fields go out as day, day of week, hour, milliseconds, minute, month, second,
    // year, not in the order of the assignments above. The year 2005 is 0x07D5, so D5 07.
    EXPECT_EQ(Content(s), (Bytes{15, 0, 2, 0, 14, 0, 250, 0, 5, 0, 3, 0, 9, 0, 0xD5, 0x07}));
    s.position = 0;
    SystemTime back;
    EXPECT_TRUE(ReadDateTime(s, back));
    EXPECT_EQ(back, t);
    EXPECT_FALSE(ReadDateTime(s, back));   // at the end
}

TEST(FieldKinds, Blocks)
{
    // An empty block succeeds only if data follows its count; as the last thing in the stream it
    // reports failure, though nothing is lost.
    const struct {
        const char* what;
        Bytes bytes;
        bool ok;
        size_t kept;
    } cases[] = {
        {"two bytes", {2, 0, 0, 0, 9, 8}, true, 2},
        {"empty block with something behind it", {0, 0, 0, 0, 1}, true, 0},
        {"empty block as the last thing", {0, 0, 0, 0}, false, 0},
        {"count beyond the data", {5, 0, 0, 0, 1, 2}, false, 0},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, false, 0},
        {"at the end", {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        x::mStream s(c.bytes.data(), uint32_t(c.bytes.size()), true);
        std::vector<uint8_t> data;
        // -7 is a value no block can have, so it shows that a failed read leaves the length alone.
        int32_t length = -7;
        EXPECT_EQ(ReadBlock(s, data, length), c.ok);
        EXPECT_EQ(data.size(), c.kept);
        EXPECT_EQ(length, c.ok ? int32_t(c.kept) : -7);
    }
}

TEST(FieldKinds, FixedSizeFieldCutShortKeepsItsHighBytes)
{
    const Bytes two = {0x34, 0x12};
    x::mStream s(two.data(), 2, true);
    // Two bytes are there for a four-byte field: they replace the low half, the high half AABB
    // stays, and the read still counts as a success.
    int32_t value = int32_t(0xAABBCCDD);
    EXPECT_TRUE(ReadFixed(s, value));
    EXPECT_EQ(uint32_t(value), 0xAABB1234u);
    EXPECT_FALSE(ReadFixed(s, value));   // exactly at the end: not read
    EXPECT_EQ(uint32_t(value), 0xAABB1234u);
}

TEST(Header, MaximumBodyLength)
{
    // The limit applies to what follows the four target-state bytes, and a body of exactly the
    // limit passes. JoinGame allows 4 although its own fields take 3.
    const struct {
        const char* what;
        Message* message;
        size_t body;
        bool passes;
    } cases[] = {
        {"StateChange exactly 10", new StateChangeMessage, 10, true},
        {"StateChange 11", new StateChangeMessage, 11, false},
        {"JoinGame 3", new JoinGameMessage, 3, true},
        {"JoinGame 4", new JoinGameMessage, 4, true},
        {"JoinGame 5", new JoinGameMessage, 5, false},
        {"no limit", new ClubsInfoMessage, 100000, true},
        {"GameShotData 40", new GameShotDataMessage, 40, true},
        {"GameShotData 41", new GameShotDataMessage, 41, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        x::H<Message> m(c.message);
        Bytes bytes(4 + c.body, 0);
        bytes[0] = 2;
        x::mStream s(bytes.data(), uint32_t(bytes.size()), true);
        EXPECT_EQ(m->ReadHeader(s), c.passes);
        // Holds for the refused lengths too: the target state is already set when ReadHeader
        // returns false.
        EXPECT_EQ(m->targetState, 2);
    }
    // The target state is read even when fewer than four bytes follow the id.
    x::H<Message> m(new TextMessage);
    // The single byte replaces the low byte of the default -1, FFFFFFFF, which gives FFFFFF03.
    const Bytes one = {3};
    x::mStream s(one.data(), 1, true);
    EXPECT_TRUE(m->ReadHeader(s));
    EXPECT_EQ(m->targetState, int32_t(0xFFFFFF03));
}

TEST(EmptyRecords, SizesOnTheWire)
{
    x::H<GameSettingsMessage> settings(new GameSettingsMessage);
    x::H<PhysSyncMessage> sync(new PhysSyncMessage);
    x::H<LoginMessage> login(new LoginMessage);
    login->login = u"ab";
    login->machineId = u"600000123";
    x::H<CorrectBallsDataMessage> balls(new CorrectBallsDataMessage);
    x::H<ClubsInfoMessage> clubs(new ClubsInfoMessage);
    clubs->clubs.emplace_back();

    EXPECT_EQ(test::Body(*settings), Bytes(20, 0));   // 12 fixed bytes and two empty lists
    EXPECT_EQ(test::Body(*sync).size(), 88u);          // 18 words, 3 words, 2 empty counts
    EXPECT_EQ(test::Body(*balls), (Bytes{0, 0, 0, 0, 0}));
    EXPECT_EQ(test::Body(*clubs).size(), 4u + 4 + 4 + 16 + 16);

    // Each text carries its byte length: "ab" has 4, and the nine digits of machineId have 18. The
    // loop below widens each digit to a two-byte unit.
    Bytes expected = {0, 0, 0, 0, 0xFC, 0x03, 0, 0, 4, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0, 18, 0, 0, 0};
    for (char c : std::string("600000123"))
        expected.insert(expected.end(), {uint8_t(c), 0});
    EXPECT_EQ(test::Body(*login), expected);

    x::H<JoinGameMessage> join(new JoinGameMessage);
    join->table = 5, join->team = 1, join->player = 1;
    // Body yields the fields alone, unscrambled and without id or target state, so three one-byte
    // fields are three bytes.
    EXPECT_EQ(test::Body(*join), (Bytes{5, 1, 1}));
}

} // namespace
