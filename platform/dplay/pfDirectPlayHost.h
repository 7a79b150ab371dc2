#pragma once
#include "platform/dplay/pfDirectPlay.h"
#include "platform/dplay/pfDirectPlayWire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf::dplay {

// A host of one application in this process, reached by clients over TCP on loopback:
// it answers enumeration with its description, admits players up to its maximum, hands
// their payloads to onReceive and can send, rename the session and end it. Every player
// has its own queue of frames that its own thread sends, so that a player who takes
// nothing holds up nobody else; one who takes nothing for kSendTimeoutMs is dropped.
// A stopped process's kernel goes on taking a few frames, so every player is also asked
// for a keep-alive reply each interval; one from whom no whole frame comes for the
// silence time-out is dropped as well. Before its admission a connection has no thread:
// the accepting thread reads all of them, keeps at most kMaxPending (the oldest goes) and
// drops one that has not asked to join within kAdmissionTimeoutMs.
class Host {
public:
    static constexpr int32_t kSendTimeoutMs = 2000;
    // Far above what a sanitized client on a loaded two-core machine takes to answer: its
    // session thread answers without waiting for the game.
    static constexpr int32_t kKeepAliveIntervalMs = 1000;
    static constexpr int32_t kSilenceTimeoutMs = 10000;
    // Frames waiting for one player; more than this and the player is dropped as stalled
    // before its time-out, so that a stalled player never costs the host its memory.
    static constexpr size_t kMaxQueuedBytes = 16u << 20;
    static constexpr uint32_t kMaxPending = 64;
    static constexpr int32_t kAdmissionTimeoutMs = 5000;
    // Before admission a connection sends a GUID or two: a longer frame is no client's.
    static constexpr uint32_t kMaxPendingFrame = 1024;

    explicit Host(ApplicationDesc desc);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Listens on 127.0.0.1 and the given port (0: the system picks); false on failure.
    bool Start(uint16_t port = 0);
    uint16_t Port() const { return port_; }
    // Before Start: how often players are asked, and how long one may send nothing.
    void SetLiveness(int32_t keepAliveIntervalMs, int32_t silenceTimeoutMs);
    // Before Start: how many players are admitted at once (0: the description's maximum),
    // and how many connections may wait for their admission, for how long.
    void SetAdmission(uint32_t maxPlayers, uint32_t maxPending, int32_t admissionTimeoutMs);

    // Called on the host's threads: a player admitted (before any of its payloads), a
    // player's payload, a player gone (after its last payload; once for every join).
    // Set them before Start.
    std::function<void(uint32_t player)> onJoin;
    std::function<void(uint32_t player, const std::vector<uint8_t>& payload)> onReceive;
    std::function<void(uint32_t player)> onLeave;
    // Just before onLeave: why the session ended ("sent nothing for 10 s", "took nothing
    // for 2 s", "closed the connection", ...). Never called under the host's locks.
    std::function<void(uint32_t player, const std::string& why)> onEnded;

    uint32_t Players() const;
    uint32_t EnumQueries() const { return enumQueries_.load(); }
    // Queues the payload for one player, or for every one; false when there is none or
    // the payload is longer than a frame holds.
    bool SendTo(uint32_t player, const std::vector<uint8_t>& payload);
    bool SendToAll(const std::vector<uint8_t>& payload);
    // Ends one player's session; false for a player the host does not have.
    bool Drop(uint32_t player);
    void SetSessionName(const std::u16string& name);
    // Ends every player's session.
    void TerminateAll();

private:
    struct Peer {
        uint32_t id;
        int socket;
        std::thread thread;
        std::thread sender;
        std::atomic<bool> done{false};
        std::mutex queueMutex;
        std::condition_variable queueReady;
        std::deque<std::vector<uint8_t>> queue;
        size_t queuedBytes = 0;
        bool keepAliveQueued = false;   // one at most waits, however long the player stalls
        bool closing = false;
        std::string why;                // the first reason the session ends, under queueMutex
        std::atomic<bool> ending{false};   // nothing more is handed over once it is set
        wire::FrameReader reader;       // holds what came behind the request to join
    };
    struct Pending {
        int socket;
        std::chrono::steady_clock::time_point since;
        wire::FrameReader reader{kMaxPendingFrame};
    };

    void Accept();
    // A waiting connection's frame; false when it is done with (answered, admitted or
    // refused) and no longer waits.
    bool OnPendingFrame(Pending& pending, wire::Kind kind, const wire::Bytes& fields);
    void Admit(Pending& pending);
    void Serve(Peer& peer);
    static void EndWith(Peer& peer, const std::string& why);
    void SendQueued(Peer& peer);
    void Reap();
    // Under mutex_: the frame goes behind the peer's earlier ones.
    bool Enqueue(Peer& peer, std::vector<uint8_t> frame);
    void AskAlive(Peer& peer);
    Peer* FindPlayer(uint32_t player);

    ApplicationDesc desc_;
    int listener_ = -1;
    uint16_t port_ = 0;
    int32_t keepAliveIntervalMs_ = kKeepAliveIntervalMs;
    int32_t silenceTimeoutMs_ = kSilenceTimeoutMs;
    uint32_t maxPlayers_ = 0;
    uint32_t maxPending_ = kMaxPending;
    int32_t admissionTimeoutMs_ = kAdmissionTimeoutMs;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> enumQueries_{0};
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Peer>> peers_;
    std::vector<uint32_t> players_;
    uint32_t nextPlayer_ = 1;
    std::thread acceptThread_;
};

} // namespace pf::dplay
