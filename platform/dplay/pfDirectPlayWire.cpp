/*
 * Turns messages into length-prefixed frames and back, and moves those frames over sockets. The
 * encoders append little-endian fields to a byte vector; the decoders walk the same bytes with an
 * offset the caller holds, so fields must be read in the order they were written. Frames come in
 * by two paths: ReceiveFrame waits on one socket for each piece, while FrameReader collects
 * whatever has arrived and hands out whole frames on request. Both check a claimed length before
 * they store a frame's fields. The log function is the one piece of global state.
 */
#include "platform/dplay/pfDirectPlayWire.h"

#include "platform/os/pfLittleEndian.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>

namespace pf::dplay::wire {

namespace {

// Atomic, so that SetLog may run while other threads log.
std::atomic<LogFunc> logFunc{nullptr};

void PutU32(Bytes& out, uint32_t value)
{
    // Shifting fixes the byte order whatever the machine's own: 0x00000105 goes out as 05 01 00
    // 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool GetU32(const Bytes& data, size_t& at, uint32_t& value)
{
    // The first test keeps the unsigned subtraction from wrapping. The offset moves only when the
    // value was there.
    if (at > data.size() || data.size() - at < 4)
        return false;
    value = ReadLe32(data.data() + at);
    at += 4;
    return true;
}

void PutBlock(Bytes& out, const Bytes& block)
{
    PutU32(out, static_cast<uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
}

bool GetBlock(const Bytes& data, size_t& at, Bytes& block)
{
    uint32_t size = 0;
    // A successful GetU32 leaves the offset within the data, so the subtraction cannot wrap, and a
    // claim of 0xFFFFFFFF is refused before anything is allocated. The offset then already stands
    // behind the length, so decoding cannot go on from it after a failure.
    if (!GetU32(data, at, size) || size > data.size() - at)
        return false;
    block.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
    return true;
}

void PutText(Bytes& out, const std::u16string& text)
{
    // The block's length counts bytes, not characters: "AB" becomes the length 4, then 41 00 42
    // 00. That is why GetText refuses an odd length.
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    PutBlock(out, bytes);
}

bool GetText(const Bytes& data, size_t& at, std::u16string& text)
{
    Bytes bytes;
    if (!GetBlock(data, at, bytes) || bytes.size() % 2 != 0)
        return false;
    text.clear();
    for (size_t i = 0; i < bytes.size(); i += 2)
        text += static_cast<char16_t>(ReadLe16(bytes.data() + i));
    return true;
}

bool ReceiveExactly(net::Socket socket, int32_t timeoutMs, uint8_t* into, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // The time-out starts anew for every piece that comes, so it limits silence and not the
        // whole wait.
        if (!net::WaitReadable(socket, timeoutMs))
            return false;
        const int64_t n = net::Receive(socket, into + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void SetLog(LogFunc log) { logFunc.store(log); }

void Log(const std::u16string& text)
{
    // Loaded once, so that a SetLog(nullptr) between the test and the call cannot lead to a call
    // through null.
    if (LogFunc log = logFunc.load())
        log(text);
}

Bytes MakeFrame(Kind kind, const Bytes& fields)
{
    Bytes frame;
    // The length counts itself and the kind byte, 4 + 1, so a frame without fields has length 5,
    // which is kMinFrame. Nothing is checked against kMaxFrame here; ReceiveFrame refuses a longer
    // frame.
    PutU32(frame, static_cast<uint32_t>(fields.size() + 5));
    frame.push_back(kind);
    frame.insert(frame.end(), fields.begin(), fields.end());
    return frame;
}

Bytes EncodeGuid(const Guid& guid) { return Bytes(guid.bytes.begin(), guid.bytes.end()); }

Bytes EncodeResult(HRESULT result)
{
    Bytes out;
    PutU32(out, static_cast<uint32_t>(result));
    return out;
}

Bytes EncodeDescription(const ApplicationDesc& desc)
{
    // This order is the wire format: DecodeDescription must read the same fields in the same
    // order.
    Bytes out = EncodeGuid(desc.instance);
    const Bytes application = EncodeGuid(desc.application);
    out.insert(out.end(), application.begin(), application.end());
    PutU32(out, desc.flags);
    PutU32(out, desc.maxPlayers);
    PutU32(out, desc.currentPlayers);
    PutText(out, desc.sessionName);
    PutBlock(out, desc.reservedData);
    PutBlock(out, desc.applicationReservedData);
    return out;
}

bool DecodeGuid(const Bytes& data, size_t& at, Guid& guid)
{
    if (at > data.size() || data.size() - at < 16)
        return false;
    for (size_t i = 0; i < 16; ++i)
        guid.bytes[i] = data[at + i];
    at += 16;
    return true;
}

bool DecodeResult(const Bytes& data, size_t& at, HRESULT& result)
{
    uint32_t value = 0;
    if (!GetU32(data, at, value))
        return false;
    result = static_cast<HRESULT>(value);
    return true;
}

bool DecodeDescription(const Bytes& data, size_t& at, ApplicationDesc& desc)
{
    // Stops at the first field that does not fit, so after false the description may be partly
    // filled.
    return DecodeGuid(data, at, desc.instance) && DecodeGuid(data, at, desc.application) &&
           GetU32(data, at, desc.flags) && GetU32(data, at, desc.maxPlayers) &&
           GetU32(data, at, desc.currentPlayers) && GetText(data, at, desc.sessionName) &&
           GetBlock(data, at, desc.reservedData) && GetBlock(data, at, desc.applicationReservedData);
}

bool SendAll(net::Socket socket, const Bytes& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const int64_t n = net::Send(socket, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Each accepted byte restarts the clock, so a slow peer that keeps taking data is never reported
// as stalled, however long the whole takes.
SendOutcome SendWithin(net::Socket socket, const Bytes& bytes, int32_t timeoutMs)
{
    size_t done = 0;
    auto progress = std::chrono::steady_clock::now();
    while (done < bytes.size()) {
        const ssize_t n = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            progress = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return is tested first because errno means something only after a negative one.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return SendOutcome::Gone;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - progress).count();
        if (waited >= timeoutMs)
            return SendOutcome::Stalled;
        pollfd ready{socket, POLLOUT, 0};
        // Waits for what is left: with a time-out of 2000 and 300 ms gone, 1700 ms. The result is
        // not needed, since the next send and the clock decide what happened.
        poll(&ready, 1, static_cast<int>(timeoutMs - waited));
    }
    return SendOutcome::Sent;
}

bool ReceiveFrame(net::Socket socket, int32_t timeoutMs, Kind& kind, Bytes& fields)
{
    uint8_t head[5];
    if (!ReceiveExactly(socket, timeoutMs, head, 4))
        return false;
    // The lower limit also keeps `length - 5` below from wrapping.
    const uint32_t length = ReadLe32(head);
    if (length < kMinFrame || length > kMaxFrame) {
        Log(u"^1DirectPlay: frame length refused, connection dropped\n");
        return false;
    }
    if (!ReceiveExactly(socket, timeoutMs, head + 4, 1))
        return false;
    kind = static_cast<Kind>(head[4]);
    // Grown as the bytes come, not by the length claimed: a peer that claims a megabyte
    // and sends a byte now and then costs what it sent.
    constexpr size_t kStep = 64u << 10;
    // For a length of 150005 the fields grow to 65536, 131072 and then 150000 bytes, each step
    // filled before the next.
    fields.clear();
    while (fields.size() < length - 5) {
        const size_t at = fields.size();
        fields.resize(std::min<size_t>(length - 5, at + kStep));
        if (!ReceiveExactly(socket, timeoutMs, fields.data() + at, fields.size() - at))
            return false;
    }
    return true;
}

// One Fill may bring several frames, so callers repeat this until NeedMore. The kind and fields
// are set only with Frame. BadLength consumes nothing, so the reader cannot get past such a frame.
FrameReader::Status FrameReader::Take(Kind& kind, Bytes& fields, uint32_t* length)
{
    const size_t have = buffer_.size() - start_;
    if (have < 4)
        return Status::NeedMore;
    const uint32_t claimed = ReadLe32(buffer_.data() + start_);
    if (length)
        *length = claimed;
    if (claimed < kMinFrame || claimed > maxFrame_)
        return Status::BadLength;
    if (have < claimed)
        return Status::NeedMore;
    kind = static_cast<Kind>(buffer_[start_ + 4]);
    fields.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + 5),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + claimed));
    // Only the start moves here; Fill erases the taken bytes later, so many small frames do not
    // shift the rest each time.
    start_ += claimed;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Status::Frame;
}

bool FrameReader::Fill(net::Socket socket)
{
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    uint8_t block[16384];
    const ssize_t n = recv(socket, block, sizeof block, MSG_DONTWAIT);
    if (n > 0) {
        Append(block, static_cast<size_t>(n));
        return true;
    }
    // An empty socket or an interrupted call is no failure; a return of 0 means the peer closed.
    // Frames already buffered can still be taken after false.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

} // namespace pf::dplay::wire
