/*
 * Runs the socket client against a scripted loopback server, from discovery and greeting through
 * framed messages to connection loss and the proxy. Greet covers the common path: it points
 * discovery at the server, starts a client, waits for a list entry and begins the connect. From
 * there the client advances through PumpUntil, which calls Update under NetLock and tests a
 * condition between calls. Outcomes appear as message kinds in the client's queue, so tests clear
 * the queue after connecting and before they count later messages.
 */
#include "engine/net/zoSocketClient.h"
#include "engine/net/zoSystemMessages.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/FtpServer.h"
#include "tests/support/ProxyProcess.h"

#include <random>

#include <gtest/gtest.h>

namespace {

using namespace zo;
using nettest::kName;
using nettest::PumpUntil;
using nettest::QueuedTypes;
using test::ByteString;
using test::ScriptedGameServer;

ByteString Text(const std::u16string& text) { return test::Utf16Bytes(text); }

// A script sends its answer as a list of pieces. Pieces of one byte split even a single UTF-16
// unit, so the client has to gather raw bytes before it compares text.
std::vector<ByteString> OneByteAtATime(const ByteString& bytes)
{
    std::vector<ByteString> pieces;
    for (uint8_t b : bytes)
        pieces.push_back({b});
    return pieces;
}

// Accepts the greeting and sends every message straight back.
ScriptedGameServer::Script Echoing()
{
    // The handler is given the message without its frame, so the frame has to be put on again
    // before the bytes go back.
    return ScriptedGameServer::Answering({Text(SocketClient::AcceptanceText())}, [](const ByteString& message) {
        return std::vector<ByteString>{test::Frame(message)};
    });
}

class SocketClientTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineMessages(); }

    // A transport that has found the scripted server and greeted it.
    x::H<SocketClient> Greet(ScriptedGameServer& server)
    {
        nettest::PointDiscoveryAt(server);
        x::H<SocketClient> client = new SocketClient;
        // Expectations are used here because the fatal ASSERT macros need a function that returns
        // void, and this one returns the client.
        EXPECT_TRUE(client->Init(kName, true));
        EXPECT_TRUE(WaitForServers(*client));
        // True means that the connect has begun. The client counts as connected once a later
        // Update has read the server's acceptance, which is why callers go on pumping.
        EXPECT_TRUE(client->Connect(0));
        return client;
    }

    // Returns false when no server turns up within PumpUntil's default of three seconds, so a
    // missing answer fails the test instead of hanging it.
    static bool WaitForServers(SocketClient& client)
    {
        return PumpUntil(client, [&] {
            std::vector<SocketClient::ServerEntry> servers;
            client.GetServers(servers);
            return !servers.empty();
        });
    }

    nettest::SettingsScope settings_;
    test::ConsoleValuesTable console_;
};

TEST_F(SocketClientTest, DiscoveryFindsTheServerAndTheGreetingsConnect)
{
    ScriptedGameServer server(ScriptedGameServer::Answering({Text(SocketClient::AcceptanceText())}));
    x::H<SocketClient> client = Greet(server);
    ASSERT_TRUE(server.WaitGreeting());
    // The name given to Init follows "pass=", and # closes the text just as it closes the server's
    // answers.
    EXPECT_EQ(server.Greeting(), u"Client Game : Pellmark, pass=VelkinSnk#");
    std::vector<SocketClient::ServerEntry> servers;
    client->GetServers(servers);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].name, u"Test server");
    EXPECT_EQ(servers[0].port, server.Port());
    EXPECT_TRUE(PumpUntil(*client, [&] { return client->IsConnected(); }));
    EXPECT_EQ(QueuedTypes(*client), std::vector<uint32_t>{NetMsg::kClientConnectComplete});
}

TEST_F(SocketClientTest, GreetingAnswers)
{
    struct Case {
        const char* what;
        std::vector<ByteString> answer;
        bool closeAfter;
        uint32_t posted;
        bool connected;
    };
    const ByteString accept = Text(SocketClient::AcceptanceText());
    // "Hello there#" is a complete text that is neither acceptance nor refusal. Sending it in one
    // piece with the acceptance checks that the client skips it and still reads the bytes behind
    // it.
    ByteString junkThenAccept = Text(u"Hello there#");
    junkThenAccept.insert(junkThenAccept.end(), accept.begin(), accept.end());
    // The last row sends 1100 bytes without a #, which is past the 1024 the client will gather, so
    // it must give up with an error rather than wait on.
    const Case cases[] = {
        {"one byte at a time", OneByteAtATime(accept), false, NetMsg::kClientConnectComplete, true},
        {"refusal", {Text(SocketClient::RefusalText())}, false, NetMsg::kServerIsFull, false},
        {"other text, then acceptance", {junkThenAccept}, false, NetMsg::kClientConnectComplete, true},
        {"closed without answer", {}, true, NetMsg::kClientConnectError, false},
        {"no end mark in 1024 bytes", {ByteString(1100, 'a')}, false, NetMsg::kClientConnectError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedGameServer server(ScriptedGameServer::Answering(c.answer, {}, c.closeAfter));
        x::H<SocketClient> client = Greet(server);
        // The wait ends as soon as the expected kind is queued; comparing the whole queue
        // afterwards catches a second result posted beside it.
        ASSERT_TRUE(PumpUntil(*client, [&] {
            const std::vector<uint32_t> types = QueuedTypes(*client);
            return std::find(types.begin(), types.end(), c.posted) != types.end();
        }));
        EXPECT_EQ(client->IsConnected(), c.connected);
        EXPECT_EQ(QueuedTypes(*client), std::vector<uint32_t>{c.posted});
    }
}

TEST_F(SocketClientTest, IndexOutsideTheListReturnsFalseAndPostsNothing)
{
    // The script holds no greeting answer, so neither acceptance nor refusal gets queued, and the
    // empty queue at the end speaks for the two bad indexes.
    ScriptedGameServer server(ScriptedGameServer::Answering({}));
    x::H<SocketClient> client = Greet(server);
    std::vector<SocketClient::ServerEntry> servers;
    client->GetServers(servers);
    EXPECT_FALSE(client->Connect(static_cast<int32_t>(servers.size())));
    EXPECT_FALSE(client->Connect(-1));
    EXPECT_TRUE(QueuedTypes(*client).empty());
}

TEST_F(SocketClientTest, MessagesFlowBothWaysAndAServerClosingMidFrameLosesTheConnection)
{
    ScriptedGameServer server(Echoing());
    x::H<SocketClient> client = Greet(server);
    ASSERT_TRUE(PumpUntil(*client, [&] { return client->IsConnected(); }));
    // Removes the connect result, without which the queue would hold two messages after the echo
    // and the wait for exactly one would miss.
    client->ClearQueue();

    NetMsg::SessionNameChanged name(u"echo me");
    client->Send(&name, 8);
    ASSERT_TRUE(PumpUntil(*client, [&] { return client->GetQueueCount() == 1; }));
    EXPECT_EQ(static_cast<NetMsg::SessionNameChanged*>(client->GetQueued(0))->sessionName, u"echo me");
    client->ClearQueue();

    const ByteString frame = test::Frame(nettest::MessageBytes(name));
    // Six bytes are less than the frame, whose text alone takes 14. The cut-off message must be
    // dropped, leaving the loss as the sole entry in the queue.
    ASSERT_TRUE(server.Push({ByteString(frame.begin(), frame.begin() + 6)}));
    server.CloseClient();
    ASSERT_TRUE(PumpUntil(*client, [&] { return !client->IsConnected(); }));
    EXPECT_EQ(QueuedTypes(*client), std::vector<uint32_t>{NetMsg::kConnectionLost});
}

TEST_F(SocketClientTest, AFailedConnectPostsAConnectError)
{
    // The announcement names a port on which nothing listens.
    const uint16_t deadPort = test::UnusedLoopbackPort();
    ScriptedGameServer::Script script;
    script.onQuery = [deadPort](const ByteString&) {
        ByteString answer = test::Utf16Bytes(u"I'm Pellmark server\r\n\r\nGone\r\n\r\n");
        // Widens the ASCII digits of the port to little-endian UTF-16: the digit's byte, then a
        // zero.
        for (char c : std::to_string(deadPort))
            answer.insert(answer.end(), {uint8_t(c), 0});
        answer.insert(answer.end(), {0, 0});
        return answer;
    };
    ScriptedGameServer server(script);
    nettest::PointDiscoveryAt(server);
    x::H<SocketClient> client = new SocketClient;
    ASSERT_TRUE(client->Init(kName, true));
    ASSERT_TRUE(WaitForServers(*client));
    // Unlike an index outside the list, which returns false and posts nothing, a failed connection
    // returns false and also queues an error.
    EXPECT_FALSE(client->Connect(0));
    EXPECT_EQ(QueuedTypes(*client), std::vector<uint32_t>{NetMsg::kClientConnectError});
}

// Goes through four proxy situations in turn, changing the console's proxy port between them: a
// working tunnel, a local connection that ignores the setting, a refused tunnel and a proxy that
// stays silent.
TEST_F(SocketClientTest, ProxyCarriesTheConnectionOnlyWhenNotOnTheLocalNetwork)
{
    ScriptedGameServer server(ScriptedGameServer::Answering({Text(SocketClient::AcceptanceText())}));
    // The proxy is started for this server's port, which is why the later server on another port
    // is turned away.
    test::ProxyProcess proxy(server.Port());
    ASSERT_TRUE(proxy.Running()) << "tinyproxy did not start";
    nettest::PointDiscoveryAt(server);
    console_.SetText(u"net:ipAddress", u"127.0.0.1");
    console_.SetText(u"net:proxyAddress", u"127.0.0.1");
    console_.SetInt(u"net:proxyPort", proxy.Port());

    x::H<SocketClient> client = new SocketClient;
    // False selects the path that is not on the local network, where the proxy settings count;
    // Greet passes true.
    ASSERT_TRUE(client->Init(kName, false));
    ASSERT_TRUE(WaitForServers(*client));
    ASSERT_TRUE(client->Connect(0));
    ASSERT_TRUE(PumpUntil(*client, [&] { return client->IsConnected(); }));
    EXPECT_EQ(server.Greeting(), SocketClient::GreetingText(kName));

    // On the local network the proxy setting is never used, even when it points nowhere.
    console_.SetInt(u"net:proxyPort", test::UnusedLoopbackPort());
    ScriptedGameServer direct(ScriptedGameServer::Answering({Text(SocketClient::AcceptanceText())}));
    // The proxy port now leads nowhere, so this connect could not succeed if it went through the
    // proxy.
    x::H<SocketClient> local = Greet(direct);
    EXPECT_TRUE(PumpUntil(*local, [&] { return local->IsConnected(); }));

    // A proxy that refuses the tunnel fails the connect.
    console_.SetInt(u"net:proxyPort", proxy.Port());
    ScriptedGameServer forbidden(ScriptedGameServer::Answering({Text(SocketClient::AcceptanceText())}));
    nettest::PointDiscoveryAt(forbidden);   // its port is not one the proxy allows
    x::H<SocketClient> refused = new SocketClient;
    ASSERT_TRUE(refused->Init(kName, false));
    // Discovery does not depend on the proxy, so the server is still found and the failure falls
    // on Connect.
    ASSERT_TRUE(WaitForServers(*refused));
    EXPECT_FALSE(refused->Connect(0));
    EXPECT_EQ(QueuedTypes(*refused), std::vector<uint32_t>{NetMsg::kClientConnectError});

    // A proxy that takes the connection and never answers gives up after its time.
    const pf::net::Socket silent = pf::net::OpenTcp();
    ASSERT_TRUE(pf::net::BindLoopback(silent, 0));
    // Nobody accepts on this socket. The system completes the TCP handshake from the backlog, so
    // the client gets its connection and then waits for an answer that does not come.
    ASSERT_TRUE(pf::net::Listen(silent, 1));
    console_.SetInt(u"net:proxyPort", pf::net::LocalPort(silent));
    GetNetSettings().proxyAnswerTimeoutMs = 100;
    // Drops the error from the refused tunnel; otherwise the queue would hold two and the
    // comparison below would fail.
    refused->ClearQueue();
    EXPECT_FALSE(refused->Connect(0));
    EXPECT_EQ(QueuedTypes(*refused), std::vector<uint32_t>{NetMsg::kClientConnectError});
    pf::net::Close(silent);
}

// Random kinds and sizes both ways; the server echoes every frame, so each message the
// client sent must come back once, in order and unchanged.
TEST_F(SocketClientTest, SoakOfAHundredThousandMessagesLosesReordersAndDuplicatesNothing)
{
    ScriptedGameServer server(Echoing());
    x::H<SocketClient> client = Greet(server);
    ASSERT_TRUE(PumpUntil(*client, [&] { return client->IsConnected(); }));
    client->ClearQueue();

    constexpr size_t kMessages = 100000;
    constexpr size_t kBatch = 500;
    // What each sent message carries: its kind and its one field.
    struct Sent {
        uint32_t type;
        int32_t player;
        std::u16string name;
    };
    // A fixed seed repeats the same kinds, ids and lengths on every run, so a failing message
    // number can be reproduced.
    std::mt19937 random(1234);
    std::vector<Sent> sent;
    sent.reserve(kMessages);
    size_t checked = 0;
    // The kind is compared first because the casts below rely on it. Three kinds are tested by
    // name, and the last line serves the fourth, SetPlayerID.
    auto same = [](const Sent& expected, NetMsg::Message& message) {
        if (message.GetType() != expected.type)
            return false;
        if (expected.type == NetMsg::kSessionNameChanged)
            return static_cast<NetMsg::SessionNameChanged&>(message).sessionName == expected.name;
        if (expected.type == NetMsg::kCreatePlayer)
            return static_cast<NetMsg::CreatePlayer&>(message).playerId == expected.player;
        if (expected.type == NetMsg::kDestroyPlayer)
            return static_cast<NetMsg::DestroyPlayer&>(message).playerId == expected.player;
        return static_cast<NetMsg::SetPlayerID&>(message).playerId == expected.player;
    };
    // Compares the queue with the next unchecked entries of sent. A mismatch returns before
    // checked is advanced, so checked then names the failing message; a surplus message fails
    // because checked has reached the end of sent. PumpUntil has released NetLock by the time it
    // calls the condition, so the lock is taken here.
    auto check = [&] {
        x::CriticalSectionLock lock(NetLock);
        for (size_t i = 0; i < client->GetQueueCount(); ++i, ++checked)
            if (checked >= sent.size() || !same(sent[checked], *client->GetQueued(i)))
                return false;
        client->ClearQueue();
        return true;
    };
    // Sends 200 batches of 500 and waits for all echoes of one before starting the next, which
    // limits what is in flight. kMessages must stay a multiple of kBatch, or the final count would
    // overshoot.
    while (sent.size() < kMessages) {
        for (size_t i = 0; i < kBatch; ++i) {
            const uint32_t kinds[] = {NetMsg::kCreatePlayer, NetMsg::kDestroyPlayer, NetMsg::kSetPlayerID,
                                      NetMsg::kSessionNameChanged};
            // Ids run to 69999, beyond 65535, so a player id cut to 16 bits on the way would be
            // noticed.
            Sent next{kinds[random() % 4], static_cast<int32_t>(random() % 70000), u""};
            x::H<NetMsg::Message> message;
            if (next.type == NetMsg::kCreatePlayer)
                message = new NetMsg::CreatePlayer(next.player);
            else if (next.type == NetMsg::kDestroyPlayer)
                message = new NetMsg::DestroyPlayer(next.player);
            else if (next.type == NetMsg::kSetPlayerID)
                message = new NetMsg::SetPlayerID(next.player);
            else {
                // About one name in 256 may reach 3999 characters; the others have 0 to 47, so
                // empty names occur too.
                const size_t length = random() % 256 == 0 ? random() % 4000 : random() % 48;
                // The letter follows the message number: number 27 gets b, since 27 % 26 is 1.
                // Neighbouring names of equal length therefore still differ, and a swap shows.
                next.name = std::u16string(length, char16_t(u'a' + sent.size() % 26));
                message = new NetMsg::SessionNameChanged(next.name);
            }
            // The move may empty next.name, so the message has to be built from it beforehand.
            sent.push_back(std::move(next));
            client->Send(message.GetPtr(), 8);
        }
        bool inOrder = true;
        // A mismatch also ends the wait with true and is reported by the assertion below; this one
        // fails when echoes are still missing after ten seconds. Once inOrder is false, the &&
        // keeps check from running again.
        ASSERT_TRUE(PumpUntil(*client, [&] { return !(inOrder = inOrder && check()) || checked == sent.size(); }, 10000))
            << "received " << checked << " of " << sent.size();
        ASSERT_TRUE(inOrder) << "message " << checked << " differs";
    }
    EXPECT_EQ(server.MessageCount(), kMessages);
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(SocketClientTest, FramesFromTheServerSplitAnywhereOrSharingAReceiveArriveWhole)
{
    ScriptedGameServer server(Echoing());
    x::H<SocketClient> client = Greet(server);
    ASSERT_TRUE(PumpUntil(*client, [&] { return client->IsConnected(); }));
    client->ClearQueue();

    NetMsg::SessionNameChanged name(u"split");
    const ByteString frame = test::Frame(nettest::MessageBytes(name));
    // Cuts run from 1 to one less than the frame size, so neither part is empty and every inner
    // split position is tried.
    for (size_t cut = 1; cut < frame.size(); ++cut) {
        ASSERT_TRUE(server.Push({ByteString(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut))}));
        // The condition is never met, so this just pumps for two milliseconds. It gives the client
        // time to receive the first part alone; without it both parts could arrive in one receive
        // and the split would go untested.
        PumpUntil(*client, [] { return false; }, 2);
        EXPECT_EQ(client->GetQueueCount(), 0u) << "cut " << cut;
        ASSERT_TRUE(server.Push({ByteString(frame.begin() + static_cast<std::ptrdiff_t>(cut), frame.end())}));
        ASSERT_TRUE(PumpUntil(*client, [&] { return client->GetQueueCount() == 1; })) << "cut " << cut;
        client->ClearQueue();
    }

    // Two frames go out as one piece, so a reader that stopped after the first frame of a receive
    // would leave the second message behind.
    ByteString two = test::Frame(nettest::MessageBytes(name));
    NetMsg::SetPlayerID id(9);
    const ByteString second = test::Frame(nettest::MessageBytes(id));
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_TRUE(server.Push({two}));
    ASSERT_TRUE(PumpUntil(*client, [&] { return client->GetQueueCount() == 2; }));
    EXPECT_EQ(QueuedTypes(*client), (std::vector<uint32_t>{NetMsg::kSessionNameChanged, NetMsg::kSetPlayerID}));
}

} // namespace
