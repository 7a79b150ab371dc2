// A table scene in the aiming state as a person sees it: the balls, the cue and the ball
// pointer as lit boxes through the pipeline, the guide lines through the line renderer
// and the client's "effects\lines.fx", on OpenGL under Xvfb, from the table's own
// projection, against a picture kept beside this test. A run with
// VK_WRITE_REFERENCE_FRAMES=1 writes the picture anew (after a change of Mesa).
#include "tests/game/table/TableFixture.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoFrameRenderables.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/render/zoPipeline.h"
#include "game/table/snooker_table.h"
#include "platform/os/pfFiles.h"
#include "tests/game/table/GlFrameFixture.h"
#include "tests/support/EngineGl.h"
#include "tests/support/PipelineFakes.h"
#include "tests/support/PngPictures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/BoxMesh.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The frame keeps the mouse space's 4 : 3.
constexpr int kCueFrameWidth = 128, kCueFrameHeight = 96;

// Lit from above and behind the camera: the faces it shows in shades of red.
const std::string kBallBoxEffect = test::LitBoxEffect("0.9, 0.2, 0.2", "0.3, 1, -0.6");

class CueOnOpenGL : public tabletest::GlFrameTest {
protected:
    void SetUp() override
    {
        StartGl(kCueFrameWidth, kCueFrameHeight);
        if (Stopped())
            return;
        EnterFolder();
        folder_.MakeFolder("effects");
        std::ifstream in(source_ + "/data/effects/lines.fx", std::ios::binary);
        ASSERT_TRUE(in);
        folder_.Write("effects/lines.fx", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        folder_.Write("effects/ball.fx", kBallBoxEffect);
        folder_.Write("effects/pipeline.xml", test::kOpaquePipeline);
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        zo::SetLineRenderer(new zo::LineRenderer);
        zo::LoadEffect(zo::GetLineRenderer()->effect, u"effects\\lines.fx", false, false);
        ASSERT_TRUE(zo::GetLineRenderer()->effect && zo::GetLineRenderer()->effect->GetInterface());
    }
    void TearDown() override
    {
        scene_.reset();
        zo::SetLineRenderer(nullptr);
        StopGl();
    }
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    // The scene updated, queued and drawn as the game scene is, read back.
    std::vector<uint32_t> Frame()
    {
        zo::Node* root = scene_->scene->GetRoot();
        root->Update();
        zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
        device_->BeginScene();
        device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
        zo::Camera::current->Apply();
        pipeline.Clear();
        root->RenderPass();
        pipeline.Sort();
        pipeline.Render();
        pipeline.Clear();
        zo::RenderFrameOverlays();   // the guide lines, over the scene as the frame draws them
        device_->EndScene();
        return test::ReadBackBuffer(device_->GetInterface());
    }

    std::optional<tabletest::TableScene> scene_;
};

TEST_F(CueOnOpenGL, TheAimDrawsItsLineToTheGhostBallWhereTheTableProjectsIt)
{
    if (!Ready())
        return;
    x::H<zo::Effect> effect;
    zo::LoadEffect(effect, u"effects\\ball.fx", false, true);
    ASSERT_TRUE(effect && effect->GetDefaultTechnique());
    x::H<zo::Material> material(new zo::Material);
    material->SetEffect(effect);
    x::H<zo::FilteredMeshManager> mesh(new zo::FilteredMeshManager(test::BoxMesh(0.6f * test::kBallRadius)));
    test::TableSceneOptions o;
    o.balls = {{0.0f, -0.6f}, {0.03f, 0.0f}, {-0.3f, 0.3f}, {0.35f, -0.2f}};
    o.types = {0, 1, 5, 7};
    o.shadows = false;
    o.ballMesh = mesh.GetPtr();
    o.ballMaterial = material.GetPtr();
    o.ghostMesh = false;
    scene_.emplace(o);
    scene_->BindAll();
    g::SnookerCue* cue = scene_->cue;
    ASSERT_NE(cue, nullptr);
    x::H<g::SnookerTable> table(new g::SnookerTable);
    table->SetUpProjection();
    cue->Bind(scene_->solver.GetPtr(), table.GetPtr());
    scene_->pointer->Init();

    zo::Camera::current = new zo::Camera;
    x::Matrix4x4 view;
    view.SetLookAt({0.0f, 0.45f, -1.25f}, {0.0f, 0.0f, -0.25f}, {0, 1, 0});
    zo::Camera::current->SetViewProjection(view, table->projection);

    zo::FrameTime = 0;   // the waggle and the bob at their phase 0
    cue->SelectBall(0);
    cue->SetCueData(0, 0.0f, g::SnookerCue::kMinPitch);
    float cueBall[3] = {};
    scene_->solver->GetBallPosition(0, cueBall);
    scene_->pointer->ShowAt({cueBall[0], cueBall[1], cueBall[2]});
    const std::vector<uint32_t> frame = Frame();
    ASSERT_EQ(frame.size(), size_t(kCueFrameWidth * kCueFrameHeight));
    EXPECT_TRUE(test::MatchesReferencePicture(source_ + "/tests/game/table/frames/cue_aim.png", frame, kCueFrameWidth,
                                              kCueFrameHeight, 8, 12));

    // The aim line's green where the table puts the ghost ball's centre on the screen.
    zo::Node* ghost = cue->GetGuideNode();
    ASSERT_TRUE(ghost->visible);
    float sx = 0, sy = 0, depth = 0, rw = 0;
    ASSERT_TRUE(table->WorldToScreen(tabletest::Translation(ghost->GetWorldMatrix()), sx, sy, depth, rw));
    const int px = int(sx * kCueFrameWidth / 640.0f), py = int(sy * kCueFrameHeight / 480.0f);
    auto at = [&](int x, int y) { return frame[size_t(y * kCueFrameWidth + x)] & 0xFFFFFF; };
    auto isAimGreen = [](uint32_t p) {
        const int r = int(p >> 16) & 0xFF, g = int(p >> 8) & 0xFF, b = int(p) & 0xFF;
        return g > 230 && std::abs(r - 128) < 12 && std::abs(b - 128) < 12;
    };
    // A line's last pixels are those it leaves (the diamond-exit rule), after the
    // half-pixel shift: its end may stop up to two pixels short of the point.
    constexpr int kLineEndSlack = 2;
    bool green = false;
    for (int dy = -kLineEndSlack; dy <= kLineEndSlack; ++dy)
        for (int dx = -kLineEndSlack; dx <= kLineEndSlack; ++dx)
            green |= isAimGreen(at(px + dx, py + dy));
    EXPECT_TRUE(green) << "at (" << px << ", " << py << "): " << std::hex << at(px, py);
    // The balls and the cue are drawn: red somewhere, and black away from everything.
    int red = 0;
    for (uint32_t p : frame)
        red += ((p >> 16) & 0xFF) > 100 && ((p >> 8) & 0xFF) < 80 ? 1 : 0;
    EXPECT_GT(red, 20);
    EXPECT_EQ(at(2, 2), 0u) << "the cleared background";
}

} // namespace
