#pragma once
#include "base/xStream.h"

namespace x {

// A stream over a growable block of memory. Reads never throw: running out of data
// shows only as a short count. The buffer, its size and the position are open to
// users: the network layer hands out a finished message's bytes and moves the
// position, the script code resets position and size before it writes byte code.
class mStream : public Stream {
public:
    explicit mStream(uint32_t capacity = 1024);
    // Over existing bytes: a copy that the stream owns, or the caller's memory (foreign:
    // never freed, copied on the first growth).
    mStream(const void* data, uint32_t length, bool copy);
    ~mStream() override;
    mStream(const mStream&) = delete;
    mStream& operator=(const mStream&) = delete;

    int32_t Read(void* destination, uint32_t n) override;
    int32_t Write(const void* source, uint32_t n) override;
    uint64_t Remaining() override { return position < size ? size - position : 0; }
    virtual int32_t Peek(void* destination, uint32_t n);   // Read without moving
    int32_t Tell() override { return position <= 0x7FFFFFFFu ? static_cast<int32_t>(position) : -1; }

    void Alloc(uint32_t newCapacity);
    uint32_t GetCapacity() const { return capacity_; }
    bool IsForeign() const { return foreign_; }

    uint8_t* buffer = nullptr;
    uint32_t size = 0;       // valid bytes
    uint32_t position = 0;   // where the next read or write happens

private:
    uint32_t capacity_ = 0;
    bool foreign_ = false;
};

} // namespace x
