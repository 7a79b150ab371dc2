#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace test {

// A relay on 127.0.0.1 between one client and a server there, passing the socket
// transport's frames both ways whole, until it is told to stall: from then on it reads
// nothing more of the client, keeps its socket open, passes nothing of the server on and
// sends the client only the frame given, over and over, as a server would that keeps
// asking and never takes an answer. Its receive buffer is small, so that a client's
// answers fill the connection soon.
class StallingRelay {
public:
    explicit StallingRelay(uint16_t serverPort);
    ~StallingRelay();
    StallingRelay(const StallingRelay&) = delete;
    StallingRelay& operator=(const StallingRelay&) = delete;

    uint16_t Port() const { return port_; }
    void Stall(std::vector<uint8_t> flood);
    bool Stalled() const { return stalled_.load(); }
    // The flood's frames the client took so far, and whether it closed its end since.
    uint64_t FramesTaken() const { return taken_.load(); }
    bool ClientGone() const { return clientGone_.load(); }

private:
    void Run();
    void Relay(int client, int server);

    uint16_t serverPort_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::vector<uint8_t> flood_;
    std::atomic<bool> stall_{false}, stalled_{false}, stop_{false}, clientGone_{false};
    std::atomic<uint64_t> taken_{0};
    std::thread thread_;
};

} // namespace test
