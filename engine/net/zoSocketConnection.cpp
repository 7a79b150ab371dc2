/*
 * Turns a TCP byte stream into messages and back. Outgoing messages are serialised, given a length
 * and appended to pending_, from which Flush feeds the socket as far as it accepts data. Poll
 * flushes first, then drains the socket and collects bytes in receiveStream_ until a frame is
 * whole, which Decode turns into a message. Both directions keep their state between calls, so a
 * frame may span many of them. Once Poll or Send returns false, the owner has to drop the
 * connection.
 */
#include "engine/net/zoSocketConnection.h"

#include "base/xStr.h"
#include "engine/net/zoMessageRegistry.h"
#include "engine/net/zoNetLog.h"
#include "platform/os/pfLittleEndian.h"

#include <algorithm>

namespace zo {

namespace {

// A length with the top bit set comes out negative and so fails the kMinFrame check in Poll.
int32_t ReadLength(const uint8_t* bytes)
{
    return static_cast<int32_t>(pf::ReadLe32(bytes));
}

} // namespace

// Takes over the socket; the destructor closes it.
SocketConnection::SocketConnection(pf::net::Socket socket) : socket_(socket) {}

SocketConnection::~SocketConnection()
{
    if (socket_ != pf::net::kInvalidSocket)
        pf::net::Close(socket_);
}

bool SocketConnection::SendMessage(NetMsg::Message& message)
{
    // One stream serves every message: a send is finished with it before the next.
    messageStream_.position = 0;
    messageStream_.size = 0;
    message.Write(messageStream_);
    return Send(messageStream_);
}

bool SocketConnection::Send(const x::mStream& stream, int32_t)
{
    sendStream_.position = 0;
    sendStream_.size = 0;
    // Holds the place of the length, which is written over it once the size is known. The length
    // counts itself: a 10-byte message gives a total of 14.
    sendStream_ << int32_t(0);
    if (stream.size > 0)
        sendStream_.Write(stream.buffer, stream.size);
    const int32_t total = static_cast<int32_t>(sendStream_.size);
    sendStream_.position = 0;
    sendStream_ << total;
    // Tested before the frame is appended, so a refused frame leaves no part of itself in
    // pending_.
    if (PendingBytes() + sendStream_.size > kMaxPendingBytes) {
        NetLog(u"^1SocketConnection: the peer takes no data, connection dropped\n");
        return false;
    }
    pending_.insert(pending_.end(), sendStream_.buffer, sendStream_.buffer + sendStream_.size);
    return Flush();
}

bool SocketConnection::Flush()
{
    while (PendingBytes() > 0) {
        const int64_t n = pf::net::Send(socket_, pending_.data() + pendingStart_, PendingBytes());
        if (n < 0) {
            const pf::net::SocketError error = pf::net::LastSocketError();
            if (error == pf::net::SocketError::ConnectionReset)
                return false;
            break;   // would block, or a passing failure: the rest goes out later
        }
        if (n == 0)
            break;
        // Sent bytes are skipped, not erased: after 3000 of 5000 bytes, pendingStart_ is 3000 and
        // 2000 remain. The vector is emptied only when all have gone, which spares moving the rest
        // after each partial send.
        pendingStart_ += static_cast<size_t>(n);
    }
    if (pendingStart_ == pending_.size()) {
        pending_.clear();
        pendingStart_ = 0;
    }
    return true;
}

bool SocketConnection::Poll(MessageList& queue)
{
    if (!Flush())
        return false;
    for (;;) {
        const int64_t n = pf::net::Receive(socket_, chunk_, sizeof chunk_);
        if (n == 0)
            return false;
        // Would-block means that everything that had arrived is read and the connection lives;
        // another error ends it.
        if (n < 0)
            return pf::net::LastSocketError() == pf::net::SocketError::WouldBlock;
        const uint8_t* bytes = chunk_;
        size_t left = static_cast<size_t>(n);
        while (left > 0) {
            // A negative expected_ means the length is still being collected. If 3 of its bytes
            // came last time, take is 1 and the rest of the chunk belongs to the body.
            if (expected_ < 0) {
                // The length first; it arrives in as many pieces as the network likes.
                const size_t take = std::min<size_t>(left, 4 - receiveStream_.size);
                receiveStream_.position = receiveStream_.size;
                receiveStream_.Write(bytes, static_cast<uint32_t>(take));
                bytes += take;
                left -= take;
                if (receiveStream_.size < 4)
                    continue;
                const int32_t length = ReadLength(receiveStream_.buffer);
                // The lower bound also protects the subtraction below: the stream already holds 4
                // bytes, and a smaller expected_ would wrap to a huge unsigned count.
                if (length < kMinFrame || length > kMaxFrame) {
                    NetLog(u"^1SocketConnection: frame length " + x::IntToStr(length) +
                           u" refused, connection dropped\n");
                    return false;
                }
                expected_ = length;
                continue;
            }
            // expected_ includes the 4 length bytes already in the stream, so a frame of 20 takes
            // at most 16 more. What is left of the chunk starts the next frame.
            const size_t take = std::min<size_t>(left, static_cast<size_t>(expected_) - receiveStream_.size);
            receiveStream_.position = receiveStream_.size;
            receiveStream_.Write(bytes, static_cast<uint32_t>(take));
            bytes += take;
            left -= take;
            if (receiveStream_.size == static_cast<uint32_t>(expected_)) {
                receiveStream_.position = 4;
                Decode(receiveStream_, queue);
                // Emptied whatever Decode consumed, so a message that read too little or failed
                // cannot shift the start of the next frame.
                receiveStream_.position = 0;
                receiveStream_.size = 0;
                expected_ = -1;
            }
        }
    }
}

void SocketConnection::Decode(x::mStream& stream, MessageList& queue)
{
    // A message that cannot read itself is dropped; the next frame goes on.
    if (x::H<NetMsg::Message> message = NetMsg::ReadMessage(stream))
        queue.push_back(message);
}

} // namespace zo
