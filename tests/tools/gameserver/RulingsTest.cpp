// What the server enforces and what it refuses: malformed and out-of-state messages are
// logged and dropped without disturbing anyone, ten in a row drop their sender, a
// stalled client is dropped while the others play on, and leaving a table mid-frame.
#include "tests/tools/gameserver/RawClient.h"
#include "tests/tools/gameserver/ServerFixture.h"

#include "game/protocol/msg_login.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/wire.h"

namespace {

snMsg::GameRecord PublicTable()
{
    snMsg::GameRecord game;
    game.access = 1;
    return game;
}

using gstest::Matches;
using gstest::PumpUntil;
using gstest::RawClient;
using gstest::ScriptedClient;

class Rulings : public gstest::ServerTest {};

// The lines without the club's lists, which follow every change in the club.
std::vector<std::string> WithoutLists(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out), [](const std::string& line) {
        return line.rfind("325 5", 0) != 0 && line.rfind("318", 0) != 0;
    });
    return out;
}

// A payload scrambled as the game scrambles, of the bytes given.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes)
{
    snMsg::Scramble(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

TEST_F(Rulings, RefusedMessagesAreLoggedAndDroppedAndTenInARowDropTheirSender)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass");
    RawClient raw(server->Port(), true);
    ASSERT_TRUE(raw.connected);
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        const char* logged;
    };
    x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
    x::mStream joinBytes(64);
    join->Write(joinBytes);
    const Case cases[] = {
        {"a login cut short", Scrambled({0xFF, 0x31, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0}), "message 305 from 2 refused: malformed"},
        {"an id without a class", Scrambled({250, 0xFF, 0xFF, 0xFF, 0xFF}), "message 250 from 2 refused: not a client's message"},
        {"a server's message", Scrambled({0xFF, 0x2E, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "message 302 from 2 refused: not a client's message"},
        {"a join before the login", std::vector<uint8_t>(joinBytes.buffer, joinBytes.buffer + joinBytes.size), "message 322 from 2 refused: out of state 0"},
        {"nothing", {}, "message 0 from 2 refused: empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(raw.SendPayload(c.payload));
        ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return Log().find(c.logged) != std::string::npos; })) << Log();
    }
    // The others go on undisturbed.
    ann->Send<snMsg::RefreshTablesMessage>();
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("318"); }));
    // Five more make ten in a row: the sender is dropped.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(raw.SendPayload({}));
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return raw.Closed(); }));
    EXPECT_NE(Log().find("player 2 dropped after 10 refused messages in a row"), std::string::npos) << Log();
    EXPECT_EQ(raw.Payloads(), 0u);
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
}

TEST_F(Rulings, AStalledWatcherIsDroppedAndTheTableGoesOn)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann, bob;
    SeatAnnAndBob(ann, bob, PublicTable());

    // Cid watches over a socket that takes nothing.
    RawClient cid(server->Port(), false);
    ASSERT_TRUE(cid.connected);
    x::H<snMsg::LoginMessage> login(new snMsg::LoginMessage);
    login->login = u"Cid";
    login->password = u"cidpass";
    cid.Send(*login);
    x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
    proceed->text = u"Bar";
    cid.Send(*proceed);
    x::H<snMsg::ObserveGameMessage> watch(new snMsg::ObserveGameMessage);
    cid.Send(*watch);
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("338 -1 player=Cid"); }));

    // A shot: the table waits for every replay, Cid's too; Cid takes nothing of what
    // comes and is dropped after its time-out, and the corrections follow.
    const uint32_t cidId = server->PlayerOf(u"Cid");
    ASSERT_NE(cidId, 0u);
    x::H<snMsg::ChatTextMessage> bulk(new snMsg::ChatTextMessage);
    bulk->text.assign(32 * 1024, u'x');
    // Until Cid's queue is more than its socket holds; once Cid is dropped, nothing more.
    for (int i = 0; i < 200 && server->Push(cidId, *bulk); ++i) {
    }
    x::H<snMsg::GameShotDataMessage> shot(new snMsg::GameShotDataMessage);
    // On the cue ball at its spot in the D, (0.12, -1.1).
    const float point[3] = {0.12f, 0.02625f, -1.12625f}, dir[3] = {0, 0, -1};
    shot->point = g::FloatsToFixed(point);
    shot->dir = g::FloatsToFixed(dir);
    shot->force = g::FloatToFixed(0.1f);
    ann->Send(*shot);
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return bob->Has("333"); }));
    ann->Send<snMsg::FinishedPlayshotMessage>();
    bob->Send<snMsg::FinishedPlayshotMessage>();
    ASSERT_TRUE(test::WaitUntil([&] {
        ann->Update();
        bob->Update();
        return ann->Has("303 -1 substate=9") && bob->Has("303 -1 substate=8");
    }));
    EXPECT_TRUE(ann->Has("337 -1 player=Cid"));
    EXPECT_EQ(server->PlayerOf(u"Cid"), 0u);
    EXPECT_NE(Log().find("the link is gone"), std::string::npos) << Log();
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

TEST_F(Rulings, StandingUpMidFrameEndsItAndTheLastToLeaveClosesTheTable)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann, bob;
    SeatAnnAndBob(ann, bob, PublicTable());
    ann->Take();
    bob->Take();

    bob->Send<snMsg::GameStandUpMessage>();
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return ann->Has("365") && bob->Has("303 -1 substate=0"); }));
    EXPECT_TRUE(Matches(WithoutLists(bob->Take()), {"302 -1 hour=12 minute=34 second=56 procid=2", "303 -1 substate=0"}));
    EXPECT_TRUE(Matches(WithoutLists(ann->Take()),
                        {"337 -1 player=Bob",
                         "346 4 ansitext=UI.Game.SystemChatMessages.FrameAbandoned arguments=1 arguments[0]=Bob",
                         "346 4 ansitext=UI.Game.SystemChatMessages.FrameWon arguments=2 arguments[0]=Ann arguments[1]=1:0",
                         "346 4 ansitext=UI.Game.SystemChatMessages.MatchWon arguments=2 arguments[0]=Ann arguments[1]=1:0",
                         "393 -1 text=", "303 -1 substate=12", "365 -1 score1=1 score2=0 max=1"}));

    // Bob comes back to the free seat: the match was over, a new one starts.
    x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
    join->team = 1;
    bob->Send(*join);
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return ann->Has("303 -1 substate=8") && bob->Has("303 -1 substate=9"); }));
    ann->Take();
    bob->Take();
    ann->Send<snMsg::DisconnectMessage>();
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("325 5 players=1"); }));
    EXPECT_TRUE(Matches(WithoutLists(bob->Take()),
                        {"337 -1 player=Ann",
                         "346 4 ansitext=UI.Game.SystemChatMessages.FrameAbandoned arguments=1 arguments[0]=Ann",
                         "346 4 ansitext=UI.Game.SystemChatMessages.FrameWon arguments=2 arguments[0]=Bob arguments[1]=0:1",
                         "346 4 ansitext=UI.Game.SystemChatMessages.MatchWon arguments=2 arguments[0]=Bob arguments[1]=0:1",
                         "393 -1 text=", "303 -1 substate=12", "365 -1 score1=0 score2=1 max=1"}));
    bob->Send<snMsg::GameExitMessage>();
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("325"); }));
    const std::vector<std::string> back = bob->Take();
    EXPECT_TRUE(Matches(WithoutLists(back), {"302 -1 hour=12 minute=34 second=56 procid=2", "303 -1 substate=0"}));
    EXPECT_NE(bob->Last(snMsg::TablesDataMessage::kId), nullptr);
    auto* tables = dynamic_cast<snMsg::TablesDataMessage*>(bob->Last(snMsg::TablesDataMessage::kId));
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->tables.at(0).players, std::vector<std::u16string>(4)) << "the table is gone";
    // One against one and open to all again, so a client offers its Join buttons.
    EXPECT_EQ(tables->tables.at(0).access, 1);
    EXPECT_EQ(tables->tables.at(0).playersCount, 1);
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

} // namespace
