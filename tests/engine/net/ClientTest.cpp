/*
 * Checks the message queue and the connected flag of the client base class. BareClient adds no
 * behaviour and just makes SetConnected reachable. Post offers a message to the hook, if one is
 * set; what the hook takes stays out of the queue, and the rest wait there in order until
 * ClearQueue. NetLock guards the queue, because a transport may post from its own thread.
 */
#include "engine/net/zoClient.h"
#include "engine/net/zoNetLock.h"
#include "engine/net/zoSystemMessages.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace zo;

// A transport that does nothing but what the base does.
class BareClient : public Client {
public:
    using Client::SetConnected;
};

// Global because the hook is a plain function; it keeps the taken message alive after Post
// returns.
x::H<NetMsg::Message> gTaken;

bool TakeSessionNames(Client*, NetMsg::Message* m)
{
    if (m->GetType() != NetMsg::kSessionNameChanged)
        return false;
    gTaken = m;
    return true;
}

TEST(Client, PostQueuesInArrivalOrderUnlessTheHookTakesIt)
{
    x::H<BareClient> client(new BareClient);
    client->Post(nullptr);
    client->Post(new NetMsg::ClientConnectComplete);
    client->SetMessageHook(&TakeSessionNames);
    client->Post(new NetMsg::SessionNameChanged(u"s"));
    client->Post(new NetMsg::ConnectionLost);

    // Four posts leave two: the null one is dropped and the hook keeps the session name.
    ASSERT_EQ(client->GetQueueCount(), 2u);
    EXPECT_EQ(client->GetQueued(0)->GetType(), 2u);
    EXPECT_EQ(client->GetQueued(1)->GetType(), 6u);
    ASSERT_TRUE(gTaken);
    EXPECT_EQ(gTaken->GetRefCount(), 1);   // the hook is its only user
    gTaken.Reset();

    client->ClearQueue();
    EXPECT_EQ(client->GetQueueCount(), 0u);
}

TEST(Client, HookThatDeclinesLeavesNoExtraReference)
{
    x::H<BareClient> client(new BareClient);
    client->SetMessageHook([](Client*, NetMsg::Message*) { return false; });
    x::H<NetMsg::Message> m(new NetMsg::ConnectionLost);
    client->Post(m.Get());
    EXPECT_EQ(m->GetRefCount(), 2);   // ours and the queue's
    client->ClearQueue();
    EXPECT_EQ(m->GetRefCount(), 1);
}

TEST(Client, BaseOperations)
{
    x::H<BareClient> client(new BareClient);
    EXPECT_FALSE(client->IsConnected());
    client->SetConnected(true);
    EXPECT_TRUE(client->IsConnected());
    client->Update();
    client->Send(nullptr, 8);
    EXPECT_EQ(client->GetLatency(), 0.0);
    client->Reset();
    EXPECT_FALSE(client->IsConnected());
}

TEST(Client, PostUnderTheLockFromAnotherThread)
{
    x::H<BareClient> client(new BareClient);
    {
        // The lock is re-entrant: a transport's update runs under it and posts.
        x::CriticalSectionLock outer(NetLock);
        client->Post(new NetMsg::ConnectionLost);
    }
    std::thread receiver([&] {
        for (int i = 0; i < 100; ++i)
            client->Post(new NetMsg::ClientConnectComplete);
    });
    for (int i = 0; i < 100; ++i) {
        x::CriticalSectionLock lock(NetLock);
        (void)client->GetQueueCount();
    }
    receiver.join();
    // One message posted under the lock plus a hundred from the thread; a lost or doubled post
    // would change the sum.
    EXPECT_EQ(client->GetQueueCount(), 101u);
}

} // namespace
