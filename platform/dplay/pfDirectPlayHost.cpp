#include "platform/dplay/pfDirectPlayHost.h"

#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

namespace pf::dplay {

namespace {

using Clock = std::chrono::steady_clock;

std::u16string DurationText(int32_t ms)
{
    const std::string text = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
    return std::u16string(text.begin(), text.end());
}

enum class SendOutcome : uint8_t { Sent, Stalled, Gone };

// Sends all of it without blocking the thread past the time-out since the last byte the
// peer took.
SendOutcome SendWithin(net::Socket socket, const std::vector<uint8_t>& bytes, int32_t timeoutMs)
{
    size_t done = 0;
    Clock::time_point progress = Clock::now();
    while (done < bytes.size()) {
        const ssize_t n = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            progress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return SendOutcome::Gone;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - progress).count();
        if (waited >= timeoutMs)
            return SendOutcome::Stalled;
        pollfd ready{socket, POLLOUT, 0};
        poll(&ready, 1, static_cast<int>(timeoutMs - waited));
    }
    return SendOutcome::Sent;
}

// A frame longer than a client reads would end its session.
bool Fits(const std::vector<uint8_t>& payload)
{
    if (payload.size() <= wire::kMaxFrame - wire::kMinFrame)
        return true;
    wire::Log(u"^1DirectPlay: a payload too long to send was refused\n");
    return false;
}

} // namespace

Host::Host(ApplicationDesc desc) : desc_(std::move(desc)) {}

void Host::SetLiveness(int32_t keepAliveIntervalMs, int32_t silenceTimeoutMs)
{
    keepAliveIntervalMs_ = std::max(keepAliveIntervalMs, 1);
    silenceTimeoutMs_ = std::max(silenceTimeoutMs, keepAliveIntervalMs_);
}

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
        // Frames go out one by one as the game sends them: none waits for the peer's
        // acknowledgement of the one before.
        net::SetNoDelay(socket, true);
        Reap();
        std::lock_guard lock(mutex_);
        auto peer = std::make_unique<Peer>();
        peer->id = 0;
        peer->socket = socket;
        Peer* raw = peer.get();
        peer->sender = std::thread([this, raw] { SendQueued(*raw); });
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
    const auto interval = std::chrono::milliseconds(keepAliveIntervalMs_);
    const auto silence = std::chrono::milliseconds(silenceTimeoutMs_);
    // The silence runs from the first question after the last frame heard, and only while
    // nothing waits to be read: a host slow at asking or reading (its onReceive busy) never
    // takes that for the player's. A connection not yet admitted is silent from its start.
    Clock::time_point asked = Clock::now();
    std::optional<Clock::time_point> silentSince = asked;
    while (!stop_) {
        if (peer.id != 0 && Clock::now() - asked >= interval) {
            asked = Clock::now();
            if (!silentSince)
                silentSince = asked;
            AskAlive(peer);
        }
        if (!net::WaitReadable(peer.socket, 20)) {
            if (!silentSince || Clock::now() - *silentSince < silence)
                continue;
            wire::Log(u"^1DirectPlay: a player sent nothing for " + DurationText(silenceTimeoutMs_) + u", dropped\n");
            break;
        }
        if (!wire::ReceiveFrame(peer.socket, 1000, kind, fields))
            break;
        silentSince.reset();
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
            std::lock_guard lock(mutex_);
            Enqueue(peer, wire::MakeFrame(wire::kEnumResponse, wire::EncodeDescription(answer)));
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
                Enqueue(peer, wire::MakeFrame(wire::kConnectReply, wire::EncodeResult(result)));
                if (result == kOk)
                    Enqueue(peer, wire::MakeFrame(wire::kDescription, wire::EncodeDescription(answer)));
            }
            if (result != kOk)
                break;
            if (onJoin)
                onJoin(peer.id);
            continue;
        }
        if (kind == wire::kData && peer.id != 0 && onReceive)
            onReceive(peer.id, fields);
    }
    {
        std::lock_guard lock(peer.queueMutex);
        peer.closing = true;
    }
    peer.queueReady.notify_all();
    peer.sender.join();
    {
        std::lock_guard lock(mutex_);
        std::erase(players_, peer.id);
        net::Close(peer.socket);
        peer.socket = net::kInvalidSocket;
    }
    if (peer.id != 0 && onLeave)
        onLeave(peer.id);
    peer.done = true;
}

void Host::SendQueued(Peer& peer)
{
    bool failed = false;
    for (;;) {
        std::vector<uint8_t> frame;
        {
            std::unique_lock lock(peer.queueMutex);
            peer.queueReady.wait(lock, [&] { return !peer.queue.empty() || peer.closing; });
            if (peer.queue.empty())
                return;
            frame = std::move(peer.queue.front());
            peer.queue.pop_front();
            peer.queuedBytes -= frame.size();
            if (frame.size() == wire::kMinFrame && frame[4] == wire::kKeepAlive)
                peer.keepAliveQueued = false;
        }
        if (failed)
            continue;
        const SendOutcome outcome = SendWithin(peer.socket, frame, kSendTimeoutMs);
        if (outcome == SendOutcome::Sent)
            continue;
        failed = true;
        if (outcome == SendOutcome::Stalled)
            wire::Log(u"^1DirectPlay: a player took nothing for 2 s, dropped\n");
        shutdown(peer.socket, SHUT_RDWR);
    }
}

bool Host::Enqueue(Peer& peer, std::vector<uint8_t> frame)
{
    if (peer.socket == net::kInvalidSocket)
        return false;
    {
        std::lock_guard lock(peer.queueMutex);
        if (peer.closing)
            return false;
        if (peer.queuedBytes + frame.size() > kMaxQueuedBytes) {
            wire::Log(u"^1DirectPlay: a player's queue is full, dropped\n");
            shutdown(peer.socket, SHUT_RDWR);
            return false;
        }
        peer.queuedBytes += frame.size();
        peer.queue.push_back(std::move(frame));
    }
    peer.queueReady.notify_one();
    return true;
}

void Host::AskAlive(Peer& peer)
{
    std::lock_guard lock(mutex_);
    {
        std::lock_guard queueLock(peer.queueMutex);
        if (peer.keepAliveQueued)
            return;
        peer.keepAliveQueued = true;
    }
    Enqueue(peer, wire::MakeFrame(wire::kKeepAlive, {}));
}

Host::Peer* Host::FindPlayer(uint32_t player)
{
    for (auto& peer : peers_)
        if (player != 0 && peer->id == player && !peer->done)
            return peer.get();
    return nullptr;
}

uint32_t Host::Players() const
{
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(players_.size());
}

bool Host::SendTo(uint32_t player, const std::vector<uint8_t>& payload)
{
    if (!Fits(payload))
        return false;
    std::lock_guard lock(mutex_);
    Peer* peer = FindPlayer(player);
    return peer && Enqueue(*peer, wire::MakeFrame(wire::kData, payload));
}

bool Host::SendToAll(const std::vector<uint8_t>& payload)
{
    if (!Fits(payload))
        return false;
    std::lock_guard lock(mutex_);
    bool any = false;
    const std::vector<uint8_t> frame = wire::MakeFrame(wire::kData, payload);
    for (auto& peer : peers_)
        if (peer->id != 0 && !peer->done)
            any = Enqueue(*peer, frame) || any;
    return any;
}

bool Host::Drop(uint32_t player)
{
    std::lock_guard lock(mutex_);
    Peer* peer = FindPlayer(player);
    if (!peer || peer->socket == net::kInvalidSocket)
        return false;
    shutdown(peer->socket, SHUT_RDWR);
    return true;
}

void Host::SetSessionName(const std::u16string& name)
{
    std::lock_guard lock(mutex_);
    desc_.sessionName = name;
    ApplicationDesc answer = desc_;
    answer.currentPlayers = static_cast<uint32_t>(players_.size());
    const std::vector<uint8_t> frame = wire::MakeFrame(wire::kDescription, wire::EncodeDescription(answer));
    for (auto& peer : peers_)
        if (peer->id != 0 && !peer->done)
            Enqueue(*peer, frame);
}

void Host::TerminateAll()
{
    std::lock_guard lock(mutex_);
    for (auto& peer : peers_)
        if (!peer->done && peer->socket != net::kInvalidSocket)
            shutdown(peer->socket, SHUT_RDWR);
}

} // namespace pf::dplay
