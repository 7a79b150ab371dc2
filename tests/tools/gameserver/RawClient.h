#pragma once
// A player over a bare socket in the DirectPlay host's frames: it sends any bytes as a
// payload, and either reads what comes (counting the payloads and keeping each game
// message's id and first number) or leaves it lying, as a stalled client does.
#include "base/xMemoryStream.h"
#include "engine/net/zoNetClient.h"
#include "game/protocol/message.h"
#include "game/protocol/wire.h"
#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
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

    // Bytes as they are, frame or not.
    bool SendRaw(const std::vector<uint8_t>& bytes) { return pf::dplay::wire::SendAll(socket_, bytes); }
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
    // How many messages of the id (and, unless -1, with this first number: a
    // sub-state's, a player's) came so far.
    size_t Count(uint32_t id, int32_t value = -1) const
    {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& [got, number] : messages_)
            n += got == id && (value == -1 || number == value);
        return n;
    }
    // Waits until at least `count` such messages came; false after the time.
    bool WaitFor(uint32_t id, int32_t value = -1, size_t count = 1, int milliseconds = 30000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (Count(id, value) < count) {
            if (std::chrono::steady_clock::now() > end || Closed())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Closed() const { return closed_.load(); }

    bool connected = false;

private:
    void Read()
    {
        pf::dplay::wire::Kind kind{};
        pf::dplay::wire::Bytes fields;
        while (pf::dplay::wire::ReceiveFrame(socket_, 60000, kind, fields)) {
            if (kind != pf::dplay::wire::kData)
                continue;
            ++payloads_;
            x::mStream stream(fields.data(), static_cast<uint32_t>(fields.size()), true);
            snMsg::UnscrambleStream(stream);
            if (stream.Remaining() == 0)
                continue;
            const uint32_t id = stream.ReadPackedCount();
            int32_t target = 0, number = -1;
            stream >> target;
            if (stream.Remaining() >= 4)
                stream >> number;
            std::lock_guard lock(mutex_);
            messages_.emplace_back(id, number);
        }
        closed_ = true;
    }

    pf::net::Socket socket_;
    std::atomic<size_t> payloads_{0};
    std::atomic<bool> closed_{false};
    mutable std::mutex mutex_;
    std::vector<std::pair<uint32_t, int32_t>> messages_;
    std::thread reader_;
};

} // namespace gstest
