// The generated game scene initialised as the game state does it, headless on the
// recording device: the table object from its object file with its solver, bound to the
// table scene, its default positions read, the arc-ball's reset view over the whole bed;
// the balls placer, the sound settings and the shot camera's places on the same data.
#include "game/protocol/enums.h"
#include "game/table/ball_pointer.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_balls_placer.h"
#include "game/table/snooker_cameraman.h"
#include "game/table/snooker_pocket.h"
#include "game/table/snooker_sound.h"
#include "tests/support/LogCapture.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "tests/tools/datagen/GameTable.h"
#include "tools/datagen/table/table_description.h"

#include "base/xObjectXml.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace datagen::table;
using TableInit = datatest::DataEngine<datatest::DataDevice::Recording>;

// The object writer keeps six decimals and the solver truncates what it reads to 16.16:
// a constant read back from the file may lie one 16.16 step below the description's.
constexpr float kFixedStep = 1.0f / 65536.0f;

// Lines of the log that report a fault: errors ("^1") and the object reader's warnings
// ("^3"), one a line.
std::string FaultLines(const test::LogCapture& log)
{
    std::string out;
    for (const std::u16string& line : log.Lines())
        if (line.rfind(u"^1", 0) == 0 || line.rfind(u"^3", 0) == 0)
            out += x::ToNarrow(line);
    return out;
}

TEST_F(TableInit, TheGameSceneInitsTheTableWithItsSolverBallsAndDefaultPositions)
{
    test::LogCapture log;
    datatest::GameTable game;
    game.Load();
    ASSERT_TRUE(game.table);
    g::SnookerTable& table = *game.table;
    EXPECT_EQ(program->Errors(), "");
    EXPECT_EQ(FaultLines(log), "");
    EXPECT_EQ(table.SnookerTableFolderName, u"SnookerTable");
    EXPECT_EQ(table.GetSelectionMode(), g::SnookerTable::kNoSelection);
    ASSERT_TRUE(table.solver);

    // The solver from the file is the description's, to a 16.16 step.
    x::H<g::SnookerSolver> described(new g::SnookerSolver);
    datagen::SetUpSolver(*described);
    using Getter = float (g::SnookerSolver::*)() const;
    struct Constant {
        const char* name;
        Getter get;
    } constants[] = {
        {"TableLength", &g::SnookerSolver::GetTableLength},
        {"TableWidth", &g::SnookerSolver::GetTableWidth},
        {"BallRadius", &g::SnookerSolver::GetBallRadius},
        {"BallMass", &g::SnookerSolver::GetBallMass},
        {"BallTableFrictionConst", &g::SnookerSolver::GetBallTableFrictionConst},
        {"BallBallFrictionConst", &g::SnookerSolver::GetBallBallFrictionConst},
        {"BallCushionFrictionConst", &g::SnookerSolver::GetBallCushionFrictionConst},
        {"TableSpeedConst", &g::SnookerSolver::GetTableSpeedConst},
        {"MaxKickAccLow", &g::SnookerSolver::GetMaxKickAccLow},
        {"MaxKickAccMiddle", &g::SnookerSolver::GetMaxKickAccMiddle},
        {"MaxKickAccHigh", &g::SnookerSolver::GetMaxKickAccHigh},
        {"SideImpulseFromSideSpin", &g::SnookerSolver::GetSideImpulseFromSideSpin},
        {"TimeTick", &g::SnookerSolver::GetTimeTick},
    };
    for (const Constant& c : constants) {
        SCOPED_TRACE(c.name);
        const float read = (*table.solver.*c.get)(), meant = (*described.*c.get)();
        EXPECT_LE(read, meant);
        EXPECT_GE(read, meant - kFixedStep * 1.01f);
    }
    const std::vector<float>& spin = table.solver->GetSideSpinTable();
    ASSERT_EQ(spin.size(), described->GetSideSpinTable().size());
    for (size_t i = 0; i < spin.size(); ++i)
        EXPECT_NEAR(spin[i], described->GetSideSpinTable()[i], 1e-6f) << "six decimals";
    EXPECT_FLOAT_EQ(table.solver->fSideHeight, kRailHeight);

    // Six pockets, the 22 balls in the scene's order, none refused, each with its spot
    // from "def_ball_pos"; the cue and the pointer.
    EXPECT_EQ(table.pockets.size(), 6u);
    EXPECT_EQ(table.solver->GetPocketCount(), 6);
    const std::vector<datagen::BallPlace> places = datagen::StartingBalls();
    ASSERT_EQ(table.balls.size(), size_t(kBallCount));
    ASSERT_EQ(table.solver->GetBallCount(), kBallCount);
    std::vector<int> types;
    for (size_t i = 0; i < table.balls.size(); ++i) {
        SCOPED_TRACE(i);
        const g::SnookerBall& ball = *table.balls[i];
        types.push_back(ball.Type);
        EXPECT_EQ(ball.GetSolverIndex(), int(i));
        EXPECT_EQ(ball.spot.x, places[i].x);
        EXPECT_EQ(ball.spot.y, kBallRadius);
        EXPECT_EQ(ball.spot.z, places[i].z);
    }
    std::vector<int> expected = {0};
    expected.insert(expected.end(), 15, 1);
    for (int t = 2; t <= 7; ++t)
        expected.push_back(t);
    EXPECT_EQ(types, expected);
    EXPECT_TRUE(table.cue);
    EXPECT_TRUE(table.pointer);

    // The colour parameters, each once: the cloth material's "g_tableColor" (the effect's
    // and the material's record of it) and the balls' "g_vBallColor", which the table
    // finds on the spheres below the balls' nodes. SetColor reaches every one of them.
    std::vector<zo::EffectParam*> wanted;
    const auto take = [&](zo::Material* material, const std::u16string& name) {
        for (int32_t i = 0; material && i < material->GetParamCount(); ++i) {
            zo::EffectParam* p = material->GetParam(i).GetPtr();
            if (p && p->GetName() == name && std::find(wanted.begin(), wanted.end(), p) == wanted.end())
                wanted.push_back(p);
        }
    };
    int spheres = 0;
    std::function<void(zo::Node*)> walk = [&](zo::Node* node) {
        auto* mesh = dynamic_cast<zo::MeshNode*>(node);
        zo::Material* material =
            mesh && !mesh->GetInstances().empty() ? mesh->GetInstances().front()->GetMaterial() : nullptr;
        if (node->name == u"Cloth")
            take(material, u"g_tableColor");
        if (node->name.ends_with(u"\\Sphere"))
            take(material, u"g_vBallColor"), ++spheres;
        for (const x::H<zo::Node>& child : node->GetChildren())
            walk(child.GetPtr());
    };
    walk(table.GetSceneRoot());
    EXPECT_EQ(spheres, kBallCount);
    std::vector<zo::EffectParam*> found;
    for (const x::H<zo::EffectParam>& param : table.GetColorParams())
        found.push_back(param.GetPtr());
    const auto named = [](const std::vector<zo::EffectParam*>& params, const char16_t* name) {
        return std::count_if(params.begin(), params.end(), [&](zo::EffectParam* p) { return p->GetName() == name; });
    };
    EXPECT_EQ(named(found, u"g_tableColor"), 2);
    EXPECT_GE(named(found, u"g_vBallColor"), 8) << "one material for each of the eight colours";
    std::sort(found.begin(), found.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(found, wanted);
    table.SetColor(0.8f, 0.3f, 0.1f, 1.0f);
    for (zo::EffectParam* param : found) {
        SCOPED_TRACE(x::ToNarrow(param->GetName()));
        EXPECT_EQ(datatest::FourFloats(param), (std::array<float, 4>{0.8f, 0.3f, 0.1f, 1.0f}));
    }

    // The first view holds the bed with its rails in the part of the 640 × 480 mouse
    // space that the HUD leaves free: left of the aim panel (x 396), below the status line
    // and the ball-on icons (y 128), and the bed is no smaller than that part allows.
    constexpr float kRails = 0.15f, kLeft = 4, kRight = 396, kTop = 128, kBottom = 476;
    float left = g::SnookerTable::kScreenWidth, right = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            for (float y : {0.0f, kRailHeight}) {
                const x::Vector3_<float> corner{sx * (kHalfWidth + kRails), y, sz * (kHalfLength + kRails)};
                SCOPED_TRACE(testing::Message() << corner.x << ", " << corner.y << ", " << corner.z);
                float px = 0, py = 0, depth = 0, rw = 0;
                ASSERT_TRUE(table.WorldToScreen(corner, px, py, depth, rw));
                EXPECT_GT(px, kLeft);
                EXPECT_LT(px, kRight);
                EXPECT_GT(py, kTop);
                EXPECT_LT(py, kBottom);
                left = std::min(left, px);
                right = std::max(right, px);
            }
    EXPECT_GT(right - left, 0.9f * (kRight - kLeft));
}

TEST_F(TableInit, ThePlacersListsAndTheSoundSettingsComeFromTheData)
{
    datatest::GameTable game;
    game.Load();
    ASSERT_TRUE(game.table);
    x::H<g::SnookerBallsPlacer> placer(new g::SnookerBallsPlacer);
    placer->Build(game.table->balls);
    struct Case {
        int32_t gameType;
        int used;
    } cases[] = {
        {EGameType_Snooker, 22},  {EGameType_ShortSnooker, 17}, {EGameType_MiniSnooker, 13},
        {EGameType_LineUp, 22},   {EGameType_Colours, 7},       {EGameType_ReSpottedBlack, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameType);
        int used = 0;
        for (int32_t i = 0; i < kBallCount; ++i)
            used += placer->IsBallUsed(c.gameType, i);
        EXPECT_EQ(used, c.used);
    }
    // The full game racks every ball on its default spot.
    const std::vector<datagen::BallPlace> places = datagen::StartingBalls();
    for (int32_t i = 0; i < kBallCount; ++i) {
        SCOPED_TRACE(i);
        const x::Vector2_<float> at = placer->GetBallPosition(EGameType_Snooker, i, 2 * kHalfWidth,
                                                              2 * kHalfLength, kBallRadius);
        EXPECT_EQ(at.x, places[size_t(i)].x);
        EXPECT_EQ(at.y, places[size_t(i)].z);
    }

    test::LogCapture log;
    x::H<g::SnkSoundParams> params = x::LoadObject<g::SnkSoundParams>(u"SnookerTable\\soundParam.xml");
    ASSERT_TRUE(params);
    EXPECT_EQ(FaultLines(log), "");
    // Every kind of contact grows louder with its change of speed up to full volume.
    for (float reference : {params->CueBallImpulse, params->BallBallImpulse, params->BallCusionImpulse}) {
        EXPECT_GT(reference, 0.0f);
        EXPECT_LT(g::SnookerSound::ContactVolume(reference / 2, &reference), 1.0f);
        EXPECT_EQ(g::SnookerSound::ContactVolume(reference, &reference), 1.0f);
    }
    EXPECT_EQ(program->Errors(), "");
}

// The places the table's projection shows from the eye looking at the target, all on the
// 640 x 480 mouse space inside the margin; the first one off it fails.
::testing::AssertionResult ShownFrom(g::SnookerTable& table, const x::Vector3_<float>& eye,
                                     const x::Vector3_<float>& target, const std::vector<x::Vector3_<float>>& places)
{
    constexpr float kMargin = 4.0f;
    x::Matrix4x4 view;
    view.SetLookAt(eye, target, {0, 1, 0});   // as the fly-around camera looks
    zo::Camera::current->SetViewProjection(view, table.projection);
    for (const x::Vector3_<float>& at : places) {
        float px = 0, py = 0, depth = 0, rw = 0;
        const bool projected = table.WorldToScreen(at, px, py, depth, rw);
        if (!projected || px < kMargin || px > g::SnookerTable::kScreenWidth - kMargin || py < kMargin ||
            py > g::SnookerTable::kScreenHeight - kMargin)
            return ::testing::AssertionFailure() << at.x << ", " << at.y << ", " << at.z << " is not shown (at " << px
                                                 << ", " << py << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TableInit, TheCameramansPlacesStandBehindThePocketsAndFrameTheTable)
{
    datatest::GameTable game;
    game.Load();
    ASSERT_TRUE(game.table);
    g::SnookerTable& table = *game.table;
    test::LogCapture log;
    x::H<g::SnookerCameraman> cameraman = g::SnookerCameraman::Load();
    ASSERT_TRUE(cameraman);
    EXPECT_EQ(FaultLines(log), "");

    // Each pocket's eye stands outside the bed beyond its own pocket, above the rails: the
    // file keeps the cameraman's numbering of the pockets.
    const x::Vector3_<float> pocketEyes[6] = {cameraman->vPocket0, cameraman->vPocket1, cameraman->vPocket2,
                                              cameraman->vPocket3, cameraman->vPocket4, cameraman->vPocket5};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const x::Vector3_<float>& eye = pocketEyes[i];
        const float at[3] = {eye.x, 0.0f, eye.z};
        float distance = 0;
        EXPECT_EQ(cameraman->FindNearestPocket(&table, at, distance), i);
        EXPECT_GT(std::fabs(eye.x), kHalfWidth + 0.15f) << "beyond the rail";
        EXPECT_GT(eye.y, 0.2f) << "above the rails";
        // Following a ball half-way from the centre, the pocket it runs to is in view.
        const float pocketZ[6] = {0, kHalfLength, -kHalfLength, 0, kHalfLength, -kHalfLength};
        const float pocketX = i < 3 ? -kHalfWidth : kHalfWidth;
        EXPECT_TRUE(ShownFrom(table, eye, {pocketX / 2, kBallRadius, pocketZ[i] / 2}, {{pocketX, 0, pocketZ[i]}}));
    }

    // The first shot's eye behind the baulk cushion sees, toward the centre, every ball of
    // the break and the D; the stationary view holds the whole bed with its rails.
    EXPECT_LT(cameraman->vFirstShoot.z, -kHalfLength);
    EXPECT_LT(std::fabs(cameraman->vFirstShoot.x), kHalfWidth);
    std::vector<x::Vector3_<float>> break_ = {{-kDRadius, 0, kBaulkLineZ}, {kDRadius, 0, kBaulkLineZ},
                                              {0, 0, kBaulkLineZ - kDRadius}};
    for (const datagen::BallPlace& ball : datagen::StartingBalls())
        break_.push_back({ball.x, kBallRadius, ball.z});
    EXPECT_TRUE(ShownFrom(table, cameraman->vFirstShoot, {0, 0, 0}, break_));
    constexpr float kRails = 0.15f;
    std::vector<x::Vector3_<float>> bed;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            bed.push_back({sx * (kHalfWidth + kRails), kRailHeight, sz * (kHalfLength + kRails)});
    EXPECT_TRUE(ShownFrom(table, cameraman->vStationary1, cameraman->vStatTarget1, bed));
    EXPECT_TRUE(ShownFrom(table, cameraman->vStationary0, cameraman->vStatTarget0, bed));

    // A ball counts as heading into a pocket inside the mouth, and the camera waits.
    EXPECT_GT(cameraman->fPocketRadius, 0.05f);
    EXPECT_LT(cameraman->fPocketRadius, 0.2f) << "wider than a mouth: a ball to the cushion beside it would count";
    EXPECT_GT(cameraman->fPathTime, 0.0f);
    EXPECT_GT(cameraman->fTimeDelay, 0.0f);
}

} // namespace
