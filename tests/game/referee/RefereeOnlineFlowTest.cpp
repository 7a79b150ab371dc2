// A network shot between two clients, each with its own referee and solver over the same
// table data: the seated player's referee in shot mode takes the clicks and the strike,
// hands the record to the shot-data callback and watches; the other client's referee
// receives the record as shot data and plays it. Both tables end alike, and each client
// sends finished-playshot once when its balls stop.
#include "tests/game/referee/RefereeTurnFixture.h"
#include "tests/support/PhysicsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using test::BallSpot;

constexpr float kFlowR = test::kBallRadius;
constexpr int kFlowFrameLimit = 3600;
// Frames the balls lie still before the notices are counted: a second one would come in these.
constexpr int kQuietFrames = 30;

std::vector<g::SnookerShotData>& SentFlowShots()
{
    static std::vector<g::SnookerShotData> shots;
    return shots;
}

// The current replay's recording is counted: in network play a shot enters it only as
// the server plays it back.
class RecordCountingReferee : public g::SnookerGameReferee {
public:
    void RecordShot(const g::SnookerShotData& data) override { recorded.push_back(data); }
    std::vector<g::SnookerShotData> recorded;
};

class OnlineFlowTest : public refereetest::TurnFixture {
protected:
    void SetUp() override
    {
        TurnFixture::SetUp();
        SentFlowShots().clear();
        g::GameCallbacks.shotData = [](const g::SnookerShotData& d) { SentFlowShots().push_back(d); };
        seated = new RecordCountingReferee;
        ref.reset(seated);
        g::GameReferee = seated;
    }
    void TearDown() override
    {
        watcher.reset();
        watcherTable.Reset();
        watcherScene.Reset();
        TurnFixture::TearDown();
    }
    // The second client: the same game scene loaded again, its table given to its own
    // referee as the screen's scene load does.
    void LoadWatcherTable()
    {
        watcher = std::make_unique<RecordCountingReferee>();
        g::GameReferee = watcher.get();
        watcherScene = zo::LoadSceneFile(u"scene\\scene.sff");
        ASSERT_TRUE(watcherScene);
        const std::vector<g::SnookerTable*> tables = test::TableObjects<g::SnookerTable>(watcherScene->GetRoot());
        ASSERT_EQ(tables.size(), 1u);
        watcherTable = tables.front();
        watcherTable->Init();
        g::GameReferee = seated;
        ASSERT_EQ(watcher->GetTable(), watcherTable.GetPtr());
        ASSERT_NE(watcherTable.GetPtr(), table.GetPtr());
    }
    // A network game of two as the server sets it up: ann sits at this client, the other
    // client only watches.
    void SetUpGame()
    {
        g::SnookerGameReferee* const clients[] = {seated, watcher.get()};
        for (g::SnookerGameReferee* r : clients) {
            ASSERT_TRUE(r->SetupGame(2, false));
            ASSERT_TRUE(r->AddPlayer(0, u"ann", EPlayerType_Member, r == seated, u"", u""));
            ASSERT_TRUE(r->AddPlayer(1, u"bob", EPlayerType_Member, false, u"", u""));
            r->SetWatcher(r != seated);
            ASSERT_TRUE(r->StartFrame(false));
        }
        seated->SetShotMode();
        watcher->SetWatchMode();
    }
    // One frame of both clients; the finished-playshot notices counted by the client
    // that sends them.
    void BothFrames()
    {
        zo::FrameTime = 1.0f / 60;
        g::GameCallbacks.finishedPlayshot = [] { ++SeatedFinished(); };
        Step();
        ref->Update();
        g::GameCallbacks.finishedPlayshot = [] { ++WatcherFinished(); };
        zo::FrameTime = 1.0f / 60;
        watcherTable->Update();
        watcher->Update();
    }
    bool AtRest(g::SnookerTable& t) const
    {
        return !t.solver->IsAnyBallMoving() && t.cue->GetState() == g::SnookerCue::Hidden;
    }
    static int& SeatedFinished()
    {
        static int n = 0;
        return n;
    }
    static int& WatcherFinished()
    {
        static int n = 0;
        return n;
    }

    RecordCountingReferee* seated = nullptr;
    std::unique_ptr<RecordCountingReferee> watcher;
    x::H<zo::Scene> watcherScene;
    x::H<g::SnookerTable> watcherTable;
};

TEST_F(OnlineFlowTest, TheSeatedPlayersStrikePlaysOnBothTablesAndEachSendsFinishedOnce)
{
    Table();
    PlaceHudWindows();
    LoadWatcherTable();
    SetUpGame();
    SeatedFinished() = 0;
    WatcherFinished() = 0;
    // The break-off: the cue ball from the D into the pack, on both tables alike.
    const std::vector<BallSpot> layout = test::StartingSpots();
    test::ApplyLayout(*table->solver, layout);
    test::ApplyLayout(*watcherTable->solver, layout);
    const uint64_t before = test::HashBalls(*table->solver);
    ASSERT_EQ(test::HashBalls(*watcherTable->solver), before);
    camera.emplace(x::Vector3_<float>{0.0f, 6.0f, -0.8f}, x::Vector3_<float>{0.0f, 0.0f, 0.0f});

    // The player's clicks: the cue ball, the aim at the pack with the cursor behind the
    // ball, the target, the crosshair on the ball and the strike.
    ASSERT_EQ(seated->GetState(), g::ERefereeState_SelectBall);
    const BallSpot cue = layout[0];
    CursorAt({cue.x, kFlowR, cue.z});
    Click(kLeft);
    ASSERT_EQ(seated->GetState(), g::ERefereeState_SelectTarget);
    const BallSpot apex = layout[1];
    const float dx = apex.x - cue.x, dz = apex.z - cue.z, n = std::sqrt(dx * dx + dz * dz);
    CursorAt({cue.x - 0.35f * dx / n, kFlowR, cue.z - 0.35f * dz / n});
    Step();
    Click(kLeft);
    ASSERT_EQ(seated->GetState(), g::ERefereeState_TakeAim);
    Cursor(499, 95);
    Step();
    ASSERT_TRUE(table->cue->IsOnBall());
    PressView();

    // Sent, watched and not recorded; the cue still on its way to the ball.
    ASSERT_EQ(SentFlowShots().size(), 1u);
    const g::SnookerShotData sent = SentFlowShots()[0];
    EXPECT_EQ(sent.ballIndex, 0);
    EXPECT_EQ(sent.bookedBallType, 1);
    EXPECT_EQ(seated->GetState(), g::ERefereeState_Watch);
    EXPECT_TRUE(seated->recorded.empty());
    EXPECT_EQ(table->cue->GetState(), g::SnookerCue::Swinging);

    // The server forwards the record to the other client.
    watcher->StopShotClock();
    watcher->SetShotData(sent);
    watcher->SetPlayShotMode();
    ASSERT_EQ(watcher->recorded.size(), 1u);
    EXPECT_EQ(watcher->recorded[0], sent);

    int frames = 0;
    for (; frames < kFlowFrameLimit && !(AtRest(*table) && AtRest(*watcherTable)); ++frames)
        BothFrames();
    ASSERT_LT(frames, kFlowFrameLimit) << "the balls never came to rest";
    for (int i = 0; i < kQuietFrames; ++i)
        BothFrames();

    const uint64_t after = test::HashBalls(*table->solver);
    EXPECT_NE(after, before) << "the seated player's table never played the shot";
    EXPECT_EQ(test::HashBalls(*watcherTable->solver), after);
    EXPECT_EQ(SeatedFinished(), 1);
    EXPECT_EQ(WatcherFinished(), 1);
    // Nobody judges online: the server's corrections come next.
    EXPECT_EQ(seated->GetState(), g::ERefereeState_Watch);
    EXPECT_EQ(watcher->GetState(), g::ERefereeState_Watch);
    EXPECT_EQ(seated->GetScore(0) + seated->GetScore(1) + watcher->GetScore(0) + watcher->GetScore(1), 0);
}

} // namespace
