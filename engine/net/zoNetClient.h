#pragma once
#include "engine/net/zoClient.h"
#include "engine/net/zoDPNet.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ne {

class INet {
public:
    virtual ~INet() = default;
};

// Room a server entry keeps for what the front never fills.
class ServerInfoComponent {
public:
    virtual ~ServerInfoComponent() = default;
    std::u16string first;
    std::u16string second;
    std::vector<std::u16string> list;
};

// One entry of the server list the game sees.
class ServerInfo : public x::RefCount {
public:
    std::u16string name;
    std::u16string description;
    int32_t latency = 0;   // milliseconds
    int32_t maxPlayers = 0;
    int32_t currentPlayers = 0;
    uint32_t expiry = 0;   // tick count in milliseconds
    ServerInfoComponent component;
    std::u16string extra;
};

struct ConnectSettings {
    bool local = false;
    const std::u16string* name = nullptr;   // the session text our servers carry
    int32_t directPlayFlag = 0;
    zo::Client::MessageHook hook = nullptr;
};

struct SendOptions {
    int32_t unused = 0;
    int32_t flags = 0;   // the DirectPlay send flags
};

// The game's way to the network: it owns one transport, keeps the servers it found,
// connects to one, sends, and once a frame polls the transport and dispatches.
class Client : public INet, public x::RefCount {
public:
    enum TransportKind : int32_t { kDirectPlay = 0, kSocket = 1 };

    Client();
    ~Client() override;

    virtual bool Reserved(int32_t, int32_t, int32_t) { return false; }
    virtual bool Update();
    virtual void SetTransport(int32_t kind, bool lobby);

    // Virtual so that a test can stand in for the transport behind them.
    virtual bool Connect(const ConnectSettings& settings);
    virtual bool IsConnected() const;
    virtual bool Send(zo::NetMsg::Message* message, const SendOptions* options, int32_t unused = 0);
    virtual void RefreshServerList(std::vector<x::H<ServerInfo>>& out);
    virtual bool ConnectToServer(uint32_t index);

    zo::Client* GetTransport() const { return transport_.GetPtr(); }
    int32_t GetOwnPlayerId() const { return ownPlayerId_; }
    const std::vector<x::H<zo::DPAddress>>& GetHostAddresses() const { return hostAddresses_; }

    std::function<void(int32_t)> playerIdListener;
    std::function<void(int32_t)> connectionLostListener;
    std::function<void(int32_t)> connectResultListener;
    std::function<void(const std::u16string&)> sessionNameListener;

protected:
    x::H<zo::Client> transport_;
    std::vector<x::H<ServerInfo>> servers_;
    std::vector<x::H<zo::DPAddress>> hostAddresses_;
    int32_t ownPlayerId_ = -1;
    bool local_ = false;
    int32_t kind_ = kDirectPlay;
    bool lobby_ = false;
};

// The game's DirectPlay application.
extern const pf::dplay::Guid kGameApplication;

// Every transport a front ever made; nothing reads it.
std::vector<x::H<zo::Client>>& Transports();

} // namespace ne
