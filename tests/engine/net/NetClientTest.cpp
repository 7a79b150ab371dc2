/*
 * Tests the network front, which owns the choice of transport and turns queued messages into
 * listener calls. Update drains the transport's queue and calls the matching listener for a
 * message, so results reach the caller during Update and not at the moment of connecting. One test
 * feeds the front by hand through a scripted transport; the others go through SetTransport and
 * Connect and cover a missing transport, the socket path and the provider read from the console.
 */
#include "engine/net/zoCustomDPClient.h"
#include "engine/net/zoNetClient.h"
#include "engine/net/zoNetLock.h"
#include "engine/net/zoSocketClient.h"
#include "engine/net/zoSystemMessages.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/ConsoleValuesTable.h"

#include "base/xException.h"

#include <gtest/gtest.h>

namespace {

using namespace zo;

// A transport that queues what the test gives it on its next update.
class ScriptedTransport : public Client {
public:
    void Update() override
    {
        // Posting from inside Update makes the messages appear at the point where a real transport
        // would deliver received ones. Clearing the list afterwards keeps a second Update from
        // posting them again.
        for (auto& message : pending)
            Post(message.GetPtr());
        pending.clear();
    }
    std::vector<x::H<NetMsg::Message>> pending;
};

// Reaches the inherited transport_ member so that a test can plug in its own transport without
// SetTransport and Connect.
class TestFront : public ne::Client {
public:
    void Use(zo::Client* transport) { transport_ = transport; }
};

TEST(NetClient, UpdateTellsTheListenersInQueueOrderAndEmptiesTheQueue)
{
    x::H<ScriptedTransport> transport = new ScriptedTransport;
    TestFront front;
    front.Use(transport.GetPtr());
    std::vector<std::string> calls;
    front.connectResultListener = [&](int32_t id) { calls.push_back("result " + std::to_string(id)); };
    front.sessionNameListener = [&](const std::u16string&) { calls.push_back("name"); };
    front.connectionLostListener = [&](int32_t id) { calls.push_back("lost " + std::to_string(id)); };
    // Reading the own id inside the callback pins the order: the expected "player -1 own 12" means
    // the front has stored 12 before it calls the listener.
    front.playerIdListener = [&](int32_t id) {
        calls.push_back("player " + std::to_string(id) + " own " + std::to_string(front.GetOwnPlayerId()));
    };
    transport->pending = {new NetMsg::ClientConnectComplete, new NetMsg::SessionNameChanged(u"n"),
                          new NetMsg::SetPlayerID(12), new NetMsg::ConnectionLost};
    EXPECT_TRUE(front.Update());
    EXPECT_EQ(calls, (std::vector<std::string>{"result 2", "name", "player -1 own 12", "lost -1"}));
    EXPECT_EQ(transport->GetQueueCount(), 0u);
}

TEST(NetClient, WithoutATransportEverythingIsQuiet)
{
    ne::Client front;
    EXPECT_FALSE(front.IsConnected());
    EXPECT_TRUE(front.Update());
    EXPECT_FALSE(front.ConnectToServer(0));
    // Transport number 7 yields no transport, so the Connect below fails and GetTransport stays
    // null.
    front.SetTransport(7, false);
    ne::ConnectSettings settings;
    EXPECT_FALSE(front.Connect(settings));
    EXPECT_EQ(front.GetTransport(), nullptr);
}

TEST(NetClient, SocketModeListsServersAndRefusesAnIndexPastTheList)
{
    nettest::SettingsScope scope;
    test::ConsoleValuesTable console;
    RegisterEngineMessages();
    test::ScriptedGameServer server(test::ScriptedGameServer::Answering({test::Utf16Bytes(SocketClient::AcceptanceText())}));
    nettest::PointDiscoveryAt(server);
    ne::Client front;
    front.SetTransport(ne::Client::kSocket, false);
    const std::u16string name = u"VelkinSnk";
    ne::ConnectSettings settings;
    // The settings hold a pointer to the string, so name has to stay alive until Connect has used
    // it.
    settings.name = &name;
    ASSERT_TRUE(front.Connect(settings));
    std::vector<x::H<ne::ServerInfo>> list;
    ASSERT_TRUE(nettest::WaitForList(front, list));
    EXPECT_EQ(list[0]->name, u"Test server");
    EXPECT_EQ(list[0]->latency, 0);
    EXPECT_TRUE(front.GetHostAddresses().empty());
    // The list size is the first index past the end: with one server listed, 1 is refused and 0
    // accepted.
    EXPECT_FALSE(front.ConnectToServer(static_cast<uint32_t>(list.size())));
    ASSERT_TRUE(front.ConnectToServer(0));
    std::vector<int32_t> results;
    // Setting the listener after ConnectToServer loses nothing, because the result is handed out
    // by a later Update.
    front.connectResultListener = [&](int32_t id) { results.push_back(id); };
    EXPECT_TRUE(nettest::UpdateFrontUntil(front, [&] { return front.IsConnected(); }));
    EXPECT_EQ(results, std::vector<int32_t>{2});
}

TEST(NetClient, DirectPlayConnectNeedsTheConsoleAndAnUnknownProviderThrowsOnConnect)
{
    ne::Client front;
    const std::u16string name = u"VelkinSnk";
    ne::ConnectSettings settings;
    settings.name = &name;
    EXPECT_FALSE(front.Connect(settings));   // no console values at all
    test::ConsoleValuesTable console;
    console.SetChoice(u"net:provider", 0, u"TCPIP");
    console.SetText(u"net:ipAddress", u"127.0.0.1");
    console.SetText(u"net:port", u"1");
    console.SetText(u"net:serverName", u"noname");
    ASSERT_TRUE(front.Connect(settings));
    EXPECT_FALSE(front.ConnectToServer(0));   // nothing listed
    // Connect has already succeeded with TCPIP, so the exception shows that the provider choice is
    // read again when a server is joined.
    console.SetChoice(u"net:provider", 9, u"Carrier pigeon");
    EXPECT_THROW(front.ConnectToServer(0), x::Exception);
}

} // namespace
