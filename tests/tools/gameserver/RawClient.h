#pragma once
// A player over a bare socket in the DirectPlay host's frames: it sends any bytes as a
// payload, and either reads what comes (counting the payloads) or leaves it lying, as a
// stalled client does.
#include "base/xMemoryStream.h"
#include "engine/net/zoNetClient.h"
#include "game/protocol/message.h"
#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"

#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <vector>

namespace gstest {

class RawClient {
public:
    RawClient(uint16_t port, bool reads) : socket_(pf::net::OpenTcp())
    {
        if (!reads) {
            // A small window: a few frames fill what the kernel keeps for it.
            const int small = 4096;
            setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        connected = pf::net::Connect(socket_, pf::net::SocketAddress::Make({127, 0, 0, 1}, port)) &&
                    pf::dplay::wire::SendAll(socket_, pf::dplay::wire::MakeFrame(pf::dplay::wire::kConnectRequest,
                                                                                 pf::dplay::wire::EncodeGuid(ne::kGameApplication)));
        if (reads && connected)
            reader_ = std::thread([this] { Read(); });
    }
    ~RawClient()
    {
        shutdown(socket_, SHUT_RDWR);
        if (reader_.joinable())
            reader_.join();
        pf::net::Close(socket_);
    }

    bool SendPayload(const std::vector<uint8_t>& payload)
    {
        return pf::dplay::wire::SendAll(socket_, pf::dplay::wire::MakeFrame(pf::dplay::wire::kData, payload));
    }
    // The message as the game writes it: id, target, fields, scrambled.
    bool Send(snMsg::Message& message)
    {
        x::mStream stream(64);
        message.Write(stream);
        return SendPayload(std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size));
    }
    size_t Payloads() const { return payloads_.load(); }
    bool Closed() const { return closed_.load(); }

    bool connected = false;

private:
    void Read()
    {
        pf::dplay::wire::Kind kind{};
        pf::dplay::wire::Bytes fields;
        while (pf::dplay::wire::ReceiveFrame(socket_, 60000, kind, fields))
            if (kind == pf::dplay::wire::kData)
                ++payloads_;
        closed_ = true;
    }

    pf::net::Socket socket_;
    std::atomic<size_t> payloads_{0};
    std::atomic<bool> closed_{false};
    std::thread reader_;
};

} // namespace gstest
