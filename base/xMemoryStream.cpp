#include "base/xMemoryStream.h"

#include "base/xAssert.h"
#include "base/xException.h"

#include <new>

namespace x {

mStream::mStream(uint32_t capacity)
{
    if (capacity < 2)
        AssertionFailed(u"xStream", __LINE__);
    buffer = new uint8_t[capacity];
    capacity_ = capacity;
}

mStream::mStream(const void* data, uint32_t length, bool copy)
    : size(length), capacity_(length), foreign_(!copy)
{
    if (copy) {
        buffer = new uint8_t[length ? length : 1];
        if (length)
            std::memcpy(buffer, data, length);
    } else {
        buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    }
}

mStream::~mStream()
{
    if (!foreign_)
        delete[] buffer;
}

int32_t mStream::Peek(void* destination, uint32_t n)
{
    if (position >= size)
        return 0;
    const uint32_t count = std::min(n, size - position);
    if (count)   // an empty read may come with no destination at all
        std::memcpy(destination, buffer + position, count);
    return static_cast<int32_t>(count);
}

int32_t mStream::Read(void* destination, uint32_t n)
{
    const int32_t count = Peek(destination, n);
    position += static_cast<uint32_t>(count);
    return count;
}

int32_t mStream::Write(const void* source, uint32_t n)
{
    // Grows when the write would reach the end, even when it would exactly fill it:
    // doubling for small writes, by the write's own size for large ones.
    const uint64_t end = uint64_t(position) + n;
    if (end >= capacity_) {
        uint64_t grown = n < capacity_ ? uint64_t(capacity_) * 2 : uint64_t(capacity_) + n;
        if (grown <= end)
            grown = end + 1;   // a position moved past the end by hand
        if (grown > UINT32_MAX)
            throw Exception(u"x::mStream::Alloc() - failed to allocate new buffer");
        Alloc(static_cast<uint32_t>(grown));
    }
    if (n)
        std::memcpy(buffer + position, source, n);
    position += n;
    if (position > size)
        size = position;
    return static_cast<int32_t>(n);
}

void mStream::Alloc(uint32_t newCapacity)
{
    if (newCapacity <= capacity_)
        AssertionFailed(u"xStream", __LINE__);
    uint8_t* grown = new (std::nothrow) uint8_t[newCapacity];
    if (!grown)
        throw Exception(u"x::mStream::Alloc() - failed to allocate new buffer");
    if (size)
        std::memcpy(grown, buffer, std::min(size, capacity_));
    if (!foreign_)
        delete[] buffer;
    buffer = grown;
    capacity_ = newCapacity;
    foreign_ = false;
}

} // namespace x
