#pragma once
#include "base/xMemoryStream.h"
#include "engine/net/zoClient.h"
#include "engine/net/zoDPNet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zo {

// The DirectPlay transport: enumerates the hosts of one application, keeps the list
// of those that answered, connects to one of them and turns the client's events into
// the engine's system messages and received messages.
class CustomDPClient : public Client {
public:
    CustomDPClient();
    ~CustomDPClient() override;

    // The DirectPlay flag is only kept for Reset; nothing else reads it.
    bool Init(const pf::dplay::Guid& application, const std::u16string& name, bool directPlayFlag);
    bool ConnectToHost(DPAddress& host, DPAddress& device);
    void Close();

    void Update() override;
    void Send(NetMsg::Message* message, uint32_t flags) override;
    void Reset() override;
    double GetLatency() override;

    DPServerList& GetServerList() { return servers_; }
    DPClient* GetDPClient() const { return client_.GetPtr(); }

    // Every event but a receive, as the engine's handler treats it; the caller holds
    // the network lock.
    void HandleEvent(uint32_t messageId, void* message);
    // A received payload: the packed id, the registry's object, its read, then the
    // queue. Ids without a creator and messages that cannot read are dropped.
    void DecodeAndPost(x::mStream& stream);

    // The connection counters as the run log shows them on close.
    static std::u16string ConnectionReport(const pf::dplay::ConnectionInfo& info);
    // The same counters as the debug panel's overlay shows them, one line a row.
    static std::vector<std::u16string> StatisticsLines(const pf::dplay::ConnectionInfo& info);

private:
    struct Event {
        uint32_t id;
        pf::dplay::HRESULT result = 0;
        std::unique_ptr<DPServerInfo> host;
    };

    std::vector<Event> events_;
    DPServerList servers_;
    pf::dplay::Guid application_;
    x::H<DPClient> client_;
    pf::dplay::Handle connectHandle_ = 0;
    std::u16string name_;
    bool directPlayFlag_ = false;
};

// The handler every DirectPlay transport initialised from now on reports to; the
// engine's own unless a program put in its own.
pf::dplay::MessageHandler GetDirectPlayHandler();
void SetDirectPlayHandler(pf::dplay::MessageHandler handler);
pf::dplay::HRESULT EngineDirectPlayHandler(void* context, uint32_t messageId, void* message);

} // namespace zo
