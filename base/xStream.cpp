/*
 * Builds the string and count formats on the virtual Read and Write of a concrete stream. Both
 * formats use a short first byte and escape to wider lengths by all-ones markers, so writer and
 * reader must change together. On reading, a claimed size passes through ExpectBytes before memory
 * is taken for it, and too large a claim throws fStreamException.
 */
#include "base/xStream.h"

#include "base/xCodePage.h"
#include "base/xException.h"
#include "platform/os/pfLittleEndian.h"

#include <vector>

namespace x {

void Stream::ExpectBytes(uint64_t bytes)
{
    if (bytes > Remaining())
        throw fStreamException(fStreamException::readError);
}

void Stream::WriteString(std::u16string_view text)
{
    const size_t length = text.size();
    // 127 would make the first byte 0xFF, which is the escape, and 65535 would equal the 16-bit
    // marker; so each of them takes the next wider form.
    if (length <= 126) {
        *this << static_cast<uint8_t>(0x80 + length);
    } else if (length <= 65534) {
        *this << uint8_t(0xFF) << static_cast<uint16_t>(length);
    } else {
        *this << uint8_t(0xFF) << uint16_t(0xFFFF) << static_cast<uint32_t>(length);
    }
    WriteChars(text);
}

void Stream::ReadString(std::u16string& text)
{
    // Starts at 0 because a short read leaves it unchanged; the result is then an empty string.
    uint8_t first = 0;
    *this >> first;
    const bool wide = (first & 0x80) != 0;
    uint32_t length = first & 0x7F;
    // Bit 7 only picks the unit width, so 0x7F is the same escape for 8-bit text.
    if (length == 0x7F) {
        uint16_t shortLength = 0;
        *this >> shortLength;
        length = shortLength;
        if (shortLength == 0xFFFF)
            *this >> length;
    }
    // Multiplied in 64 bits, as twice a 32-bit length can exceed 32 bits.
    ExpectBytes(uint64_t(length) * (wide ? 2 : 1));
    text.assign(length, u'\0');
    if (wide) {
        std::vector<unsigned char> bytes(size_t(length) * 2);
        Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        for (uint32_t i = 0; i < length; ++i)
            text[i] = static_cast<char16_t>(pf::ReadLe16(bytes.data() + 2 * i));
    } else {
        std::string bytes(length, '\0');
        Read(bytes.data(), length);
        text = ToWideAnsi(bytes);
    }
}

void Stream::WritePackedCount(uint32_t value)
{
    // 254 fits one byte; 300 becomes FF 2C 01.
    if (value <= 254) {
        *this << static_cast<uint8_t>(value);
    } else if (value <= 65534) {
        *this << uint8_t(0xFF) << static_cast<uint16_t>(value);
    } else {
        *this << uint8_t(0xFF) << uint16_t(0xFFFF) << value;
    }
}

uint32_t Stream::ReadPackedCount()
{
    uint8_t first = 0;
    *this >> first;
    if (first != 0xFF)
        return first;
    uint16_t shortValue = 0;
    *this >> shortValue;
    if (shortValue != 0xFFFF)
        return shortValue;
    uint32_t value = 0;
    *this >> value;
    return value;
}

uint32_t Stream::ReadCount(uint32_t bytesPerItem)
{
    const uint32_t count = ReadPackedCount();
    ExpectBytes(uint64_t(count) * bytesPerItem);
    return count;
}

void Stream::WriteChars(std::u16string_view text)
{
    std::vector<unsigned char> bytes(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // Low byte first whatever the host's order: 0x20AC is stored as AC 20.
        bytes[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
    if (!bytes.empty())
        Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

} // namespace x
