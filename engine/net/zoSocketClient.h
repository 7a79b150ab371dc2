#pragma once
#include "base/xThread.h"
#include "base/xThreadLock.h"
#include "engine/net/zoClient.h"
#include "engine/net/zoSocketConnection.h"
#include "platform/net/pfSocket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

// The TCP transport: a worker finds servers (by broadcast, by asking a configured
// server, or from the lobby server's list over HTTP), Connect greets one directly or
// through an HTTP proxy, and once the server accepts, messages travel as frames.
class SocketClient : public Client {
public:
    struct ServerEntry {
        std::u16string name;
        pf::net::SocketAddress address;   // the key: all 16 bytes
        int32_t port = 0;                 // the game service's TCP port
        float age = 0.0f;                 // seconds since last announced
    };

    static constexpr float kServerLifetime = 10.0f;   // seconds without an announcement
    static constexpr uint32_t kReplyBytes = 1024;
    static constexpr size_t kMaxHttpBody = 1u << 20;

    SocketClient();
    ~SocketClient() override;

    bool Init(const std::u16string& nameText, bool localNetworkDiscovery);
    void GetServers(std::vector<ServerEntry>& out);
    bool Connect(int32_t index);

    void Update() override;
    void Send(NetMsg::Message* message, uint32_t flags) override;
    void Reset() override;

    // One discovery sweep each; the worker runs them, tests may too.
    void QueryLocalNetwork();
    void QueryServer();
    void FetchServerList();

    // The three greeting texts.
    static std::u16string GreetingText(const std::u16string& nameText);
    static std::u16string AcceptanceText();
    static std::u16string RefusalText();

private:
    static void DiscoveryThread(x::Thread& thread, void* self);
    void Query(const pf::net::SocketAddress& destination);
    void Announce(const std::u16string& name, const pf::net::SocketAddress& address, int32_t port);
    bool ProxyConnect(pf::net::Socket socket, const ServerEntry& entry);
    void SuspendWorker();
    void ResumeWorker();
    void ReceiveGreetingAnswer();
    void Shutdown();

    std::vector<ServerEntry> servers_;
    x::CriticalSection socketLock_;
    x::Thread worker_;
    bool workerSuspended_ = false;
    pf::net::Socket udp_ = pf::net::kInvalidSocket;
    x::H<SocketConnection> connection_;
    std::u16string nameText_;
    bool localDiscovery_ = true;
    uint8_t reply_[kReplyBytes] = {};
    uint32_t replySize_ = 0;
    int64_t lastUpdateTicks_ = -1;
};

} // namespace zo
