// Shots through the server: the aim and the record relayed, the server's own replay
// equal bit for bit to a separate solver's, the verdicts (a foul passes the turn, a pot
// keeps it), a watcher who comes while the balls run, and the ends of a frame (the shot
// limit, a concession).
#include "tests/tools/gameserver/ServerFixture.h"
#include "tests/tools/gameserver/Strokes.h"

#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_table.h"
#include "tests/support/PhysicsTable.h"
#include "tools/datagen/table/table_description.h"
#include "tools/gameserver/table_solver.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>

namespace {

using gstest::Matches;
using gstest::MissedShot;
using gstest::PumpUntil;
using gstest::ScriptedClient;
using gstest::Stroke;
namespace table = datagen::table;

std::vector<std::string> GameLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out), [](const std::string& line) {
        return line.rfind("325 5", 0) != 0 && line.rfind("318", 0) != 0;
    });
    return out;
}

class Shots : public gstest::ServerTest {
protected:
    // Ann and Bob at table 0, Ann to strike.
    void TwoAtTable(uint8_t gameType = 0)
    {
        snMsg::GameRecord game;
        game.gameType = gameType;
        game.playersCount = 1;
        game.access = 1;
        game.raceTo = 3;
        SeatAnnAndBob(ann, bob, game);
    }

    // Every client at the table says the replay is over; the corrections come (or the
    // frame's end, whose frames count is its last message).
    void AllFinished(const std::vector<ScriptedClient*>& clients)
    {
        for (ScriptedClient* c : clients)
            c->Send<snMsg::FinishedPlayshotMessage>();
        ASSERT_TRUE(PumpUntil(clients, [&] {
            return std::all_of(clients.begin(), clients.end(), [](ScriptedClient* c) {
                return c->Has("303 -1 substate=8") || c->Has("303 -1 substate=9") || c->Has("365");
            });
        }));
    }

    // Ann places the cue ball in hand behind the yellow, on the line from the left baulk
    // pocket, and pots it.
    void PotTheYellow()
    {
        const datagen::PocketShape pocket = datagen::TablePockets()[2];
        const datagen::BallPlace yellow = datagen::StartingBalls()[16];
        const float dx = pocket.cx - yellow.x, dz = pocket.cz - yellow.z;
        const float n = std::sqrt(dx * dx + dz * dz);
        const float cueX = yellow.x - 0.2f * dx / n, cueZ = yellow.z - 0.2f * dz / n;
        x::H<snMsg::GameMovedBallMessage> placed(new snMsg::GameMovedBallMessage);
        const float at[3] = {cueX, table::kBallRadius, cueZ};
        placed->pos = g::FloatsToFixed(at);
        ann->Send(*placed);
        ann->Send(*Stroke(cueX, cueZ, dx, dz, 0.4f, 77));
    }

    std::unique_ptr<ScriptedClient> ann, bob;
};

TEST_F(Shots, AFoulPassesTheTurnAndTheServersPositionsAreASeparateSolversBitForBit)
{
    std::mutex tracedMutex;
    std::vector<std::string> traced;
    options.trace = [&](const std::string& line) {
        std::lock_guard lock(tracedMutex);
        traced.push_back(line);
    };
    StartServer();
    TwoAtTable();
    // The player who took the last seat is told the frame starts as the one who waited.
    EXPECT_TRUE(Matches(GameLines(bob->Take()),
                        {"302 -1 hour=12 minute=34 second=56 procid=3", "321 -1 table=0 game type=0 players count=1 …",
                         "339 -1 text=", "338 -1 player=Ann team=0 index=0", "338 -1 player=Bob team=1 index=0",
                         "303 -1 substate=6", "334 -1 positions=22 …", "332 -1 score[0]=0 score[1]=0 score[2]=0 score[3]=0",
                         "365 -1 score1=0 score2=0 max=3", "364 -1 ball on type=1 flag=0", "341 -1 player=0", "392 -1 text=",
                         "303 -1 substate=9"}));
    EXPECT_TRUE(Matches(GameLines(ann->Take()),
                        {"338 -1 player=Bob team=1 index=0", "303 -1 substate=6", "334 -1 positions=22 …",
                         "332 -1 score[0]=0 score[1]=0 score[2]=0 score[3]=0", "365 -1 score1=0 score2=0 max=3",
                         "364 -1 ball on type=1 flag=0", "341 -1 player=0", "392 -1 text=", "303 -1 substate=8"}));

    x::H<snMsg::CueDataMessage> aim(new snMsg::CueDataMessage);
    aim->yaw = 0.5f;
    ann->Send(*aim);
    x::H<snMsg::GameShotDataMessage> shot = MissedShot(4242);
    ann->Send(*shot);
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return ann->Has("303 -1 substate=10") && bob->Has("333"); }));
    EXPECT_TRUE(Matches(GameLines(ann->Take()), {"303 -1 substate=10"}));
    EXPECT_TRUE(Matches(GameLines(bob->Take()), {"395 -1 ball=0 yaw=0.5 pitch=0", "303 -1 substate=10", "333 -1 ball=0 ball_type=0 …"}));
    AllFinished({ann.get(), bob.get()});
    // The referee's line for the foul goes to the chat of both before the corrections.
    const std::vector<std::string> corrections = {
        "346 4 ansitext=UI.Game.SystemChatMessages.XFouled arguments=1 arguments[0]=Ann",
        "334 -1 positions=22 …",   "332 -1 score[0]=0 score[1]=4 score[2]=0 score[3]=0",
        "388 -1 data=0",           "364 -1 ball on type=1 flag=0",
        "372 -1 param=0",          "341 -1 player=1",
        "392 -1 text=",
    };
    std::vector<std::string> toBob = corrections, toAnn = corrections;
    toBob.push_back("303 -1 substate=8");
    toAnn.push_back("303 -1 substate=9");
    EXPECT_TRUE(Matches(GameLines(bob->Take()), toBob));
    EXPECT_TRUE(Matches(GameLines(ann->Take()), toAnn));

    // The same record on a solver of its own from the same block and layout.
    x::H<g::SnookerSolver> separate(new g::SnookerSolver);
    ASSERT_TRUE(separate->ApplyPhysSync(gs::PhysSyncOf(*[] {
        x::H<g::SnookerSolver> s(new g::SnookerSolver);
        gs::BuildTableSolver(*s);
        return s;
    }())));
    gs::BuildTableSolver(*separate);
    separate->Start();
    for (const datagen::BallPlace& place : datagen::StartingBalls()) {
        const float at[3] = {place.x, table::kBallRadius, place.z};
        separate->AddBall(at);
    }
    separate->StrikeAndNotify(0, shot->point, shot->dir, shot->force, static_cast<uint32_t>(shot->seed));
    ASSERT_GT(test::RunToRest(*separate, 1.0f / 50.0f, 60 * 60), 0);
    auto* balls = dynamic_cast<snMsg::CorrectBallsDataMessage*>(bob->Last(snMsg::CorrectBallsDataMessage::kId));
    ASSERT_NE(balls, nullptr);
    ASSERT_EQ(balls->positions.size(), 22u);
    std::string line = "1";
    for (int i = 0; i < 22; ++i) {
        g::FixedVector at;
        separate->GetBallPositionFixed(i, at);
        SCOPED_TRACE(i);
        EXPECT_EQ(balls->positions[size_t(i)], at);
        line += " " + std::to_string(at.x.raw) + "," + std::to_string(at.y.raw) + "," + std::to_string(at.z.raw);
    }
    EXPECT_EQ(server->SolverTrace(), std::vector<std::string>{line});
    {
        std::lock_guard lock(tracedMutex);
        EXPECT_EQ(traced, std::vector<std::string>{line});
    }
    const std::string text = Log();
    EXPECT_NE(text.find("shot 1 at table 0/0 by Ann: points 0, foul 4, the turn passes"), std::string::npos) << text;
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

TEST_F(Shots, APotKeepsTheTurn)
{
    StartServer();
    TwoAtTable(5);   // the colours game: yellow is on, the cue ball in hand
    ann->Take();
    bob->Take();
    PotTheYellow();
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return bob->Has("333"); }));
    EXPECT_TRUE(Matches(GameLines(bob->Take()), {"342 -1 …", "303 -1 substate=10", "333 -1 …"}));
    AllFinished({ann.get(), bob.get()});
    EXPECT_TRUE(Matches(GameLines(ann->Take()),
                        {"303 -1 substate=10", "334 -1 …", "332 -1 score[0]=2 score[1]=0 score[2]=0 score[3]=0", "388 -1 data=2",
                         "364 -1 ball on type=3 flag=0", "372 -1 param=0", "341 -1 player=0", "392 -1 text=",
                         "303 -1 substate=8"}));
    auto* balls = dynamic_cast<snMsg::CorrectBallsDataMessage*>(bob->Last(snMsg::CorrectBallsDataMessage::kId));
    ASSERT_NE(balls, nullptr);
    EXPECT_LT(balls->positions[16].y.raw, 0) << "the yellow stays down";
    EXPECT_GT(balls->positions[0].y.raw, 0) << "the cue ball stays up";
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

// With the reds on the table a potted yellow goes back on its spot; the trace holds the
// rest as the shot left it, which is what every client's own replay shows before the
// corrections come.
TEST_F(Shots, TheTraceHoldsTheRestBeforeAPottedColourGoesBack)
{
    StartServer();
    TwoAtTable();
    ann->Take();
    bob->Take();
    PotTheYellow();
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return bob->Has("333"); }));
    AllFinished({ann.get(), bob.get()});
    auto* balls = dynamic_cast<snMsg::CorrectBallsDataMessage*>(bob->Last(snMsg::CorrectBallsDataMessage::kId));
    ASSERT_NE(balls, nullptr);
    EXPECT_GT(balls->positions[16].y.raw, 0) << "the yellow is back on its spot";
    const std::vector<std::string> trace = server->SolverTrace();
    ASSERT_EQ(trace.size(), 1u);
    std::vector<std::string> fields;
    std::istringstream words(trace[0]);
    for (std::string word; words >> word;)
        fields.push_back(word);
    ASSERT_EQ(fields.size(), 23u) << trace[0];
    EXPECT_EQ(fields[1 + 16], "potted") << trace[0];
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

TEST_F(Shots, AWatcherWhoComesWhileTheBallsRunJoinsWithTheCorrections)
{
    StartServer();
    TwoAtTable();
    std::unique_ptr<ScriptedClient> cid = InClub(u"Cid", u"cidpass");
    ann->Take();
    bob->Take();
    ann->Send(*MissedShot(5));
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return bob->Has("333"); }));
    x::H<snMsg::ObserveGameMessage> watch(new snMsg::ObserveGameMessage);
    cid->Send(*watch);
    ASSERT_TRUE(PumpUntil({cid.get()}, [&] { return server->LogLines().back().find("waits for the shot") != std::string::npos; }));
    EXPECT_TRUE(GameLines(cid->Take()).empty());
    AllFinished({ann.get(), bob.get()});
    ASSERT_TRUE(PumpUntil({cid.get()}, [&] { return cid->Has("303 -1 substate=9"); }));
    EXPECT_TRUE(Matches(GameLines(cid->Take()),
                        {"302 -1 hour=12 minute=34 second=56 procid=3", "321 -1 …", "339 -1 text=",
                         "338 -1 player=Ann team=0 index=0", "338 -1 player=Bob team=1 index=0",
                         "338 -1 player=Cid team=-1 index=-1", "334 -1 positions=22 …",
                         "332 -1 score[0]=0 score[1]=4 score[2]=0 score[3]=0", "365 -1 score1=0 score2=0 max=3",
                         "364 -1 ball on type=1 flag=0", "372 -1 param=0", "341 -1 player=1", "388 -1 data=0",
                         "303 -1 substate=9"}));
    // The players hear of the watcher; the next shot waits for the watcher's replay too.
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("338 -1 player=Cid team=-1 index=-1"); }));
    ann->Take();
    bob->Take();
    bob->Send(*MissedShot(6, bob.get()));
    ASSERT_TRUE(PumpUntil({cid.get()}, [&] { return cid->Has("333"); }));
    // Each player's chat follows its own finished replay: when both chats are back the
    // server has both replays, and still waits for the watcher's.
    x::H<snMsg::ChatTextMessage> chat(new snMsg::ChatTextMessage);
    chat->text = u"done";
    for (ScriptedClient* player : {ann.get(), bob.get()}) {
        player->Send<snMsg::FinishedPlayshotMessage>();
        player->Send(*chat);
    }
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("345 4 ansitext=Ann: done") && ann->Has("345 4 ansitext=Bob: done"); }));
    EXPECT_FALSE(ann->Has("303 -1 substate=8"));
    AllFinished({cid.get()});
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("303 -1 substate=8"); }));
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*cid), std::vector<std::string>{});
}

// Each way a frame ends: FrameEnd, then the frame-over sub-state, then the frames count.
TEST_F(Shots, TheShotLimitAndAConcessionEndTheFrame)
{
    options.frameShotLimit = 3;
    StartServer();
    TwoAtTable();
    ScriptedClient* striker = ann.get();
    ScriptedClient* other = bob.get();
    for (int shot = 1; shot <= 3; ++shot) {
        SCOPED_TRACE(shot);
        striker->Take();
        other->Take();
        striker->Send(*MissedShot(shot, striker));
        ASSERT_TRUE(PumpUntil({other}, [&] { return other->Has("333"); }));
        AllFinished({ann.get(), bob.get()});
        std::swap(striker, other);
    }
    // Three fouls, two of them Ann's: 8 to Bob, 4 to Ann; the frame goes to Bob's side.
    const std::vector<std::string> end = {
        "346 4 ansitext=UI.Game.SystemChatMessages.XFouled arguments=1 arguments[0]=Ann",
        "346 4 ansitext=UI.Game.SystemChatMessages.FrameWon arguments=2 arguments[0]=Bob arguments[1]=0:1",
        "393 -1 text=", "303 -1 substate=12", "365 -1 score1=0 score2=1 max=3"};
    std::vector<std::string> toAnn = {"303 -1 substate=10"}, toBob = {"303 -1 substate=10", "333 -1 …"};
    toAnn.insert(toAnn.end(), end.begin(), end.end());
    toBob.insert(toBob.end(), end.begin(), end.end());
    EXPECT_TRUE(Matches(GameLines(ann->Take()), toAnn));
    EXPECT_TRUE(Matches(GameLines(bob->Take()), toBob));
    EXPECT_NE(Log().find("(the shot limit), frames 0:1"), std::string::npos);

    // The next frame: Bob breaks; Ann concedes it and Bob takes it.
    bob->Send<snMsg::GameStartMessage>();
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return ann->Has("303 -1 substate=9") && bob->Has("303 -1 substate=8"); }));
    EXPECT_TRUE(Matches(GameLines(ann->Take()), {"303 -1 substate=6", "334 -1 …", "332 -1 …", "365 -1 score1=0 score2=1 max=3",
                                                 "364 -1 ball on type=1 flag=0", "341 -1 player=1", "392 -1 text=",
                                                 "303 -1 substate=9"}));
    bob->Take();
    x::H<snMsg::RerackRequestMessage> concede(new snMsg::RerackRequestMessage);
    concede->value = 1;
    ann->Send(*concede);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("370"); }));
    EXPECT_TRUE(Matches(bob->Take(), {"303 -1 substate=11", "370 -1 type=1"}));
    x::H<snMsg::RerackResponseMessage> agreed(new snMsg::RerackResponseMessage);
    agreed->value = 1;
    bob->Send(*agreed);
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return ann->Has("365") && bob->Has("365"); }));
    const std::vector<std::string> conceded = {
        "346 4 ansitext=UI.Game.SystemChatMessages.FrameConceded arguments=1 arguments[0]=Ann",
        "346 4 ansitext=UI.Game.SystemChatMessages.FrameWon arguments=2 arguments[0]=Bob arguments[1]=0:2",
        "393 -1 text=", "303 -1 substate=12", "365 -1 score1=0 score2=2 max=3"};
    EXPECT_TRUE(Matches(ann->Take(), conceded));
    EXPECT_TRUE(Matches(bob->Take(), conceded));
    EXPECT_NE(Log().find("(a concession), frames 0:2"), std::string::npos);
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

} // namespace
