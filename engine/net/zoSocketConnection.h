#pragma once
#include "base/xMemoryStream.h"
#include "engine/net/zoNetMessage.h"
#include "platform/net/pfSocket.h"

#include <cstdint>
#include <vector>

namespace zo {

using MessageList = std::vector<x::H<NetMsg::Message>>;

// One TCP connection carrying frames: a 4-byte little-endian total length, then one
// message as its Write produced it. Sends that the socket takes only in part are kept
// and finished before anything newer, so a frame is never cut or interleaved.
class SocketConnection : public x::RefCount {
public:
    static constexpr int32_t kMinFrame = 5;             // the length and a one-byte id
    static constexpr int32_t kMaxFrame = 1 << 20;
    static constexpr size_t kMaxPendingBytes = 8u << 20;   // a peer that stops reading

    explicit SocketConnection(pf::net::Socket socket);
    ~SocketConnection() override;
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    using x::RefCount::Poll;   // the object's frame hook, which this one does not replace
    // Reads what has arrived and decodes every complete frame into the queue. False
    // when the peer closed, the connection failed or a frame length was refused.
    virtual bool Poll(MessageList& queue);
    // Frames the stream's bytes and sends them. False when the connection is gone.
    virtual bool Send(const x::mStream& stream, int32_t unused = 0);
    // One frame's message, the stream's position just behind the length.
    virtual void Decode(x::mStream& stream, MessageList& queue);

    bool SendMessage(NetMsg::Message& message);
    // Sends what earlier sends left over; false when the connection is gone.
    bool Flush();
    size_t PendingBytes() const { return pending_.size() - pendingStart_; }
    pf::net::Socket GetSocket() const { return socket_; }

private:
    pf::net::Socket socket_;
    x::mStream messageStream_{1024};   // each message's own bytes, before the frame
    x::mStream sendStream_{1024};
    x::mStream receiveStream_{1024};
    int32_t expected_ = -1;
    std::vector<uint8_t> pending_;
    size_t pendingStart_ = 0;
    uint8_t chunk_[4096];
};

} // namespace zo
