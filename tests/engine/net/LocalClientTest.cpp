/*
 * Exercises the transport that joins client and server inside one process, together with the
 * server's message hook and player id allocation. The client finds its server through the global
 * LocalServer() slot, so a test that wants a connection fills the slot before it calls Connect.
 * What the client sends lands in the server's queue unless a hook claims it, while the connection
 * result waits in the transport's own queue.
 */
#include "engine/net/zoLocalClient.h"
#include "engine/net/zoNetClient.h"
#include "engine/net/zoServer.h"
#include "engine/net/zoSystemMessages.h"

#include <gtest/gtest.h>

namespace {

using namespace zo;

// Takes a raw pointer, so the handle that owns the server must be declared first: reverse
// destruction then empties the slot before the server can go. The slot is reset to null, not to
// its former value, so two scopes must not nest.
class LocalServerScope {
public:
    explicit LocalServerScope(Server* server) { LocalServer() = server; }
    ~LocalServerScope() { LocalServer() = nullptr; }
};

TEST(LocalClient, WithoutALocalServerNothingHappens)
{
    x::H<LocalClient> client = new LocalClient;
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(client->GetQueueCount(), 0u);
    NetMsg::SetPlayerID message(3);
    client->Send(&message, 8);   // must not crash or queue
    EXPECT_EQ(client->GetQueueCount(), 0u);
}

TEST(LocalClient, JoinsTheServerBeforeReportingTheConnectionAndSendsTheObjectItself)
{
    x::H<Server> server = new Server;
    LocalServerScope scope(server.GetPtr());
    server->NewPeerPlayerId(40);   // id 1 is taken

    ne::Client front;
    ne::ConnectSettings settings;
    settings.local = true;
    ASSERT_TRUE(front.Connect(settings));
    EXPECT_EQ(front.GetOwnPlayerId(), 2);
    EXPECT_TRUE(front.IsConnected());
    ASSERT_EQ(server->GetQueueCount(), 1u);
    // No Update has run yet, so the join request reached the server during Connect itself.
    EXPECT_EQ(static_cast<NetMsg::CreatePlayer*>(server->GetQueued(0))->playerId, 2);
    ASSERT_EQ(front.GetTransport()->GetQueueCount(), 1u);
    EXPECT_EQ(front.GetTransport()->GetQueued(0)->GetType(), NetMsg::kClientConnectComplete);

    x::H<NetMsg::SessionNameChanged> sent = new NetMsg::SessionNameChanged(u"before");
    ne::SendOptions options{0, 8};
    front.Send(sent.GetPtr(), &options);
    ASSERT_EQ(server->GetQueueCount(), 2u);
    // A copy made on sending would leave "before" in the sender's object; seeing the new text
    // there shows that both sides hold the same message.
    static_cast<NetMsg::SessionNameChanged*>(server->GetQueued(1))->sessionName = u"changed by the server";
    EXPECT_EQ(sent->sessionName, u"changed by the server");
}

TEST(LocalClient, ServerHookKeepsMessagesOutOfTheQueue)
{
    x::H<Server> server = new Server;
    // Returning true claims the message, so CreatePlayer is kept out of the queue, DestroyPlayer
    // gets in, and the null delivery adds no entry.
    server->SetMessageHook([](NetMsg::Message* message) { return message->GetType() == NetMsg::kCreatePlayer; });
    server->Deliver(x::H<NetMsg::Message>(new NetMsg::CreatePlayer(1)).GetPtr());
    server->Deliver(x::H<NetMsg::Message>(new NetMsg::DestroyPlayer(1)).GetPtr());
    server->Deliver(nullptr);
    ASSERT_EQ(server->GetQueueCount(), 1u);
    EXPECT_EQ(server->GetQueued(0)->GetType(), NetMsg::kDestroyPlayer);
}

TEST(Server, PlayerIdsTakeTheSmallestFreeNumberAndPeersResolveToTheirHighestRemoteId)
{
    x::H<Server> server = new Server;
    EXPECT_EQ(server->NewLocalPlayerId(), 1);
    EXPECT_EQ(server->NewPeerPlayerId(7), 2);
    EXPECT_EQ(server->NewPeerPlayerId(9), 3);
    EXPECT_EQ(server->NewPeerPlayerId(7), 4);
    server->ReleasePlayerId(3);
    EXPECT_EQ(server->NewPeerPlayerId(5), 3);   // 1, 2 and 4 in use
    server->ReleasePlayerId(1);
    EXPECT_EQ(server->NewPeerPlayerId(8), 1);

    int32_t id = -1;
    EXPECT_TRUE(server->FindPeerPlayer(7, id));
    // Peer 7 owns ids 2 and 4, and the higher one is reported. The failed lookup that follows must
    // leave that 4 in place.
    EXPECT_EQ(id, 4);
    EXPECT_FALSE(server->FindPeerPlayer(0, id));   // the only peer 0 was the local player, now gone
    EXPECT_EQ(id, 4);
    server->NewLocalPlayerId();   // a local player has peer id 0 but never matches
    EXPECT_FALSE(server->FindPeerPlayer(0, id));
}

} // namespace
