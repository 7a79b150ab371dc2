#pragma once
// Hostile connections to the game server over bare sockets, each stopping by itself:
// IdleClient joins the transport, answers every keep-alive and never logs in; Trickler
// never finishes its request to join, sending it a byte at a time.
#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"
#include "engine/net/zoNetClient.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace gstest {

namespace wire = pf::dplay::wire;

// The threads of this process, as the kernel counts them.
inline int ProcessThreads()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}

// Whether the server has closed the socket (without waiting).
inline bool ClosedByPeer(pf::net::Socket socket)
{
    char byte = 0;
    const ssize_t n = recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

class IdleClient {
public:
    explicit IdleClient(uint16_t port) : socket_(pf::net::OpenTcp())
    {
        if (!pf::net::Connect(socket_, pf::net::SocketAddress::Make({127, 0, 0, 1}, port)) ||
            !wire::SendAll(socket_, wire::MakeFrame(wire::kConnectRequest, wire::EncodeGuid(ne::kGameApplication))))
            return;
        thread_ = std::thread([this] { Answer(); });
    }
    ~IdleClient()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        pf::net::Close(socket_);
    }
    bool Closed() const { return closed_.load(); }
    size_t KeepAlives() const { return keepAlives_.load(); }

private:
    // Until the server closes or the test ends, a minute at most.
    void Answer()
    {
        wire::FrameReader reader;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            if (!pf::net::WaitReadable(socket_, 20))
                continue;
            if (!reader.Fill(socket_))
                break;
            wire::Kind kind{};
            wire::Bytes fields;
            while (reader.Take(kind, fields) == wire::FrameReader::Status::Frame)
                if (kind == wire::kKeepAlive) {
                    ++keepAlives_;
                    wire::SendAll(socket_, wire::MakeFrame(wire::kKeepAliveReply, {}));
                }
        }
        closed_ = true;
    }

    pf::net::Socket socket_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, closed_{false};
    std::atomic<size_t> keepAlives_{0};
};

class Trickler {
public:
    explicit Trickler(uint16_t port) : socket_(pf::net::OpenTcp())
    {
        connected = pf::net::Connect(socket_, pf::net::SocketAddress::Make({127, 0, 0, 1}, port));
        frame_ = wire::MakeFrame(wire::kConnectRequest, wire::EncodeGuid(ne::kGameApplication));
        // It claims a frame of a thousand bytes, which at its pace takes minutes.
        frame_[0] = 0xE8, frame_[1] = 0x03, frame_[2] = 0, frame_[3] = 0;
        frame_.resize(1000, 0);
    }
    ~Trickler() { pf::net::Close(socket_); }
    // One more byte; false once the server has closed.
    bool Step()
    {
        if (ClosedByPeer(socket_))
            return false;
        send(socket_, &frame_[sent_ % frame_.size()], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ++sent_;
        return true;
    }

    bool connected = false;

private:
    pf::net::Socket socket_;
    wire::Bytes frame_;
    size_t sent_ = 0;
};

} // namespace gstest
