// The cameraman over the builder's table and the real solver, on the recording device,
// with the program's own fly-around camera, whose bound nodes are read back: the class
// and its file, the nearest pocket with its ties, which balls head into a pocket, the
// view predicted at the strike, the views Update chooses while a shot runs and the delay
// before the view leaves a ball.
#include "base/xClock.h"
#include "engine/devices/zoStateServices.h"
#include "engine/frame/zoFrameRateMeter.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "game/table/snooker_cameraman.h"
#include "game/table/snooker_shot_data.h"
#include "tests/game/table/TableLoadFixture.h"
#include "tests/support/MathTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using tabletest::Translation;
using tabletest::V3;

constexpr int kCamCueBall = 0;
constexpr int kCamObjectBall = 1;
constexpr int kCamOtherBall = 2;
constexpr int32_t kUnitSpeed = 65536;      // 1.0 in 16.16
constexpr int32_t kDiagonalSpeed = 46341;  // 1/√2 in 16.16, rounded up: a speed of 1.0 along a diagonal
constexpr double kCamFrame = 0.125;        // exact in binary, so the delay's count has no drift

// Every place of the file its own, so a view shows which one it took.
const char kCameramanXml[] =
    "<SnookerCameraman vStationary0=\"(0, 5, -5)\" vStationary1=\"(0, 4, -4)\" vStatTarget0=\"(0, 0, 1)\" "
    "vStatTarget1=\"(0, 0, 0.5)\" vPocket0=\"(-1.5, 1, 0)\" vPocket1=\"(-1.5, 1, 2.5)\" vPocket2=\"(-1.5, 1, -2.5)\" "
    "vPocket3=\"(1.5, 1, 0)\" vPocket4=\"(1.5, 1, 2.5)\" vPocket5=\"(1.5, 1, -2.5)\" vFirstShoot=\"(0, 2, -3)\"/>\n";
const V3 kFirstShootEye{0, 2, -3};
const V3 kStationaryEye{0, 4, -4};
const V3 kStationaryTarget{0, 0, 0.5f};
const V3 kPocketEyes[6] = {{-1.5f, 1, 0}, {-1.5f, 1, 2.5f}, {-1.5f, 1, -2.5f},
                           {1.5f, 1, 0},  {1.5f, 1, 2.5f},  {1.5f, 1, -2.5f}};

g::SnookerShotData ShotAlong(float dx, float dz)
{
    const float n = std::sqrt(dx * dx + dz * dz);
    g::SnookerShotData shot;
    shot.ballIndex = kCamCueBall;
    shot.direction[0] = g::FloatToFixed(dx / n).raw;
    shot.direction[2] = g::FloatToFixed(dz / n).raw;
    return shot;
}

class Cameraman : public tabletest::TableLoadTest {
protected:
    void SetUp() override
    {
        TableLoadTest::SetUp();
        zo::ConnectSceneStateServices();
        zo::GetStateServices().scene->Create();
        folder.Write("SnookerTable/Cameraman.xml", kCameramanXml);
        cameraman = g::SnookerCameraman::Load();
        ASSERT_TRUE(cameraman);
        cameraman->CreateNodes();
        meter.Init(0);
        meter.Restart(x::GetTicks());
    }
    void TearDown() override
    {
        cameraman.Reset();
        if (zo::GetStateServices().scene)
            zo::GetStateServices().scene->Release();
        zo::DisconnectSceneStateServices();
        zo::FrameTime = 0;
        TableLoadTest::TearDown();
    }

    // The table with only these balls, the cue ball first and reds after it, placed as
    // the placer places them; the cue on the cue ball.
    g::SnookerTable& TableWith(const std::vector<test::BallSpot>& spots)
    {
        test::TableSceneOptions o;
        o.balls = spots;
        o.types.assign(spots.size(), 1);
        o.types[0] = 0;
        g::SnookerTable& t = LoadedTable(o);
        for (size_t i = 0; i < spots.size(); ++i)
            Roll(static_cast<int>(i), spots[i].x, spots[i].z, 0, 0);
        t.cue->SetCueData(kCamCueBall, 0, 0);
        return t;
    }

    // The ball on the cloth at (x, z) with a velocity in 16.16, moving unless it has none;
    // its node follows, as after the table's frame.
    void Roll(int ball, float x, float z, int32_t vx, int32_t vz, bool potted = false)
    {
        g::SnookerSolver& s = *table->solver;
        const float at[3] = {x, test::kBallRadius, z};
        s.SetBallPosition(ball, at);
        g::SnookerSolver::Ball* b = s.GetBall(ball);
        b->velocity = {g::Fixed(vx), g::Fixed(0), g::Fixed(vz)};
        b->moving = vx != 0 || vz != 0;
        b->pocket = potted ? 3 : -1;
        table->GetBall(ball)->Update();
    }

    // The frame time of one frame of that length, as the frame clock measures it.
    void Tick(double seconds = kCamFrame)
    {
        clock.AdvanceSeconds(seconds);
        meter.Update();
        zo::FrameTime = static_cast<float>(meter.period);
    }
    void UpdateFrame()
    {
        Tick();
        cameraman->Update(table.GetPtr());
    }

    // A frame started and its first shot struck, then the shot in question, the
    // cameraman attached for each as the referee does.
    void AfterTheFirstShot(const g::SnookerShotData& shot)
    {
        cameraman->Reset();
        for (int i = 0; i < 2; ++i) {
            cameraman->Attach();
            cameraman->OnShot(table.GetPtr(), shot);
        }
    }

    // What the fly-around camera is bound to: the cameraman's eye at eye, the target node
    // given at target.
    void ExpectView(const V3& eye, const zo::Node* targetNode, const V3& target)
    {
        zo::FlyAroundCameraManipulator* fly = zo::GetFlyAroundCameraManipulator();
        ASSERT_NE(fly, nullptr);
        ASSERT_EQ(fly->GetEyeNode(), cameraman->GetEyeNode());
        ASSERT_EQ(fly->GetTargetNode(), targetNode);
        test::ExpectNear(Translation(fly->GetEyeNode()->GetWorldMatrix()), eye, 1e-6f);
        test::ExpectNear(Translation(fly->GetTargetNode()->GetWorldMatrix()), target, 1e-6f);
    }
    void ExpectFirstShotView() { ExpectView(kFirstShootEye, cameraman->GetStationaryTargetNode(), {0, 0, 0}); }
    void ExpectStationaryView() { ExpectView(kStationaryEye, cameraman->GetStationaryTargetNode(), kStationaryTarget); }
    V3 BallNodeAt(int ball) const { return Translation(table->GetBall(ball)->GetNode()->GetControl()->GetMatrix()); }
    // The eye behind the pocket, the target where the ball was when the view was taken.
    void ExpectPocketView(int pocket, int ball) { ExpectPocketView(pocket, ball, BallNodeAt(ball)); }
    void ExpectPocketView(int pocket, int ball, const V3& target)
    {
        ExpectView(kPocketEyes[pocket], cameraman->GetBallTargetNode(), target);
        EXPECT_EQ(cameraman->GetTrackedBall(), ball);
        EXPECT_EQ(cameraman->GetCurrentPocket(), pocket);
    }

    x::H<g::SnookerCameraman> cameraman;
    zo::FrameRateMeter meter;
};

TEST_F(Cameraman, TheFileSetsThePlacesOverTheDefaults)
{
    const char16_t* const names[] = {u"vStationary0", u"vStationary1", u"vStatTarget0", u"vStatTarget1",
                                     u"vPocket0",     u"vPocket1",     u"vPocket2",     u"vPocket3",
                                     u"vPocket4",     u"vPocket5",     u"vFirstShoot",  u"fPocketRadius",
                                     u"fTimeDelay",   u"fPathTime"};
    x::StdClass* cls = g::SnookerCameraman::GetStaticClass();
    ASSERT_EQ(cls->GetName(), u"SnookerCameraman");
    ASSERT_EQ(cls->GetPropertyCount(), static_cast<int32_t>(std::size(names)));
    for (int32_t i = 0; i < cls->GetPropertyCount(); ++i) {
        EXPECT_EQ(cls->GetProperty(i)->GetName(), names[i]) << i;
        EXPECT_FALSE(cls->GetProperty(i)->GetDescription().empty()) << i;
    }
    EXPECT_EQ(cls->FindProperty(u"vStatTarget0")->GetDescription(), cls->FindProperty(u"vStationary0")->GetDescription());
    EXPECT_EQ(cls->FindProperty(u"vStatTarget1")->GetDescription(), cls->FindProperty(u"vStationary1")->GetDescription());

    const g::SnookerCameraman fresh;
    EXPECT_EQ(fresh.vPocket3, (V3{0, 0, 0}));
    EXPECT_EQ(fresh.vFirstShoot, (V3{0, 0, 0}));
    for (const g::SnookerCameraman* c : {&fresh, static_cast<const g::SnookerCameraman*>(cameraman.GetPtr())}) {
        EXPECT_FLOAT_EQ(c->fPocketRadius, 0.2f);
        EXPECT_FLOAT_EQ(c->fTimeDelay, 0.5f);
        EXPECT_FLOAT_EQ(c->fPathTime, 1.0f);
    }
    EXPECT_EQ(cameraman->vStatTarget1, kStationaryTarget);
    EXPECT_EQ(cameraman->vPocket4, kPocketEyes[4]);
    // The nodes it made at once: the eye at the first-shot place, bound with the
    // stationary target.
    ExpectFirstShotView();

    // A file of another class is no cameraman.
    folder.Write("SnookerTable/Cameraman.xml", "<SnkSoundParams/>\n");
    EXPECT_FALSE(g::SnookerCameraman::Load());
}

TEST_F(Cameraman, TheNearestPocketWeighsPairsFirstAndTiesGoLater)
{
    TableWith({{0.0f, -1.0f}});
    struct Case {
        const char* what;
        float x, z;
        int pocket;
        float distance;
    } cases[] = {
        {"as near to 0 as to 3", 0.0f, 0.0f, 3, 0.875f},
        {"strictly nearer to 0", -0.1f, 0.0f, 0, 0.775f},
        {"on the baulk-left corner", -0.875f, -1.75f, 2, 0.0f},
        {"3 tied with 4: the later pair", 0.875f, 0.875f, 4, 0.875f},
        {"3 tied with 5, 4 farther", 0.875f, -0.875f, 5, 0.875f},
        // So far off that the three winners' squares round to one value.
        {"three winners tied on the right", 1e6f, 0.0f, 4, 999999.125f},
        {"three winners tied on the left", -1e6f, 0.0f, 1, 999999.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float point[3] = {c.x, test::kBallRadius, c.z};
        float distance = -1;
        EXPECT_EQ(cameraman->FindNearestPocket(table.GetPtr(), point, distance), c.pocket);
        EXPECT_NEAR(distance, c.distance, 1e-6f * (1 + c.distance));
    }
}

TEST_F(Cameraman, ABallHeadsIntoAPocketOnlyFastEnoughAndNearEnough)
{
    TableWith({{0.0f, -1.0f}, {0.5f, 0.0f}, {-0.3f, 1.2f}});
    struct Case {
        const char* what;
        float x, z;
        int32_t vx, vz;
        bool potted;
        float pathTime;
        int pocket;   // -1: not heading
    } cases[] = {
        {"rolls into the right middle", 0.5f, 0.0f, kUnitSpeed, 0, false, 1.0f, 3},
        {"rolls into the far right corner", 0.5f, 1.375f, kDiagonalSpeed, kDiagonalSpeed, false, 1.0f, 4},
        {"rolls into the baulk left corner", -0.5f, -1.375f, -kDiagonalSpeed, -kDiagonalSpeed, false, 1.0f, 2},
        {"just above 0.01", 0.5f, 0.0f, 656, 0, false, 1000.0f, 3},
        {"at 0.01 or slower", 0.5f, 0.0f, 655, 0, false, 1000.0f, -1},
        {"at rest", 0.5f, 0.0f, 0, 0, false, 1000.0f, -1},
        {"already potted", 0.5f, 0.0f, kUnitSpeed, 0, true, 1.0f, -1},
        {"reaches the cushion in 0.94 s", 0.5f, 0.0f, 26214, 0, false, 1.0f, 3},
        {"reaches the cushion in 1.25 s", 0.5f, 0.0f, 19661, 0, false, 1.0f, -1},
        {"ends 0.3 beside the pocket", 0.5f, 0.3f, kUnitSpeed, 0, false, 1.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cameraman->fPathTime = c.pathTime;
        Roll(kCamObjectBall, c.x, c.z, c.vx, c.vz, c.potted);
        int32_t pocket = -1;
        EXPECT_EQ(cameraman->IsBallHeadingToPocket(kCamObjectBall, table.GetPtr(), pocket), c.pocket >= 0);
        if (c.pocket >= 0) {
            EXPECT_EQ(pocket, c.pocket);
        }
    }
    cameraman->fPathTime = 1.0f;

    // The first heading ball in solver order is the one followed.
    Roll(kCamObjectBall, 0.5f, 0.0f, kUnitSpeed, 0);
    Roll(kCamOtherBall, -0.3f, 1.2f, -kDiagonalSpeed, kDiagonalSpeed);
    int32_t pocket = -1;
    EXPECT_EQ(cameraman->FindBallHeadingToPocket(table.GetPtr(), pocket), kCamObjectBall);
    EXPECT_EQ(pocket, 3);
    Roll(kCamObjectBall, 0.5f, 0.0f, 0, 0);
    EXPECT_EQ(cameraman->FindBallHeadingToPocket(table.GetPtr(), pocket), kCamOtherBall);
    EXPECT_EQ(pocket, 1);
    Roll(kCamOtherBall, -0.3f, 1.2f, 0, 0);
    EXPECT_EQ(cameraman->FindBallHeadingToPocket(table.GetPtr(), pocket), -1);
}

TEST_F(Cameraman, OnShotPredictsTheViewFromTheStrikeDirection)
{
    // The object ball on the diagonal to the far right corner; another ball straight
    // below the cue ball, whose way ends in the middle of the baulk cushion.
    TableWith({{0.3f, 1.175f}, {0.5f, 1.375f}, {0.3f, 0.6f}});
    enum View { Pocket, Stationary, Unchanged };
    struct Case {
        const char* what;
        float dx, dz;
        View view;
        int tracked;
        int currentPocket;
    } cases[] = {
        {"a straight pot into pocket 4", 1, 1, Pocket, kCamObjectBall, 4},
        {"a shot that meets no ball", -1, 0, Stationary, -1, -1},
        {"an object ball that misses the pockets", 0, -1, Unchanged, -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t pocketBefore = cameraman->GetCurrentPocket();
        AfterTheFirstShot(ShotAlong(c.dx, c.dz));
        EXPECT_EQ(cameraman->GetShotCount(), 2);
        EXPECT_EQ(cameraman->GetTrackedBall(), c.tracked);
        if (c.view == Pocket) {
            ExpectPocketView(4, kCamObjectBall);
        } else if (c.view == Stationary) {
            ExpectStationaryView();
            EXPECT_EQ(cameraman->GetCurrentPocket(), pocketBefore);
        } else {
            ExpectFirstShotView();
            EXPECT_EQ(cameraman->GetCurrentPocket(), c.currentPocket);
        }
    }
}

TEST_F(Cameraman, TheFirstShotKeepsItsViewButUpdateMayFollowAPot)
{
    TableWith({{0.3f, 1.175f}, {0.5f, 1.375f}});
    cameraman->Reset();
    cameraman->Attach();
    cameraman->OnShot(table.GetPtr(), ShotAlong(1, 1));
    EXPECT_EQ(cameraman->GetShotCount(), 1);
    EXPECT_EQ(cameraman->GetTrackedBall(), -1);
    ExpectFirstShotView();

    UpdateFrame();
    ExpectFirstShotView();   // nothing heads into a pocket yet
    Roll(kCamObjectBall, 0.6f, 1.475f, kDiagonalSpeed, kDiagonalSpeed);
    UpdateFrame();
    ExpectPocketView(4, kCamObjectBall);

    // A new frame puts the eye back on the first-shot place; the next strike binds the
    // stationary target again.
    cameraman->Reset();
    cameraman->Attach();
    ExpectFirstShotView();
    EXPECT_EQ(cameraman->GetTrackedBall(), -1);
}

TEST_F(Cameraman, ThePocketRadiusCountsInOnShotButNotInHeading)
{
    TableWith({{0.0f, 0.1f}, {0.5f, 0.1f}});
    g::SnookerSolver& solver = *table->solver;
    const g::SnookerShotData shot = ShotAlong(1, 0);

    // Where the prediction ends, found with the cameraman's own queries; the rounding
    // generator is put back so that its prediction draws the same.
    const uint32_t rounding = static_cast<uint32_t>(g::FixedRoundingState.word);
    const float direction[3] = {g::FixedToFloat(g::Fixed(shot.direction[0])), 0.0f, 0.0f};
    int32_t object = -1;
    float contact[3] = {}, leaving[3] = {}, edge[3] = {};
    ASSERT_TRUE(solver.FindGhostBall(object, contact, kCamCueBall, direction));
    ASSERT_EQ(object, kCamObjectBall);
    solver.PredictObjectBallDirection(contact, direction, object, leaving);
    solver.RailPointOnRay(edge, object, leaving);
    float predicted = 0;
    ASSERT_EQ(cameraman->FindNearestPocket(table.GetPtr(), edge, predicted), 3);
    g::FixedRoundingState.word = rounding;
    ASSERT_GT(predicted, 0.05f);

    cameraman->fPocketRadius = std::nextafter(predicted, 0.0f);
    AfterTheFirstShot(shot);
    EXPECT_EQ(cameraman->GetTrackedBall(), -1);
    ExpectFirstShotView();
    g::FixedRoundingState.word = rounding;
    cameraman->fPocketRadius = predicted;
    AfterTheFirstShot(shot);
    ExpectPocketView(3, kCamObjectBall);

    // The same ball rolling along that line ends as far from the pocket.
    Roll(kCamObjectBall, 0.5f, 0.1f, kUnitSpeed, 0);
    const float along[3] = {1, 0, 0};
    solver.RailPointOnRay(edge, kCamObjectBall, along);
    float rolling = 0;
    ASSERT_EQ(cameraman->FindNearestPocket(table.GetPtr(), edge, rolling), 3);
    int32_t pocket = -1;
    cameraman->fPocketRadius = rolling;
    EXPECT_FALSE(cameraman->IsBallHeadingToPocket(kCamObjectBall, table.GetPtr(), pocket));
    cameraman->fPocketRadius = std::nextafter(rolling, 1.0f);
    EXPECT_TRUE(cameraman->IsBallHeadingToPocket(kCamObjectBall, table.GetPtr(), pocket));
}

TEST_F(Cameraman, TheViewLeavesABallOnlyAfterTheDelay)
{
    struct Case {
        const char* what;
        bool otherHeading;   // toward pocket 5
    } cases[] = {
        {"to another ball's pocket", true},
        {"to stationary camera 1", false},
    };
    TableWith({{0.0f, 0.1f}, {0.5f, 0.1f}, {0.4f, -1.275f}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roll(kCamObjectBall, 0.5f, 0.1f, 0, 0);
        Roll(kCamOtherBall, 0.4f, -1.275f, 0, 0);
        AfterTheFirstShot(ShotAlong(1, 0));
        ExpectPocketView(3, kCamObjectBall);
        Roll(kCamObjectBall, 0.5f, 0.1f, kUnitSpeed, 0);
        UpdateFrame();   // seen moving
        UpdateFrame();   // still heading into the same pocket
        ExpectPocketView(3, kCamObjectBall);

        const V3 shownAt = BallNodeAt(kCamObjectBall);
        Roll(kCamObjectBall, 0.6f, 0.1f, 0, 0);
        if (c.otherHeading)
            Roll(kCamOtherBall, 0.4f, -1.275f, kDiagonalSpeed, -kDiagonalSpeed);
        UpdateFrame();   // the delay starts
        EXPECT_TRUE(cameraman->IsDelayRunning());
        for (int frame = 1; frame * kCamFrame <= cameraman->fTimeDelay; ++frame) {
            SCOPED_TRACE(frame);
            UpdateFrame();
            ExpectPocketView(3, kCamObjectBall, shownAt);
        }
        UpdateFrame();
        EXPECT_FALSE(cameraman->IsDelayRunning());
        if (c.otherHeading) {
            ExpectPocketView(5, kCamOtherBall);
        } else {
            ExpectStationaryView();
            EXPECT_EQ(cameraman->GetTrackedBall(), kCamObjectBall);
        }
    }
}

// The shot played on the solver frame by frame: the pocket view stays while the object
// ball runs into pocket 4, and once every ball rests the delay ends on camera 1.
TEST_F(Cameraman, AStraightPotOnTheSolverEndsOnTheStationaryView)
{
    TableWith({{0.3f, 1.175f}, {0.5f, 1.375f}});
    const g::SnookerShotData shot = ShotAlong(1, 1);
    AfterTheFirstShot(shot);
    ExpectPocketView(4, kCamObjectBall);

    test::StrikeShot(*table->solver, kCamCueBall, {0.5f, 1.375f, 0.0f, -0.3f, 0.5f, 7});
    int frames = 0, restingFrames = 0, viewsLeftBeforeThePot = 0;
    bool potted = false;
    for (; frames < 800 && restingFrames < 20; ++frames) {
        Tick(1.0 / 32);
        zo::UpdateInput();
        table->Update();
        cameraman->Update(table.GetPtr());
        bool moving = false;
        table->solver->GetBallState(kCamObjectBall, moving, potted);
        if (!potted && Translation(cameraman->GetEyeNode()->GetWorldMatrix()) != kPocketEyes[4])
            ++viewsLeftBeforeThePot;
        restingFrames = table->solver->IsAnyBallMoving() ? 0 : restingFrames + 1;
    }
    ASSERT_LT(frames, 800) << "the balls never came to rest";
    EXPECT_TRUE(potted);
    EXPECT_EQ(viewsLeftBeforeThePot, 0);
    ExpectStationaryView();
}

TEST_F(Cameraman, ATableWithoutBallsOrPocketsIsNotFollowed)
{
    x::H<g::SnookerTable> noSolver(new g::SnookerTable);
    x::H<g::SnookerTable> noBalls(new g::SnookerTable);
    noBalls->solver = new g::SnookerSolver;
    test::SetUpTable(*noBalls->solver);
    x::H<g::SnookerTable> noPockets(new g::SnookerTable);
    noPockets->solver = new g::SnookerSolver;
    test::SetUpTableConstants(*noPockets->solver);
    test::RackBalls(*noPockets->solver);
    // A red rolling into the right middle pocket's place: only the pockets are missing.
    const float at[3] = {0.5f, test::kBallRadius, 0.0f};
    noPockets->solver->SetBallPosition(1, at);
    noPockets->solver->GetBall(1)->velocity = {g::Fixed(kUnitSpeed), g::Fixed(0), g::Fixed(0)};
    noPockets->solver->GetBall(1)->moving = true;

    struct Case {
        const char* what;
        g::SnookerTable* table;
    } cases[] = {
        {"no table", nullptr},
        {"no solver", noSolver.GetPtr()},
        {"no balls", noBalls.GetPtr()},
        {"no pockets", noPockets.GetPtr()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cameraman->Reset();
        cameraman->Attach();
        cameraman->OnShot(c.table, ShotAlong(1, 0));
        cameraman->OnShot(c.table, ShotAlong(1, 0));
        Tick();
        cameraman->Update(c.table);
        EXPECT_EQ(cameraman->GetShotCount(), 0);
        int32_t pocket = -1;
        EXPECT_EQ(cameraman->FindBallHeadingToPocket(c.table, pocket), -1);
        ExpectFirstShotView();
    }
}

} // namespace
