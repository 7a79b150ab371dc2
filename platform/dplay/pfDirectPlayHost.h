#pragma once
#include "platform/dplay/pfDirectPlay.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pf::dplay {

// A host of one application in this process, reached by clients over TCP on loopback:
// it answers enumeration with its description, admits players up to its maximum, hands
// their payloads to onReceive and can send, rename the session and end it.
class Host {
public:
    explicit Host(ApplicationDesc desc);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Listens on 127.0.0.1 and the given port (0: the system picks); false on failure.
    bool Start(uint16_t port = 0);
    uint16_t Port() const { return port_; }

    // Called on the host's threads with a player's payload.
    std::function<void(uint32_t player, const std::vector<uint8_t>& payload)> onReceive;

    uint32_t Players() const;
    uint32_t EnumQueries() const { return enumQueries_.load(); }
    bool SendToAll(const std::vector<uint8_t>& payload);
    void SetSessionName(const std::u16string& name);
    // Ends every player's session.
    void TerminateAll();

private:
    struct Peer {
        uint32_t id;
        int socket;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void Accept();
    void Serve(Peer& peer);
    void Reap();

    ApplicationDesc desc_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> enumQueries_{0};
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Peer>> peers_;
    std::vector<uint32_t> players_;
    uint32_t nextPlayer_ = 1;
    std::thread acceptThread_;
};

} // namespace pf::dplay
