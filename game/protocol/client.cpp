/*
 * Receives DirectPlay messages, unscrambles and decodes them, and later delivers the queued
 * results to the game. The handler and Client::Update run under the same network lock, so decoding
 * and posting cannot overlap with the walk over the queue and its clearing.
 */
#include "game/protocol/client.h"

#include "base/xClock.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/net/zoCustomDPClient.h"
#include "engine/net/zoNetLock.h"
#include "game/protocol/wire.h"

namespace snMsg {

pf::dplay::HRESULT DirectPlayMessageHandler(void* context, uint32_t messageId, void* message)
{
    if (!context)
        return pf::dplay::kOk;
    x::CriticalSectionLock lock(zo::NetLock);
    auto* client = static_cast<zo::CustomDPClient*>(context);
    if (messageId != pf::dplay::kMsgReceive) {
        client->HandleEvent(messageId, message);
        return pf::dplay::kOk;
    }
    const auto* receive = static_cast<const pf::dplay::ReceiveMessage*>(message);
    // The payload stays the transport's: the unscramble works on a copy the stream owns.
    x::mStream stream(receive->data, receive->size, true);
    UnscrambleStream(stream);
    client->DecodeAndPost(stream);
    return pf::dplay::kOk;
}

Client::Client() { zo::SetDirectPlayHandler(&DirectPlayMessageHandler); }

bool Client::Update()
{
    zo::PerformanceScope section(u"Client Update");
    x::CriticalSectionLock lock(zo::NetLock);
    zo::PerformanceScope lockedSection(u"Client Update In CS");
    zo::Client* transport = transport_.GetPtr();
    if (!transport)
        return false;
    transport->Update();
    // Only a DirectPlay transport has this server list; another kind skips the expiry but still
    // has its queue delivered.
    if (auto* dp = dynamic_cast<zo::CustomDPClient*>(transport))
        dp->GetServerList().RemoveExpired(x::TickCountMs());
    // The count is read again on each pass, so a message queued during a callback is reached too.
    // Without a callback the messages are dropped by ClearQueue.
    for (size_t i = 0; i < transport->GetQueueCount(); ++i)
        if (receiveCallback)
            receiveCallback(transport->GetQueued(i));
    transport->ClearQueue();
    return false;
}

} // namespace snMsg
