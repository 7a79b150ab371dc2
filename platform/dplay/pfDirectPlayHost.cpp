/*
 * Hosts a session for TCP clients: one thread accepts and admits connections, and each admitted
 * player gets a thread that reads and one that sends. A connection goes from Accept through
 * OnPendingFrame to Admit; Serve then runs the session to its end, and Reap joins the finished
 * thread. Outgoing frames pass through a queue per player, so the sending calls don't wait for the
 * network. mutex_ guards the players, the peers and the description, while each queueMutex guards
 * one player's queue and end reason; where both are needed, mutex_ is taken first.
 */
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

// Whole seconds read as seconds, the rest as milliseconds: 2000 gives "2 s", 1500 gives "1500 ms".
// The text is plain ASCII, so widening it character by character is enough.
std::u16string DurationText(int32_t ms)
{
    const std::string text = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
    return std::u16string(text.begin(), text.end());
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

// Serve copies both values when a session begins, so a change applies to the timing of later
// sessions. The silence is raised to at least one interval: 5000 and 1000 become 5000 and 5000.
void Host::SetLiveness(int32_t keepAliveIntervalMs, int32_t silenceTimeoutMs)
{
    keepAliveIntervalMs_ = std::max(keepAliveIntervalMs, 1);
    silenceTimeoutMs_ = std::max(silenceTimeoutMs, keepAliveIntervalMs_);
}

// A maxPlayers of 0 leaves the limit to the description, and if that is 0 too there is no limit.
// At least one connection may wait, because Accept takes the front of the waiting list once it is
// full and that list must not be empty then.
void Host::SetAdmission(uint32_t maxPlayers, uint32_t maxPending, int32_t admissionTimeoutMs)
{
    maxPlayers_ = maxPlayers;
    maxPending_ = std::max<uint32_t>(maxPending, 1);
    admissionTimeoutMs_ = std::max(admissionTimeoutMs, 1);
}

// The accept thread ends first, so no player can be admitted while the sessions are being ended.
Host::~Host()
{
    stop_ = true;
    if (acceptThread_.joinable())
        acceptThread_.join();
    TerminateAll();
    // The peers are moved out and joined without the lock, since each Serve needs mutex_ to finish
    // its own teardown.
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

// Port 0 lets the system choose, which is why port_ is read back from the socket. The thread
// starts last, when the listener and port_ are set.
bool Host::Start(uint16_t port)
{
    listener_ = net::OpenTcp();
    if (listener_ == net::kInvalidSocket)
        return false;
    net::SetReuseAddress(listener_, true);
    if (!net::BindLoopback(listener_, port) || !net::Listen(listener_, 64))
        return false;
    port_ = net::LocalPort(listener_);
    acceptThread_ = std::thread([this] { Accept(); });
    return true;
}

void Host::Accept()
{
    std::deque<Pending> pending;   // oldest first
    std::vector<pollfd> ready;
    // The poll times out after 20 ms, so stop_, the deadlines and the finished sessions are looked
    // at even when nothing arrives.
    while (!stop_) {
        // Entry 0 is the listener and entry i belongs to the waiting connection i - 1. New
        // connections are appended after the walk below, which keeps the two lists in step while
        // entries are erased.
        ready.assign(1, pollfd{listener_, POLLIN, 0});
        for (const Pending& p : pending)
            ready.push_back(pollfd{p.socket, POLLIN, 0});
        poll(ready.data(), ready.size(), 20);
        const Clock::time_point now = Clock::now();
        // Each waiting connection's bytes, its frames and its deadline; the new ones after.
        size_t i = 1;
        for (auto it = pending.begin(); it != pending.end(); ++i) {
            Pending& p = *it;
            bool keep = true;
            if (ready[i].revents != 0) {
                keep = p.reader.Fill(p.socket);
                wire::Kind kind{};
                wire::Bytes fields;
                uint32_t length = 0;
                for (wire::FrameReader::Status got; keep && (got = p.reader.Take(kind, fields, &length)) !=
                                                            wire::FrameReader::Status::NeedMore;) {
                    if (got == wire::FrameReader::Status::BadLength) {
                        wire::Log(u"^1DirectPlay: frame length refused, connection dropped\n");
                        keep = false;
                    } else {
                        keep = OnPendingFrame(p, kind, fields);
                    }
                }
            }
            // The time counts from the accept and isn't renewed by frames, so sending other kinds
            // of frame doesn't prolong the wait.
            if (keep && now - p.since >= std::chrono::milliseconds(admissionTimeoutMs_)) {
                wire::Log(u"^1DirectPlay: a connection did not ask to join within " + DurationText(admissionTimeoutMs_) +
                          u", dropped\n");
                keep = false;
            }
            if (keep) {
                ++it;
                continue;
            }
            // An admitted connection has handed its socket to its peer and holds kInvalidSocket
            // here; closing it would end the new session.
            if (p.socket != net::kInvalidSocket)
                net::Close(p.socket);
            it = pending.erase(it);
        }
        if (ready[0].revents != 0) {
            const net::Socket socket = net::Accept(listener_);
            if (socket != net::kInvalidSocket) {
                // Frames go out one by one as the game sends them: none waits for the
                // peer's acknowledgement of the one before.
                net::SetNoDelay(socket, true);
                if (pending.size() >= maxPending_) {
                    wire::Log(u"^1DirectPlay: too many connections wait to join, the oldest dropped\n");
                    net::Close(pending.front().socket);
                    pending.pop_front();
                }
                pending.push_back(Pending{socket, Clock::now()});
            }
        }
        Reap();
    }
    for (Pending& p : pending)
        net::Close(p.socket);
}

// Returns whether the connection goes on waiting. A query for another application is dropped
// without an answer, while a connect request for one is told kErrInvalidApplication.
bool Host::OnPendingFrame(Pending& pending, wire::Kind kind, const wire::Bytes& fields)
{
    size_t at = 0;
    Guid application;
    const bool ours = wire::DecodeGuid(fields, at, application) && application == desc_.application;
    if (kind == wire::kEnumQuery) {
        ++enumQueries_;
        if (!ours)
            return false;
        ApplicationDesc answer;
        {
            std::lock_guard lock(mutex_);
            answer = desc_;
            answer.currentPlayers = static_cast<uint32_t>(players_.size());
        }
        // A fresh socket has room for a description: never wait on it here.
        wire::SendWithin(pending.socket, wire::MakeFrame(wire::kEnumResponse, wire::EncodeDescription(answer)), 0);
        return false;
    }
    if (kind != wire::kConnectRequest)
        return true;   // of a kind unknown before the admission: skipped
    HRESULT result = kOk;
    {
        // The lock may be released before Admit takes it again: players are added on this thread
        // alone, so the count can only fall in between. With a limit of 4, the request that finds
        // 4 players is refused.
        std::lock_guard lock(mutex_);
        const uint32_t limit = maxPlayers_ != 0 ? maxPlayers_ : desc_.maxPlayers;
        if (!ours)
            result = kErrInvalidApplication;
        else if (limit != 0 && players_.size() >= limit)
            result = kErrSessionFull;
    }
    if (result != kOk) {
        wire::SendWithin(pending.socket, wire::MakeFrame(wire::kConnectReply, wire::EncodeResult(result)), 0);
        return false;
    }
    Admit(pending);
    return false;
}

// Holding mutex_ to the end also means that a handler called from the new Serve thread can't look
// for its player before the peer is in the list.
void Host::Admit(Pending& pending)
{
    std::lock_guard lock(mutex_);
    auto peer = std::make_unique<Peer>();
    peer->id = nextPlayer_++;
    peer->socket = pending.socket;
    pending.socket = net::kInvalidSocket;
    // Bytes the client sent right behind its connect request are already in the old reader and go
    // over to the new one, or they would be lost.
    const wire::Bytes rest = pending.reader.Rest();
    peer->reader.Append(rest.data(), rest.size());
    players_.push_back(peer->id);
    ApplicationDesc answer = desc_;
    answer.currentPlayers = static_cast<uint32_t>(players_.size());
    // Sent under the lock, as a renaming sends its description: a renaming that comes just
    // after the admission must not overtake its description, or the client would take the
    // old name for a change.
    Enqueue(*peer, wire::MakeFrame(wire::kConnectReply, wire::EncodeResult(kOk)));
    Enqueue(*peer, wire::MakeFrame(wire::kDescription, wire::EncodeDescription(answer)));
    // The Peer stays at its address when the unique_ptr moves, so both threads may keep this
    // pointer. The sender must exist before Serve starts, because Serve joins it.
    Peer* raw = peer.get();
    peer->sender = std::thread([this, raw] { SendQueued(*raw); });
    peer->thread = std::thread([this, raw] { Serve(*raw); });
    peers_.push_back(std::move(peer));
}

// Finished peers leave the list under the lock and are joined after it. Serve sets done as its
// last step, so the join is short.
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

// The first reason stays; later calls only confirm the end. It locks queueMutex itself and must
// not be called with that held.
void Host::EndWith(Peer& peer, const std::string& why)
{
    std::lock_guard lock(peer.queueMutex);
    if (peer.why.empty())
        peer.why = why;
    peer.ending = true;
}

// Runs a player's session on its own thread and calls the handlers without a lock, so they may
// call back into the host. Handlers for different players can run at the same time.
void Host::Serve(Peer& peer)
{
    if (onJoin)
        onJoin(peer.id);
    wire::Kind kind{};
    wire::Bytes fields;
    const auto interval = std::chrono::milliseconds(keepAliveIntervalMs_);
    const auto silence = std::chrono::milliseconds(silenceTimeoutMs_);
    // The silence runs from the first question after the last whole frame heard: a host
    // slow at asking or reading (its onReceive busy) never takes that for the player's,
    // and a player that sends a frame a byte at a time is silent all along.
    Clock::time_point asked = Clock::now();
    std::optional<Clock::time_point> silentSince;
    // A session being ended (dropped, stalled) hands over none of what it still holds.
    while (!stop_ && !peer.ending) {
        uint32_t length = 0;
        const wire::FrameReader::Status got = peer.reader.Take(kind, fields, &length);
        if (got == wire::FrameReader::Status::BadLength) {
            wire::Log(u"^1DirectPlay: frame length refused, connection dropped\n");
            EndWith(peer, "sent a frame length of " + std::to_string(length));
            break;
        }
        // A whole frame of whatever kind ends the silence, but data alone reaches the handler.
        if (got == wire::FrameReader::Status::Frame) {
            silentSince.reset();
            if (kind == wire::kData && onReceive)
                onReceive(peer.id, fields);
            continue;
        }
        // With an interval of 5 s and a silence of 15 s, a player quiet from the start is first
        // asked at 5 s and dropped at about 20 s.
        if (Clock::now() - asked >= interval) {
            asked = Clock::now();
            if (!silentSince)
                silentSince = asked;
            AskAlive(peer);
        }
        if (silentSince && Clock::now() - *silentSince >= silence) {
            wire::Log(u"^1DirectPlay: a player sent nothing for " + DurationText(silenceTimeoutMs_) + u", dropped\n");
            const std::u16string text = DurationText(silenceTimeoutMs_);
            EndWith(peer, "sent nothing whole for " + std::string(text.begin(), text.end()));
            break;
        }
        if (!net::WaitReadable(peer.socket, 20))
            continue;
        if (!peer.reader.Fill(peer.socket)) {
            EndWith(peer, "closed the connection");
            break;
        }
    }
    // Takes effect as a reason when none was recorded, as when stop_ ended the loop.
    EndWith(peer, "the host ends");
    {
        // From here Enqueue refuses new frames, and the sender empties what is queued and returns.
        // The lock is released before the join because the sender needs it.
        std::lock_guard lock(peer.queueMutex);
        peer.closing = true;
    }
    peer.queueReady.notify_all();
    peer.sender.join();
    {
        // The socket is closed after the sender is gone and under mutex_, so other calls see
        // either an open socket or kInvalidSocket, not a number the system may have reused.
        std::lock_guard lock(mutex_);
        std::erase(players_, peer.id);
        net::Close(peer.socket);
        peer.socket = net::kInvalidSocket;
    }
    if (onEnded)
        onEnded(peer.id, peer.why);
    if (onLeave)
        onLeave(peer.id);
    // Must stay last: once done is set, Reap may join this thread and destroy the peer.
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
            // An empty queue here means closing is set, since the wait ends for one or the other.
            // Frames queued before closing are thus still taken.
            if (peer.queue.empty())
                return;
            frame = std::move(peer.queue.front());
            peer.queue.pop_front();
            peer.queuedBytes -= frame.size();
            // A data frame with no payload has the same length, so the kind byte is checked too.
            if (frame.size() == wire::kMinFrame && frame[4] == wire::kKeepAlive)
                peer.keepAliveQueued = false;
        }
        // After a failure the frames are taken and discarded until Serve sets closing, which keeps
        // the thread alive for its join.
        if (failed)
            continue;
        const wire::SendOutcome outcome = wire::SendWithin(peer.socket, frame, kSendTimeoutMs);
        if (outcome == wire::SendOutcome::Sent)
            continue;
        failed = true;
        if (outcome == wire::SendOutcome::Stalled)
            wire::Log(u"^1DirectPlay: a player took nothing for 2 s, dropped\n");
        EndWith(peer, outcome == wire::SendOutcome::Stalled ? "took nothing for 2 s" : "the connection failed on sending");
        // Wakes Serve, which may be waiting on the same socket, and leaves closing it to Serve.
        shutdown(peer.socket, SHUT_RDWR);
    }
}

// Call with mutex_ held, since Serve changes the socket under it. True means queued, not
// delivered.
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
            // The reason is set directly because EndWith would lock queueMutex a second time.
            if (peer.why.empty())
                peer.why = "left more than " + std::to_string(kMaxQueuedBytes) + " bytes unread";
            peer.ending = true;
            shutdown(peer.socket, SHUT_RDWR);
            return false;
        }
        peer.queuedBytes += frame.size();
        peer.queue.push_back(std::move(frame));
    }
    peer.queueReady.notify_one();
    return true;
}

// At most one question waits in the queue, so a player who reads slowly doesn't collect them. The
// inner lock ends before Enqueue, which takes it again.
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

// Call with mutex_ held and use the result no longer than that, as Reap may remove the peer
// afterwards. Id 0 finds nobody.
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
    // Enqueue stands before the "or": the other way round, the first success would skip sending to
    // the remaining players.
    for (auto& peer : peers_)
        if (peer->id != 0 && !peer->done)
            any = Enqueue(*peer, frame) || any;
    return any;
}

// Records the reason before the shutdown, so that it comes ahead of the "closed the connection"
// Serve would give. The player still counts until Serve has finished.
bool Host::Drop(uint32_t player)
{
    std::lock_guard lock(mutex_);
    Peer* peer = FindPlayer(player);
    if (!peer || peer->socket == net::kInvalidSocket)
        return false;
    EndWith(*peer, "dropped by the server");
    shutdown(peer->socket, SHUT_RDWR);
    return true;
}

// Later admissions and queries answer with the new name too, as they copy desc_ under the same
// lock.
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

// Starts the end of each session without waiting for it; the destructor does the joining.
void Host::TerminateAll()
{
    std::lock_guard lock(mutex_);
    for (auto& peer : peers_)
        if (!peer->done && peer->socket != net::kInvalidSocket) {
            EndWith(*peer, "the host ends every session");
            shutdown(peer->socket, SHUT_RDWR);
        }
}

} // namespace pf::dplay
