/*
 * Turns the field kinds of the game wire into stream bytes and back, one writer and one reader for
 * most kinds. The readers build on ReadFixed and pass its false straight up, so a caller can chain
 * them and stop at the first missing field. Lengths and counts go ahead of their data and are
 * compared with the remaining bytes before a buffer is sized. The scramble functions work on
 * finished buffers: Scramble after writing, Unscramble before reading.
 */
#include "game/protocol/wire.h"

#include "base/xException.h"
#include "platform/os/pfLittleEndian.h"

namespace snMsg {

void WriteText(x::Stream& stream, const std::u16string& text)
{
    // The length counts bytes, not characters: "abc" is announced as 6.
    stream << static_cast<int32_t>(text.size() * 2);
    stream.WriteChars(text);
}

bool ReadText(x::Stream& stream, std::u16string& text)
{
    int32_t length = 0;
    if (!ReadFixed(stream, length))
        return false;
    // As unsigned, a length of -1 becomes 4294967295, so the one comparison below refuses negative
    // lengths as well as oversized ones.
    const uint32_t bytes = static_cast<uint32_t>(length);
    if (bytes > stream.Remaining())
        return false;
    std::vector<uint8_t> raw(bytes);
    if (bytes)
        stream.Read(raw.data(), bytes);
    text.resize(bytes / 2);
    for (uint32_t i = 0; i < bytes / 2; ++i)
        text[i] = static_cast<char16_t>(pf::ReadLe16(raw.data() + 2 * i));
    return true;
}

void WriteTextList(x::Stream& stream, const std::vector<std::u16string>& list)
{
    stream << static_cast<int32_t>(list.size());
    for (const std::u16string& text : list)
        WriteText(stream, text);
}

bool ReadTextList(x::Stream& stream, std::vector<std::u16string>& list)
{
    int32_t count = 0;
    if (!ReadFixed(stream, count))
        return false;
    // Every text takes at least its four length bytes, so the loop ends with the data
    // whatever the count claims.
    for (int32_t i = 0; i < count; ++i) {
        std::u16string text;
        if (!ReadText(stream, text))
            return false;
        list.push_back(std::move(text));
    }
    return true;
}

void WriteTriple(x::Stream& stream, const g::FixedVector& triple)
{
    stream << triple.x.raw << triple.y.raw << triple.z.raw;
}

bool ReadTriple(x::Stream& stream, g::FixedVector& triple)
{
    // Stops at the first number that is missing; those read before it have already been stored in
    // the triple.
    return ReadFixed(stream, triple.x.raw) && ReadFixed(stream, triple.y.raw) && ReadFixed(stream, triple.z.raw);
}

void WriteDateTime(x::Stream& stream, const SystemTime& t)
{
    stream << t.day << t.dayOfWeek << t.hour << t.milliseconds << t.minute << t.month << t.second << t.year;
}

bool ReadDateTime(x::Stream& stream, SystemTime& t)
{
    // This order must match WriteDateTime's, which differs from the struct's member order.
    for (uint16_t* part : {&t.day, &t.dayOfWeek, &t.hour, &t.milliseconds, &t.minute, &t.month, &t.second, &t.year}) {
        if (!ReadFixed(stream, *part))
            return false;
    }
    return true;
}

void WriteBlock(x::Stream& stream, const uint8_t* data, int32_t length)
{
    stream << length;
    if (length > 0)
        stream.Write(data, static_cast<uint32_t>(length));
}

bool ReadBlock(x::Stream& stream, std::vector<uint8_t>& data, int32_t& length)
{
    int32_t count = 0;
    if (!ReadFixed(stream, count) || stream.Remaining() == 0)
        return false;
    const uint32_t bytes = static_cast<uint32_t>(count);
    if (bytes > stream.Remaining())
        return false;
    data.resize(bytes);
    if (bytes)
        stream.Read(data.data(), bytes);
    // Set only on success; after a failure the caller's length is unchanged.
    length = count;
    return true;
}

bool ReadInt64(x::Stream& stream, int64_t& value)
{
    return ReadFixed(stream, value);
}

bool ReadStreamString(x::Stream& stream, std::u16string& text)
{
    if (stream.Remaining() == 0)
        return false;
    try {
        stream.ReadString(text);
    } catch (const x::fStreamException&) {
        return false;
    }
    return true;
}

void Scramble(uint8_t* b, uint32_t n)
{
    if (n == 0)
        return;
    // The last byte goes first because b[0] is combined with its inverted value. Bytes 01 02 03
    // become FD FF FC: ~03 is FC, 01^FC is FD, 02^FD is FF.
    b[n - 1] = static_cast<uint8_t>(~b[n - 1]);
    uint8_t previous = b[n - 1];
    for (uint32_t i = 0; i + 1 < n; ++i) {
        b[i] ^= previous;
        previous = b[i];
    }
}

void Unscramble(uint8_t* b, uint32_t n)
{
    if (n == 0)
        return;
    // Downwards, so that b[i] is still scrambled when b[i + 1] needs it.
    for (uint32_t i = n - 1; i-- > 1;)
        b[i] ^= b[i - 1];
    // With a single byte, b[0] is the last byte itself, and combining it with itself would turn it
    // into zero.
    if (n >= 2)
        b[0] ^= b[n - 1];
    b[n - 1] = static_cast<uint8_t>(~b[n - 1]);
}

void ScrambleStream(x::mStream& stream)
{
    Scramble(stream.buffer, stream.size);
}

void UnscrambleStream(x::mStream& stream)
{
    Unscramble(stream.buffer, stream.size);
    // The read position goes back to the start, so the caller can read the fields at once.
    stream.position = 0;
}

} // namespace snMsg
