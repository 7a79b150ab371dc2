#pragma once
#include "platform/dplay/pfDirectPlay.h"
#include "platform/net/pfSocket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pf::dplay::wire {

// Our own protocol between client and host, in the socket transport's frames: a 4-byte
// little-endian total length, then a kind byte and the kind's fields. Both ends skip a
// frame of a kind they do not know, so that a newer peer never breaks an older one.
enum Kind : uint8_t {
    kEnumQuery = 1,       // application GUID
    kEnumResponse = 2,    // application description
    kConnectRequest = 3,  // application GUID
    kConnectReply = 4,    // result
    kData = 5,            // the payload
    kDescription = 6,     // application description, after a change
    kKeepAlive = 7,       // nothing: the host asks whether the player's session still runs
    kKeepAliveReply = 8,  // nothing: the client's session answers at once
};

constexpr uint32_t kMinFrame = 5;
constexpr uint32_t kMaxFrame = 1u << 20;

using Bytes = std::vector<uint8_t>;

// Builds a frame of one kind around its fields.
Bytes MakeFrame(Kind kind, const Bytes& fields);
Bytes EncodeGuid(const Guid& guid);
Bytes EncodeResult(HRESULT result);
Bytes EncodeDescription(const ApplicationDesc& desc);

// Readers that never read past the data; false for data that do not hold the field.
bool DecodeGuid(const Bytes& data, size_t& at, Guid& guid);
bool DecodeResult(const Bytes& data, size_t& at, HRESULT& result);
bool DecodeDescription(const Bytes& data, size_t& at, ApplicationDesc& desc);

// Sends all of it; false when the connection is gone.
bool SendAll(net::Socket socket, const Bytes& bytes);
enum class SendOutcome : uint8_t { Sent, Stalled, Gone };
// Sends all of it without blocking past the time-out since the last byte the peer took.
SendOutcome SendWithin(net::Socket socket, const Bytes& bytes, int32_t timeoutMs);
// Reads one frame from a blocking socket, waiting at most the time for each piece.
// False on time-out, close, failure or a length outside kMinFrame..kMaxFrame.
bool ReceiveFrame(net::Socket socket, int32_t timeoutMs, Kind& kind, Bytes& fields);

// Frames out of a socket's bytes as they come, for a reader that waits on several sockets
// or must not be held by a peer that sends a frame a byte at a time. It keeps no more than
// the bytes that came, whatever length a frame claims.
class FrameReader {
public:
    explicit FrameReader(uint32_t maxFrame = kMaxFrame) : maxFrame_(maxFrame) {}
    enum class Status : uint8_t { Frame, NeedMore, BadLength };
    // A whole frame of the bytes read so far, if one is there; BadLength for a length
    // outside kMinFrame and the reader's maximum (in `length`).
    Status Take(Kind& kind, Bytes& fields, uint32_t* length = nullptr);
    // Reads what the socket holds now, without waiting; false when the peer closed or the
    // connection failed.
    bool Fill(net::Socket socket);
    void Append(const uint8_t* data, size_t size) { buffer_.insert(buffer_.end(), data, data + size); }
    // The bytes behind the frames taken.
    Bytes Rest() const { return Bytes(buffer_.begin() + static_cast<std::ptrdiff_t>(start_), buffer_.end()); }

private:
    uint32_t maxFrame_;
    Bytes buffer_;
    size_t start_ = 0;
};

// Where refused input is reported; nothing until the engine sets it.
using LogFunc = void (*)(const std::u16string& text);
void SetLog(LogFunc log);
void Log(const std::u16string& text);

} // namespace pf::dplay::wire
