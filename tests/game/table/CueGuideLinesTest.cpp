// The cue's guide lines on the recording graphics backend, read back from the line
// renderer's vertices: the aim line to the cushion or to the ghost ball and on from the
// object ball, the dispersion lines, their colours and the terms they leave for the
// inaccuracy; and two clients playing one shot record, one of them drawing between.
#include "engine/devices/zoVertexTypes.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/game/physics/RecordingObserver.h"
#include "tests/game/table/TableFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

using tabletest::TableScene;
using tabletest::V3;

struct DrawnLine {
    V3 from, to;
    uint32_t colour;
};

class CueGuideLines : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        zo::SetLineRenderer(new zo::LineRenderer);
        zo::TakeDebugLines();   // what an earlier test left queued
    }
    void TearDown() override
    {
        zo::SetLineRenderer(nullptr);
        DeviceFixture::TearDown();
    }

    // The cue ball and the others where the test puts them, the cue aiming the cue ball.
    void Aim(const std::vector<test::BallSpot>& balls, float yaw)
    {
        test::TableSceneOptions o;
        o.balls = balls;
        o.types = std::vector<int>(balls.size(), 1);
        o.types[0] = 0;
        scene.emplace(o);
        scene->BindAll();
        cue = scene->cue;
        cue->Bind(scene->solver.GetPtr(), nullptr);
        cue->SelectBall(0);
        cue->SetCueData(0, yaw, g::SnookerCue::kMinPitch);
    }
    // The lines one PreRender draws.
    std::vector<DrawnLine> Draw()
    {
        script->calls.clear();
        cue->PreRender();
        // Drawn while the batch is built, the lines would lie under the table the pipeline
        // draws next: they wait for the frame's overlay pass.
        EXPECT_TRUE(script->Calls("DrawPrimitive(").empty()) << "lines drawn before the scene";
        zo::DrawQueuedDebugLines();
        std::vector<DrawnLine> lines;
        void* data = nullptr;
        zo::GetLineRenderer()->GetWorldBuffer()->GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0);
        const auto* v = static_cast<const zo::LineVertex*>(data);
        for (const std::string& call : script->Calls("DrawPrimitive(")) {
            unsigned type = 0, first = 0, count = 0;
            EXPECT_EQ(std::sscanf(call.c_str(), "DrawPrimitive(%u,%u,%u)", &type, &first, &count), 3) << call;
            EXPECT_EQ(type, 2u) << "a line list";
            EXPECT_EQ(count, 1u);
            lines.push_back({{v[first].x, v[first].y, v[first].z}, {v[first + 1].x, v[first + 1].y, v[first + 1].z},
                             v[first].colour});
        }
        return lines;
    }
    V3 BallAt(int index) const
    {
        float p[3] = {};
        scene->solver->GetBallPosition(index, p);
        return {p[0], p[1], p[2]};
    }
    static uint32_t Green(float c) { return zo::ColorToARGB({0.5f * c, c, 0.5f * c, c}); }
    static float Heading(const DrawnLine& l) { return std::atan2(l.to.x - l.from.x, l.to.z - l.from.z); }
    float Diagonal() const
    {
        const float l = scene->solver->GetTableLength(), w = scene->solver->GetTableWidth();
        return std::sqrt(l * l + w * w);
    }

    std::optional<TableScene> scene;
    g::SnookerCue* cue = nullptr;
};

TEST_F(CueGuideLines, AClearPathDrawsOneLineToTheCushionOrFiveWithTheDispersion)
{
    Aim({{0.0f, -1.0f}, {0.6f, 1.0f}}, 0.0f);
    std::vector<DrawnLine> lines = Draw();
    ASSERT_EQ(lines.size(), 1u);
    const V3 ball = BallAt(0);
    EXPECT_NEAR(lines[0].from.z, ball.z + test::kBallRadius + 0.0001f, 1e-5f) << "just off the ball";
    EXPECT_NEAR(lines[0].to.z, test::kHalfLength, 1e-4f) << "to the cushion line";
    EXPECT_EQ(lines[0].colour, Green(1.0f));
    EXPECT_FLOAT_EQ(cue->GetCutTerm(), 0.0f);
    EXPECT_NEAR(cue->GetDistanceTerm(), (lines[0].to - lines[0].from).Length() / Diagonal(), 1e-5f);
    EXPECT_FALSE(cue->GetGuideNode()->visible) << "no ghost without a ball on the path";

    cue->showDispersionLines = true;
    const float a = cue->GetInaccuracy() * 0.1f;
    ASSERT_GT(a, 0.0f);
    lines = Draw();
    ASSERT_EQ(lines.size(), 5u);
    const float steps[5] = {-1, -0.5f, 0, 0.5f, 1};
    const float intensity[5] = {0.6f, 0.8f, 1.0f, 0.8f, 0.6f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Heading(lines[size_t(i)]), steps[i] * a, 1e-4f);
        EXPECT_EQ(lines[size_t(i)].colour, Green(intensity[i]));
    }

    // Difficulty 2 doubles the fan.
    cue->difficulty = 2;
    const float wide = cue->GetInaccuracy() * 0.2f;
    lines = Draw();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NEAR(Heading(lines[4]), wide, 1e-4f);
}

TEST_F(CueGuideLines, ABallOnThePathStopsTheLineAtTheGhostAndTheObjectBallLineIsWhite)
{
    struct Case {
        const char* what;
        float objectX;    // across the line of aim
        bool cut;
    } cases[] = {
        {"full ball", 0.0f, false},
        {"half ball", test::kBallRadius, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Aim({{0.0f, -1.0f}, {c.objectX, 0.0f}}, 0.0f);
        const std::vector<DrawnLine> lines = Draw();
        ASSERT_EQ(lines.size(), 2u);
        const V3 ghost = lines[0].to;
        const V3 object = BallAt(1);
        EXPECT_NEAR((ghost - object).Length(), 2 * test::kBallRadius, 1e-4f) << "touching the object ball";
        EXPECT_NEAR(ghost.x, 0.0f, 1e-5f) << "on the line of aim";
        EXPECT_EQ(lines[0].colour, Green(1.0f));
        EXPECT_EQ(lines[1].from, object);
        EXPECT_EQ(lines[1].colour, zo::ColorToARGB({1, 1, 1, 1}));
        if (c.cut) {
            // Cut off toward its own side, thrown a little toward the cue ball's path.
            const V3 away = lines[1].to - lines[1].from;
            const float angle = std::atan2(away.x, away.z);
            EXPECT_GT(angle, 0.35f);
            EXPECT_LT(angle, 0.5236f);
        } else {
            EXPECT_NEAR(lines[1].to.z, test::kHalfLength, 1e-3f) << "a full ball runs straight up the table";
        }
        // The ghost ball is shown where the cue ball meets the object ball.
        zo::Node* guide = cue->GetGuideNode();
        EXPECT_TRUE(guide->visible);
        EXPECT_EQ(tabletest::Translation(guide->GetWorldMatrix()), ghost);
        V3 in = lines[0].from - ghost, out = object - ghost;
        in.Normalize();
        out.Normalize();
        EXPECT_NEAR(cue->GetCutTerm(), 1.0f - std::fabs(x::Dot(in, out)), 1e-5f);
        if (c.cut)
            EXPECT_GT(cue->GetCutTerm(), 0.1f);
        else
            EXPECT_NEAR(cue->GetCutTerm(), 0.0f, 1e-5f);
        EXPECT_NEAR(cue->GetDistanceTerm(), (ghost - lines[0].from).Length() / Diagonal(), 1e-5f);
    }
}

TEST_F(CueGuideLines, NoLinesWhileBallsMoveOrTheCueIsNotAiming)
{
    Aim({{0.0f, -1.0f}, {0.0f, 0.0f}}, 0.0f);
    ASSERT_EQ(Draw().size(), 2u);
    cue->ShowAtBall();
    EXPECT_TRUE(Draw().empty()) << "another player's cue";
    EXPECT_FALSE(cue->GetGuideNode()->visible);
    cue->LeaveAimMode();
    EXPECT_TRUE(Draw().empty()) << "hidden";
    cue->SelectBall(0);
    cue->SetCueData(99, 0.0f, g::SnookerCue::kMinPitch);
    EXPECT_TRUE(Draw().empty()) << "cue data naming a ball the solver does not have";
    cue->SetCueData(0, 0.0f, g::SnookerCue::kMinPitch);
    ASSERT_EQ(Draw().size(), 2u);
    test::StrikeShot(*scene->solver, 1, {0.5f, 1.0f, 0, 0, 0.3f, 1});
    ASSERT_TRUE(scene->solver->IsAnyBallMoving());
    EXPECT_TRUE(Draw().empty()) << "a ball is moving";
}

// Two clients play the same record on the same balls. The second draws the guide lines
// of an aiming cue every frame of the swing, which rounds with the shared generator; the
// strike and everything after it come out the same.
TEST_F(CueGuideLines, TwoCuesPlayingOneRecordStrikeAlike)
{
    auto edit = [](zo::Scene& s) {
        x::H<zo::Node> second = test::TableNode(u"Cue2", x::Matrix4x4::Identity, true, u"<SnookerCue/>");
        s.GetRoot()->AddChild(second.GetPtr());
    };
    test::TableSceneOptions o;
    o.edit = edit;
    TableScene a(o), b(o);
    a.BindAll();
    b.BindAll();
    for (TableScene* t : {&a, &b})
        t->cue->Bind(t->solver.GetPtr(), nullptr);
    const std::vector<g::SnookerCue*> cuesOfB = test::TableObjects<g::SnookerCue>(b.scene->GetRoot());
    ASSERT_EQ(cuesOfB.size(), 2u);
    g::SnookerCue* aimer = cuesOfB[1];
    aimer->Bind(b.solver.GetPtr(), nullptr);
    aimer->showDispersionLines = true;
    aimer->SelectBall(0);
    aimer->SetCueData(0, 0.0f, 0.4f);   // up the table into the reds

    test::RecordingObserver seenA, seenB;
    a.solver->AddObserver(&seenA);
    b.solver->AddObserver(&seenB);
    g::SnookerShotData shot;
    shot.ballIndex = 0;
    const float dir[3] = {-0.108f, 0.0f, 0.994f};
    const float n = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
    shot.direction[0] = int32_t(dir[0] / n * 65536), shot.direction[2] = int32_t(dir[2] / n * 65536);
    float cueBall[3] = {};
    a.solver->GetBallPosition(0, cueBall);
    shot.contact[0] = int32_t((cueBall[0] - dir[0] / n * test::kBallRadius) * 65536);
    shot.contact[1] = int32_t((cueBall[1] + 0.3f * test::kBallRadius) * 65536);
    shot.contact[2] = int32_t((cueBall[2] - dir[2] / n * test::kBallRadius) * 65536);
    shot.power = int32_t(0.8f * 65536);
    shot.seed = 0x5EED;
    // A long swing: several frames of drawing before the strike.
    a.cue->BackOffset = b.cue->BackOffset = 0.5f;
    a.cue->PlayShot(shot);
    b.cue->PlayShot(shot);
    int drawn = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        script->calls.clear();
        aimer->PreRender();
        zo::DrawQueuedDebugLines();
        drawn += int(script->Calls("DrawPrimitive(").size());
        a.solver->Update(0.02f);
        a.Frame(0.02f);
        b.solver->Update(0.02f);
        b.Frame(0.02f);
        script->calls.clear();
        aimer->PreRender();
        zo::DrawQueuedDebugLines();
        drawn += int(script->Calls("DrawPrimitive(").size());
        if (frame > 10 && !a.solver->IsAnyBallMoving() && !b.solver->IsAnyBallMoving() &&
            !a.solver->IsShotInProgress() && !b.solver->IsShotInProgress())
            break;
    }
    EXPECT_GT(drawn, 0) << "the aimer drew";
    ASSERT_EQ(seenA.cueHits.size(), 1u);
    ASSERT_EQ(seenB.cueHits.size(), 1u);
    const g::CueHitEvent &ha = seenA.cueHits[0], &hb = seenB.cueHits[0];
    EXPECT_EQ(ha.ball, hb.ball);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ha.point[k], hb.point[k]);
        EXPECT_EQ(ha.direction[k], hb.direction[k]);
        EXPECT_EQ(ha.velocityChange[k], hb.velocityChange[k]);
    }
    EXPECT_FALSE(seenA.ballHits.empty()) << "the shot reached the other balls";
    EXPECT_EQ(seenA.ballHits.size(), seenB.ballHits.size());
    EXPECT_EQ(test::HashBalls(*a.solver), test::HashBalls(*b.solver));
    g::SnookerShotData kept;
    b.cue->GetShotData(kept);
    EXPECT_EQ(kept, shot);
    a.solver->RemoveObserver(&seenA);
    b.solver->RemoveObserver(&seenB);
}

} // namespace
