/*
 * Checks how received payloads become queued messages and how Client::Update delivers them.
 * Payloads first go straight to the DirectPlay handler, which puts the messages it recognises into
 * a transport's queue. The next tests fill such a queue by hand and look at order, emptying and
 * the release of the network lock. The last one runs the whole way, from a local host over TCP/IP
 * settings to the receive callback.
 */
#include "engine/net/zoCustomDPClient.h"
#include "engine/net/zoNetLock.h"
#include "engine/net/zoSystemMessages.h"
#include "game/protocol/catalogue.h"
#include "game/protocol/client.h"
#include "game/protocol/wire.h"
#include "platform/dplay/pfDirectPlayHost.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/ConsoleValuesTable.h"

#include <chrono>
#include <thread>

#include "base/xStr.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Game messages scramble themselves in Write, so they pass false here; for engine messages the
// caller passes true to get the same form.
std::vector<uint8_t> Payload(zo::NetMsg::Message& message, bool scramble)
{
    x::mStream stream(64);
    message.Write(stream);
    if (scramble)
        snMsg::ScrambleStream(stream);
    return std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size);
}

// Each call has its own transport, so the returned types come from these payloads alone, in queue
// order. The event only points at the bytes, which outlive the call.
std::vector<uint32_t> Receive(const std::vector<std::vector<uint8_t>>& payloads)
{
    x::H<zo::CustomDPClient> transport = new zo::CustomDPClient;
    for (const auto& payload : payloads) {
        pf::dplay::ReceiveMessage event{payload.data(), static_cast<uint32_t>(payload.size())};
        EXPECT_EQ(snMsg::DirectPlayMessageHandler(transport.GetPtr(), pf::dplay::kMsgReceive, &event), 0);
    }
    std::vector<uint32_t> types;
    for (size_t i = 0; i < transport->GetQueueCount(); ++i)
        types.push_back(transport->GetQueued(i)->GetType());
    return types;
}

class ReceivePathTest : public ::testing::Test {
protected:
    // Runs before each test, so both registrations have to bear being repeated in one process.
    void SetUp() override
    {
        zo::RegisterEngineMessages();
        snMsg::RegisterGameMessages();
    }
};

TEST_F(ReceivePathTest, PayloadsAreUnscrambledBeforeTheirIdIsRead)
{
    x::H<snMsg::Message> chat = snMsg::FindCatalogueEntry(345)->make();
    x::H<snMsg::Message> expired = snMsg::FindCatalogueEntry(308)->make();
    zo::NetMsg::SetPlayerID system(300);
    // Engine messages do not scramble themselves; on this path they arrive scrambled all the same.
    EXPECT_EQ(Receive({Payload(*chat, false), Payload(*expired, false), Payload(system, true), {}}),
              (std::vector<uint32_t>{345, zo::NetMsg::kSetPlayerID}));
    // A null transport and a null event must be tolerated too.
    EXPECT_EQ(snMsg::DirectPlayMessageHandler(nullptr, pf::dplay::kMsgReceive, nullptr), 0);
}

// A transport whose queue the test fills, with a hook into the delivery pass.
class QueueTransport : public zo::Client {
public:
    void Add(zo::NetMsg::Message* message) { Post(message); }
};

// Sets the inherited transport_ directly, so Update has a queue to work on without a connection.
class TestClient : public snMsg::Client {
public:
    void Use(zo::Client* transport) { transport_ = transport; }
};

TEST_F(ReceivePathTest, UpdateDeliversEveryMessageIncludingThosePostedMeanwhileThenEmptiesTheQueue)
{
    TestClient client;
    // The function that the first test calls directly is also the one installed in the engine.
    EXPECT_EQ(zo::GetDirectPlayHandler(), &snMsg::DirectPlayMessageHandler);
    x::H<QueueTransport> transport = new QueueTransport;
    client.Use(transport.GetPtr());
    std::vector<uint32_t> delivered;
    client.receiveCallback = [&](zo::NetMsg::Message* message) {
        delivered.push_back(message->GetType());
        // Posts only during the first delivery; doing so each time would keep adding messages to
        // the running pass.
        if (delivered.size() == 1)
            transport->Add(x::H<zo::NetMsg::Message>(new zo::NetMsg::ConnectionLost).GetPtr());
        return 0;
    };
    transport->Add(x::H<zo::NetMsg::Message>(new zo::NetMsg::ClientConnectComplete).GetPtr());
    transport->Add(x::H<zo::NetMsg::Message>(new zo::NetMsg::SetPlayerID(4)).GetPtr());
    EXPECT_FALSE(client.Update());
    // The message posted meanwhile comes last, in the same Update: connect complete 2, player id
    // 8, connection lost 6.
    EXPECT_EQ(delivered, (std::vector<uint32_t>{2, 8, 6}));
    EXPECT_EQ(transport->GetQueueCount(), 0u);

    // With no callback the messages are still removed, so the queue cannot pile up.
    client.receiveCallback = nullptr;
    transport->Add(x::H<zo::NetMsg::Message>(new zo::NetMsg::ConnectionLost).GetPtr());
    client.Update();
    EXPECT_EQ(transport->GetQueueCount(), 0u);
}

TEST_F(ReceivePathTest, ACallbackThatThrowsReleasesTheLock)
{
    TestClient client;
    x::H<QueueTransport> transport = new QueueTransport;
    client.Use(transport.GetPtr());
    client.receiveCallback = [](zo::NetMsg::Message*) -> int32_t { throw std::runtime_error("reaction failed"); };
    transport->Add(x::H<zo::NetMsg::Message>(new zo::NetMsg::ConnectionLost).GetPtr());
    EXPECT_THROW(client.Update(), std::runtime_error);
    // The lock is taken from a second thread because a critical section lets its owner enter
    // again. If Update had kept it, join would not return.
    std::thread other([] { x::CriticalSectionLock lock(zo::NetLock); });
    other.join();
}

TEST_F(ReceivePathTest, GameMessagesFromAHostReachTheCallbackUnscrambled)
{
    test::ConsoleValuesTable console;
    console.SetChoice(u"net:provider", 0, u"TCPIP");
    console.SetText(u"net:ipAddress", u"127.0.0.1");
    console.SetText(u"net:serverName", u"noname");
    // The settings are shared, so a copy is kept to put back at the end.
    const pf::dplay::TcpSettings saved = pf::dplay::GetTcpSettings();
    pf::dplay::GetTcpSettings().enumRetryIntervalMs = 10;

    const std::u16string name = u"VelkinSnk";
    pf::dplay::ApplicationDesc desc;
    desc.application = ne::kGameApplication;
    desc.sessionName = u"Club";
    desc.maxPlayers = 2;
    // The name goes into the reserved data as UTF-16, low byte first and with its closing zero:
    // nine characters give 20 bytes. The client's settings use the same name.
    for (char16_t c : name + u'\0')
        desc.applicationReservedData.insert(desc.applicationReservedData.end(), {uint8_t(c), uint8_t(c >> 8)});
    pf::dplay::Host host(desc);
    ASSERT_TRUE(host.Start());
    // The port is set only now because the host is asked for it after starting.
    console.SetText(u"net:port", x::IntToStr(host.Port()));

    snMsg::Client client;
    std::vector<uint32_t> received;
    client.receiveCallback = [&](zo::NetMsg::Message* message) {
        received.push_back(message->GetType());
        return 0;
    };
    ne::ConnectSettings settings;
    // Only a pointer is stored, so name must stay alive while settings is in use.
    settings.name = &name;
    ASSERT_TRUE(client.Connect(settings));
    std::vector<x::H<ne::ServerInfo>> list;
    ASSERT_TRUE(nettest::WaitForList(client, list));
    // The index refers to the server list, which is why the test waits for the list first.
    ASSERT_TRUE(client.ConnectToServer(0));
    ASSERT_TRUE(nettest::UpdateFrontUntil(client, [&] { return client.IsConnected(); }));
    x::H<snMsg::Message> chat = snMsg::FindCatalogueEntry(345)->make();
    ASSERT_TRUE(host.SendToAll(Payload(*chat, false)));
    // Two messages are awaited because the connect notice reaches the callback before the chat
    // message.
    ASSERT_TRUE(nettest::UpdateFrontUntil(client, [&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<uint32_t>{zo::NetMsg::kClientConnectComplete, 345}));
    pf::dplay::GetTcpSettings() = saved;
}

} // namespace
