#include "platform/dplay/pfDirectPlayHost.h"

#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"

#include <algorithm>
#include <sys/socket.h>

namespace pf::dplay {

Host::Host(ApplicationDesc desc) : desc_(std::move(desc)) {}

Host::~Host()
{
    stop_ = true;
    if (acceptThread_.joinable())
        acceptThread_.join();
    TerminateAll();
    std::vector<std::unique_ptr<Peer>> peers;
    {
        std::lock_guard lock(mutex_);
        peers.swap(peers_);
    }
    for (auto& peer : peers)
        if (peer->thread.joinable())
            peer->thread.join();
    net::Close(listener_);
}

bool Host::Start(uint16_t port)
{
    listener_ = net::OpenTcp();
    if (listener_ == net::kInvalidSocket)
        return false;
    net::SetReuseAddress(listener_, true);
    if (!net::BindLoopback(listener_, port) || !net::Listen(listener_, 16))
        return false;
    port_ = net::LocalPort(listener_);
    acceptThread_ = std::thread([this] { Accept(); });
    return true;
}

void Host::Accept()
{
    while (!stop_) {
        if (!net::WaitReadable(listener_, 20))
            continue;
        const net::Socket socket = net::Accept(listener_);
        if (socket == net::kInvalidSocket)
            continue;
        Reap();
        std::lock_guard lock(mutex_);
        auto peer = std::make_unique<Peer>();
        peer->id = 0;
        peer->socket = socket;
        Peer* raw = peer.get();
        peer->thread = std::thread([this, raw] { Serve(*raw); });
        peers_.push_back(std::move(peer));
    }
}

void Host::Reap()
{
    std::vector<std::unique_ptr<Peer>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = peers_.begin(); it != peers_.end();) {
            if ((*it)->done) {
                finished.push_back(std::move(*it));
                it = peers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& peer : finished)
        peer->thread.join();
}

void Host::Serve(Peer& peer)
{
    wire::Kind kind{};
    wire::Bytes fields;
    while (!stop_) {
        if (!net::WaitReadable(peer.socket, 20))
            continue;
        if (!wire::ReceiveFrame(peer.socket, 1000, kind, fields))
            break;
        size_t at = 0;
        Guid application;
        if (kind == wire::kEnumQuery) {
            ++enumQueries_;
            if (!wire::DecodeGuid(fields, at, application) || !(application == desc_.application))
                break;
            ApplicationDesc answer;
            {
                std::lock_guard lock(mutex_);
                answer = desc_;
                answer.currentPlayers = static_cast<uint32_t>(players_.size());
            }
            wire::SendAll(peer.socket, wire::MakeFrame(wire::kEnumResponse, wire::EncodeDescription(answer)));
            break;
        }
        if (kind == wire::kConnectRequest && peer.id == 0) {
            HRESULT result = kOk;
            ApplicationDesc answer;
            {
                std::lock_guard lock(mutex_);
                if (!wire::DecodeGuid(fields, at, application) || !(application == desc_.application))
                    result = kErrInvalidApplication;
                else if (desc_.maxPlayers != 0 && players_.size() >= desc_.maxPlayers)
                    result = kErrSessionFull;
                if (result == kOk) {
                    peer.id = nextPlayer_++;
                    players_.push_back(peer.id);
                }
                answer = desc_;
                answer.currentPlayers = static_cast<uint32_t>(players_.size());
                // Sent under the lock, as a renaming sends its description: a renaming
                // that comes just after the admission must not overtake its description,
                // or the client would take the old name for a change.
                wire::SendAll(peer.socket, wire::MakeFrame(wire::kConnectReply, wire::EncodeResult(result)));
                if (result == kOk)
                    wire::SendAll(peer.socket, wire::MakeFrame(wire::kDescription, wire::EncodeDescription(answer)));
            }
            if (result != kOk)
                break;
            continue;
        }
        if (kind == wire::kData && peer.id != 0 && onReceive)
            onReceive(peer.id, fields);
    }
    std::lock_guard lock(mutex_);
    std::erase(players_, peer.id);
    net::Close(peer.socket);
    peer.socket = net::kInvalidSocket;
    peer.done = true;
}

uint32_t Host::Players() const
{
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(players_.size());
}

bool Host::SendToAll(const std::vector<uint8_t>& payload)
{
    std::lock_guard lock(mutex_);
    bool any = false;
    for (auto& peer : peers_)
        if (peer->id != 0 && !peer->done && peer->socket != net::kInvalidSocket)
            any = wire::SendAll(peer->socket, wire::MakeFrame(wire::kData, payload)) || any;
    return any;
}

void Host::SetSessionName(const std::u16string& name)
{
    std::lock_guard lock(mutex_);
    desc_.sessionName = name;
    ApplicationDesc answer = desc_;
    answer.currentPlayers = static_cast<uint32_t>(players_.size());
    for (auto& peer : peers_)
        if (peer->id != 0 && !peer->done && peer->socket != net::kInvalidSocket)
            wire::SendAll(peer->socket, wire::MakeFrame(wire::kDescription, wire::EncodeDescription(answer)));
}

void Host::TerminateAll()
{
    std::lock_guard lock(mutex_);
    for (auto& peer : peers_)
        if (!peer->done && peer->socket != net::kInvalidSocket)
            shutdown(peer->socket, SHUT_RDWR);
}

} // namespace pf::dplay
