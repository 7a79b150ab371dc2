#pragma once
#include "base/xMemoryStream.h"
#include "game/physics/fixed.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snMsg {

// The field kinds of the game wire, little-endian throughout. Writers append at the
// stream's position and never fail; readers advance by what they consume and answer
// false when the kind's data are not there. Nothing is allocated for a length or count
// before it has been checked against the bytes that remain.

// The platform's calendar record, kept in its own member order.
struct SystemTime {
    uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
    uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;

    friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

// A fixed-size value: not read when the stream is exactly at its end; one cut short by
// the end takes the bytes that arrived as its low-order bytes.
template <class T>
bool ReadFixed(x::Stream& stream, T& value)
{
    if (stream.Remaining() == 0)
        return false;
    stream >> value;
    return true;
}

// int32 byte length, then UTF-16LE units. A length that is negative or larger than the
// rest of the data fails and keeps nothing; an odd last byte is consumed and dropped.
void WriteText(x::Stream& stream, const std::u16string& text);
bool ReadText(x::Stream& stream, std::u16string& text);

// int32 count, then the texts; the reader appends to the list it is given and keeps what
// it read before a failure. A count that is zero or negative reads nothing.
void WriteTextList(x::Stream& stream, const std::vector<std::u16string>& list);
bool ReadTextList(x::Stream& stream, std::vector<std::u16string>& list);

// Three 16.16 numbers x, y, z.
void WriteTriple(x::Stream& stream, const g::FixedVector& triple);
bool ReadTriple(x::Stream& stream, g::FixedVector& triple);

// Eight 16-bit numbers in the wire order day, day of week, hour, milliseconds, minute,
// month, second, year.
void WriteDateTime(x::Stream& stream, const SystemTime& time);
bool ReadDateTime(x::Stream& stream, SystemTime& time);

// int32 byte count, then the raw bytes. A count that is the last thing in the data fails,
// even for an empty block.
void WriteBlock(x::Stream& stream, const uint8_t* data, int32_t length);
bool ReadBlock(x::Stream& stream, std::vector<uint8_t>& data, int32_t& length);

// Eight bytes; the one field of this kind carries an IEEE double.
bool ReadInt64(x::Stream& stream, int64_t& value);

// The base library's stream string; fails at the end of the data and for a length that
// the data cannot hold.
bool ReadStreamString(x::Stream& stream, std::u16string& text);

// The keyless scramble over a whole buffer: the last byte inverted, then every other byte
// from the front combined with the scrambled byte before it (the first one with the last).
void Scramble(uint8_t* bytes, uint32_t n);
void Unscramble(uint8_t* bytes, uint32_t n);
void ScrambleStream(x::mStream& stream);     // the stream's whole content, in place
void UnscrambleStream(x::mStream& stream);   // in place; the read position is 0 afterwards

} // namespace snMsg
