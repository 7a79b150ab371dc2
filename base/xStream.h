#pragma once
#include "base/xSmartPtr.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace x {

// Every binary format of the system is written and read through this interface: raw
// bytes, and on top of them little-endian values, the length-prefixed wide string and
// the packed count, whose exact bytes every stored file and message relies on.
class Stream : public RefCount {
public:
    // No reader allocates for more than this from a stream that cannot tell how much
    // is left.
    static constexpr uint64_t kMaxClaim = uint64_t(64) << 20;

    virtual int32_t Read(void* destination, uint32_t n) = 0;
    virtual int32_t Write(const void* source, uint32_t n) = 0;

    // The most bytes a reader may still hope for. A length or count read from the
    // stream that claims more is a read error, never an allocation.
    virtual uint64_t Remaining() { return kMaxClaim; }
    void ExpectBytes(uint64_t bytes);   // throws fStreamException readError beyond Remaining

    // The position from the start, or -1 for a stream that cannot tell. Scene files
    // refer to their shared objects by it.
    virtual int32_t Tell() { return -1; }

    // Fixed-width values in little-endian byte order; bool is one byte, 0 or 1. A short
    // read leaves the bytes it did not get as they were.
    template <class T>
        requires std::is_arithmetic_v<T>
    Stream& operator<<(T value)
    {
        unsigned char bytes[sizeof(T)];
        Store(bytes, value);
        Write(bytes, sizeof(T));
        return *this;
    }
    template <class T>
        requires std::is_arithmetic_v<T>
    Stream& operator>>(T& value)
    {
        unsigned char bytes[sizeof(T)];
        Store(bytes, value);
        Read(bytes, sizeof(T));
        if constexpr (std::is_same_v<T, bool>)
            value = bytes[0] != 0;
        else
            value = Load<T>(bytes);
        return *this;
    }
    Stream& operator<<(std::u16string_view text) { WriteString(text); return *this; }
    Stream& operator<<(const std::u16string& text) { WriteString(text); return *this; }
    Stream& operator<<(const char16_t* text) { WriteString(text); return *this; }
    Stream& operator>>(std::u16string& text) { ReadString(text); return *this; }

    // The stream string: 0x80 + L for L <= 126; else 0xFF and L as 16 bits up to 65534;
    // else 0xFF, 0xFFFF and L as 32 bits; then the L UTF-16 units. Reading also takes the
    // 8-bit form (bit 7 of the first byte clear), converted from the ANSI code page.
    void WriteString(std::u16string_view text);
    void ReadString(std::u16string& text);

    // The packed count: one byte up to 254; else 0xFF and 16 bits up to 65534; else 0xFF,
    // 0xFFFF and 32 bits.
    void WritePackedCount(uint32_t value);
    uint32_t ReadPackedCount();
    // A packed count of items that take at least bytesPerItem each, refused (read error)
    // when the stream cannot hold that many.
    uint32_t ReadCount(uint32_t bytesPerItem);

    // The UTF-16 units alone: no length, no terminator.
    void WriteChars(std::u16string_view text);

private:
    template <class T>
    static void Store(unsigned char* bytes, T value)
    {
        std::memcpy(bytes, &value, sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(bytes, bytes + sizeof(T));
    }
    template <class T>
    static T Load(unsigned char* bytes)
    {
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(bytes, bytes + sizeof(T));
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
};

} // namespace x
