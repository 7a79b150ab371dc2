#pragma once
// The network harness's own peers on loopback: a UDP peer that answers every datagram
// and a TCP peer that answers every connection, each with the answer of the moment, and
// the harness's own network where the system grants one.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace fuzz {

// Moves the process into a network of its own that has only loopback, up: nothing a
// reader does can reach another machine. False where the system does not allow it.
bool UseOwnNetwork();

class Peer {
public:
    virtual ~Peer();
    void SetAnswer(const std::vector<uint8_t>& answer);
    uint16_t Port() const { return port_; }
    int Served() const { return served_.load(); }

protected:
    std::vector<uint8_t> Answer();
    void Run(void (Peer::*loop)());

    int socket_ = -1;
    uint16_t port_ = 0;
    std::atomic<int> served_{0};
    std::atomic<bool> stop_{false};

private:
    std::mutex mutex_;
    std::vector<uint8_t> answer_;
    std::thread thread_;
};

class UdpPeer : public Peer {
public:
    void Start();

private:
    void Loop();
};

// Reads what the client sends first, answers, closes its sending side and waits for the
// client to close.
class TcpPeer : public Peer {
public:
    void Start();

private:
    void Loop();
};

// A game server's discovery answer naming the program, a server and the TCP port.
std::vector<uint8_t> StandardDiscoveryAnswer(uint16_t port);

} // namespace fuzz
