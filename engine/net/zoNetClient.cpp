/*
 * Gives the game one front over three transports: local, DirectPlay and socket. SetTransport picks
 * the kind, Connect builds the transport, RefreshServerList copies what it found and
 * ConnectToServer takes an index into that list. Incoming messages wait in the transport's queue
 * until Update dispatches them and calls the listeners, so nothing is reported unless Update runs
 * regularly.
 */
#include "engine/net/zoNetClient.h"

#include "base/xException.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/net/zoCustomDPClient.h"
#include "engine/net/zoLocalClient.h"
#include "engine/net/zoMessageRegistry.h"
#include "engine/net/zoNetLock.h"
#include "engine/net/zoSocketClient.h"
#include "engine/net/zoSystemMessages.h"
#include "script/console/zoConsoleValues.h"

#include <algorithm>

namespace ne {

// {61198CAB-EE32-4B7F-BAD2-E259ABE42819} in its memory order.
const pf::dplay::Guid kGameApplication = {{0xAB, 0x8C, 0x19, 0x61, 0x32, 0xEE, 0x7F, 0x4B, 0xBA, 0xD2, 0xE2, 0x59,
                                          0xAB, 0xE4, 0x28, 0x19}};

std::vector<x::H<zo::Client>>& Transports()
{
    static std::vector<x::H<zo::Client>> transports;
    return transports;
}

Client::Client() = default;

Client::~Client()
{
    auto& all = Transports();
    const auto found = std::find(all.begin(), all.end(), transport_);
    // The shared list holds a reference of its own, so without this erase the transport would
    // outlive its front.
    if (transport_ && found != all.end())
        all.erase(found);
    servers_.clear();
    hostAddresses_.clear();
    transport_ = nullptr;
}

void Client::SetTransport(int32_t kind, bool lobby)
{
    // Only recorded here: the next Connect builds the transport from it. The list and connect
    // calls also test the kind, and a transport of another class fails their cast.
    kind_ = kind;
    lobby_ = lobby;
}

bool Client::Connect(const ConnectSettings& settings)
{
    local_ = settings.local;
    const std::u16string name = settings.name ? *settings.name : std::u16string();
    // A local connection ignores the kind set by SetTransport.
    if (settings.local) {
        x::H<zo::LocalClient> local = new zo::LocalClient;
        transport_ = local;
        Transports().push_back(transport_);
        transport_->SetMessageHook(settings.hook);
        // The id can be read at once because the LocalClient constructor has already joined the
        // server; its completion message still waits in the queue for Update.
        ownPlayerId_ = transport_->GetPlayerId();
        return true;
    }
    x::H<zo::Client> made;
    if (kind_ == kDirectPlay) {
        x::H<zo::CustomDPClient> client = new zo::CustomDPClient;
        // A failed Init returns before transport_ is assigned, so the front keeps the transport it
        // had and the new one goes with its handle.
        if (!client->Init(kGameApplication, name, settings.directPlayFlag != 0))
            return false;
        made = client;
    } else if (kind_ == kSocket) {
        x::H<zo::SocketClient> client = new zo::SocketClient;
        if (!client->Init(name, !lobby_))
            return false;
        made = client;
    } else {
        return false;
    }
    transport_ = made;
    transport_->SetMessageHook(settings.hook);
    Transports().push_back(transport_);
    return true;
}

bool Client::IsConnected() const { return transport_ && transport_->IsConnected(); }

bool Client::Send(zo::NetMsg::Message* message, const SendOptions* options, int32_t)
{
    if (transport_)
        transport_->Send(message, options ? static_cast<uint32_t>(options->flags) : 0);
    // True even without a transport, when the message is dropped; the result says nothing about
    // delivery.
    return true;
}

void Client::RefreshServerList(std::vector<x::H<ServerInfo>>& out)
{
    if (kind_ == kDirectPlay) {
        auto* dp = dynamic_cast<zo::CustomDPClient*>(transport_.GetPtr());
        if (!dp)
            return;
        zo::DPServerList& list = dp->GetServerList();
        servers_.resize(list.Count());
        // Both lists get the same length and order, so one index names the same host in each;
        // ConnectToServer relies on that.
        hostAddresses_.resize(list.Count());
        for (size_t i = 0; i < list.Count(); ++i) {
            const zo::DPServerInfo& entry = list.At(i);
            // A new object for each refresh, so lists handed out earlier keep their old values.
            x::H<ServerInfo> info = new ServerInfo;
            info->name = entry.sessionName;
            info->description = entry.applicationText;
            info->latency = static_cast<int32_t>(entry.latency);
            info->maxPlayers = static_cast<int32_t>(entry.maxPlayers);
            info->currentPlayers = static_cast<int32_t>(entry.currentPlayers);
            info->expiry = entry.expiry;
            servers_[i] = info;
            hostAddresses_[i] = entry.senderAddress;
        }
    } else if (kind_ == kSocket) {
        auto* socket = dynamic_cast<zo::SocketClient*>(transport_.GetPtr());
        if (!socket)
            return;
        std::vector<zo::SocketClient::ServerEntry> entries;
        socket->GetServers(entries);
        servers_.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            x::H<ServerInfo> info = new ServerInfo;
            info->name = entries[i].name;
            // Socket entries carry only a name; the other fields keep their initial values. The
            // position is what ConnectToServer passes on.
            servers_[i] = info;
        }
    } else {
        return;
    }
    out = servers_;
}

bool Client::ConnectToServer(uint32_t index)
{
    if (kind_ == kDirectPlay) {
        auto* dp = dynamic_cast<zo::CustomDPClient*>(transport_.GetPtr());
        if (!dp)
            return false;
        x::H<zo::DPAddress> device = new zo::DPAddress;
        const zo::ConsoleValues* values = zo::GetConsoleValues();
        // A missing console table or value matches no provider and ends in the throw below, just
        // like an unknown name. This happens before the index is tested.
        const std::u16string provider =
            values ? values->Text(u"net:provider").value_or(std::u16string()) : std::u16string();
        if (provider == u"TCPIP")
            device->SetServiceProvider(0);
        else if (provider == u"IPX")
            device->SetServiceProvider(1);
        else if (provider == u"Modem")
            device->SetServiceProvider(2);
        else if (provider == u"Serial")
            device->SetServiceProvider(3);
        else
            throw x::Exception(u"CustomDPServer::Init() - unknown service provider");
        // The addresses date from the last RefreshServerList, so the index must come from that
        // same list.
        if (index >= hostAddresses_.size() || !hostAddresses_[index])
            return false;
        return dp->ConnectToHost(*hostAddresses_[index], *device);
    }
    if (kind_ == kSocket) {
        auto* socket = dynamic_cast<zo::SocketClient*>(transport_.GetPtr());
        // The bound keeps the cast from turning a large index negative: 0x80000000 is refused
        // instead of becoming -2147483648.
        return socket && index <= 0x7FFFFFFF && socket->Connect(static_cast<int32_t>(index));
    }
    return false;
}

bool Client::Update()
{
    zo::PerformanceScope section(u"Client Update");
    if (!transport_)
        return true;
    // Held until the function returns, so handlers and listeners run under the network lock too; a
    // slow one holds up whoever else needs it.
    x::CriticalSectionLock lock(zo::NetLock);
    zo::PerformanceScope lockedSection(u"Client Update In CS");
    transport_->Update();
    using namespace zo::NetMsg;
    // The count is read again on each pass, so a message posted by a handler or listener during
    // the loop is still dispatched before ClearQueue.
    for (size_t i = 0; i < transport_->GetQueueCount(); ++i) {
        Message* message = transport_->GetQueued(i);
        const uint32_t id = message->GetType();
        MessageRegistry::Instance().Dispatch(id, message);
        if (id == kSetPlayerID) {
            // Stored before the listener runs: the listener gets only -1 and can read the new id
            // through GetOwnPlayerId.
            ownPlayerId_ = static_cast<SetPlayerID*>(message)->playerId;
            if (playerIdListener)
                playerIdListener(-1);
        } else if (id == kConnectionLost) {
            if (connectionLostListener)
                connectionLostListener(-1);
        } else if (id == kClientConnectComplete || id == kClientConnectError || id == kServerIsFull) {
            // The id itself is passed on, so the listener can tell success, error and a full
            // server apart.
            if (connectResultListener)
                connectResultListener(static_cast<int32_t>(id));
        } else if (id == kSessionNameChanged) {
            if (sessionNameListener)
                sessionNameListener(static_cast<SessionNameChanged*>(message)->sessionName);
        }
    }
    transport_->ClearQueue();
    return true;
}

} // namespace ne
