// A player whose process stops mid-frame: its kernel still takes the server's few frames,
// yet it is dropped once its keep-alive replies stop, and its opponent sees it leave and
// the seat free again.
#include "tests/platform/dplay/ForkedPeer.h"
#include "tests/tools/gameserver/ServerFixture.h"

#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"

#include <algorithm>

namespace {

using gstest::PumpUntil;
using gstest::ScriptedClient;

// Short for a test, and still many replies long for a sanitized client on a loaded machine.
constexpr int32_t kIntervalMs = 50;
constexpr int32_t kSilenceMs = 1500;

// Bob's client in his own process; only that process uses it.
ScriptedClient* bobsClient = nullptr;

class Stall : public gstest::ServerTest {
protected:
    // Pumps the clients for the time, whatever comes.
    static void PumpFor(const std::vector<ScriptedClient*>& clients, std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            for (ScriptedClient* c : clients)
                c->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static bool PumpLongUntil(const std::vector<ScriptedClient*>& clients, const std::function<bool()>& done)
    {
        return test::WaitUntil(
            [&] {
                for (ScriptedClient* c : clients)
                    c->Update();
                return done();
            },
            test::kPatience, std::chrono::milliseconds(5));
    }
    static const snMsg::GameRecord* FirstTable(const ScriptedClient& client)
    {
        const auto* tables = dynamic_cast<const snMsg::TablesDataMessage*>(client.Last(snMsg::TablesDataMessage::kId));
        return tables && !tables->tables.empty() ? &tables->tables.front() : nullptr;
    }
    static bool Seated(const snMsg::GameRecord* table, const std::u16string& name)
    {
        return table && std::find(table->players.begin(), table->players.end(), name) != table->players.end();
    }
};

TEST_F(Stall, AStoppedPlayerIsDroppedMidFrameAndItsOpponentSeesTheSeatFree)
{
    options.keepAliveIntervalMs = kIntervalMs;
    options.silenceTimeoutMs = kSilenceMs;
    // Bob sits down at Ann's table from a process of his own, then plays on as a client
    // does, taking what comes, until the test stops him.
    dptest::ForkedPeer bob(
        [this](uint16_t port) {
            loopback = std::make_unique<gstest::Loopback>(port);
            bobsClient = InClub(u"Bob", u"bobpass").release();
            x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
            join->team = 1;
            bobsClient->Send(*join);
            return PumpLongUntil({bobsClient}, [] { return bobsClient->Has("303 -1 substate=9"); });
        },
        [] {
            if (bobsClient)
                bobsClient->Update();
        });
    ASSERT_TRUE(bob.Forked()) << "forked from a single thread only";
    StartServer();
    // Cid looks at the club's tables.
    std::unique_ptr<ScriptedClient> cid = InClub(u"Cid", u"cidpass");
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass");
    x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
    ann->Send(*join);
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("303 -1 substate=5"); }));
    x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
    settings->game.playersCount = 1;   // one against one
    settings->game.access = 1;
    ann->Send(*settings);
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("303 -1 substate=7"); }));
    ASSERT_TRUE(bob.Ready(server->Port()));
    ASSERT_TRUE(PumpLongUntil({ann.get(), cid.get()}, [&] {
        return ann->Has("303 -1 substate=8") && Seated(FirstTable(*cid), u"Bob");
    }));
    ann->Take();

    // Alive, Bob stays through several silences without sending a thing of his own.
    PumpFor({ann.get(), cid.get()}, std::chrono::milliseconds(3 * kSilenceMs));
    EXPECT_NE(server->PlayerOf(u"Bob"), 0u);
    EXPECT_FALSE(ann->Has("337"));

    bob.Stop();
    ASSERT_TRUE(PumpLongUntil({ann.get(), cid.get()}, [&] {
        return ann->Has("337 -1 player=Bob") && Seated(FirstTable(*cid), u"Ann") && !Seated(FirstTable(*cid), u"Bob");
    })) << Log();
    EXPECT_EQ(server->PlayerOf(u"Bob"), 0u);
    EXPECT_NE(Log().find("Bob: the link is gone"), std::string::npos) << Log();
    // Bob's seat is free to join: the table is still one against one, open to all.
    const snMsg::GameRecord* table = FirstTable(*cid);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->access, 1);
    EXPECT_EQ(table->playersCount, 1);
    EXPECT_EQ(std::count(table->players.begin(), table->players.end(), u""), 3);
    // The frame ended by Bob's leaving; Ann, back in the club, finds the table free.
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("303 -1 substate=12"); }));
    ann->Send<snMsg::GameExitMessage>();
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("318"); }));
    const snMsg::GameRecord* back = FirstTable(*ann);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->players, std::vector<std::u16string>(4));
    EXPECT_EQ(std::count(ann->lines.begin(), ann->lines.end(), "337 -1 player=Bob"), 1) << "once";
}

} // namespace
