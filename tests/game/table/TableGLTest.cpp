// The table as a person sees it: the builder's table loaded by the table object and drawn
// through the pipeline from the arc-ball's reset view, on OpenGL under Xvfb; the cloth
// takes the colour SetColor gives it (against a picture kept beside this test, written
// anew by a run with VK_WRITE_REFERENCE_FRAMES=1), and a ball moved on the solver is
// drawn where the table projects it.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoSceneFile.h"
#include "game/physics/snooker_solver.h"
#include "game/table/snooker_table.h"
#include "platform/os/pfFiles.h"
#include "tests/support/BoxMesh.h"
#include "tests/game/table/GlFrameFixture.h"
#include "tests/support/EngineGl.h"
#include "tests/support/PipelineFakes.h"
#include "tests/support/PngPictures.h"
#include "tests/support/TableSceneBuilder.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>

namespace {

using V3 = x::Vector3_<float>;

// The frame keeps the mouse space's 4 : 3.
constexpr int kTableFrameWidth = 128, kTableFrameHeight = 96;
// A drawn colour against the colour asked for, per channel, after the 8-bit read-back.
constexpr int kColourSlack = 3;

class TableOnOpenGL : public tabletest::GlFrameTest {
protected:
    void SetUp() override
    {
        StartGl(kTableFrameWidth, kTableFrameHeight);
        if (Stopped())
            return;
        EnterFolder();
        folder_.MakeFolder("effects");
        folder_.MakeFolder("scene");
        folder_.MakeFolder("SnookerTable");
        folder_.Write("effects/pipeline.xml", test::kOpaquePipeline);
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
    }
    void TearDown() override
    {
        table_.Reset();
        gameScene_.Reset();
        StopGl();
    }
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    x::H<zo::Material> MaterialOf(const char* effectName, const char* parameter, float r, float g, float b)
    {
        folder_.Write(std::string("SnookerTable/") + effectName, test::FlatColourEffect(parameter, r, g, b));
        x::H<zo::Effect> effect;
        const std::string name = std::string("SnookerTable\\") + effectName;
        zo::LoadEffect(effect, std::u16string(name.begin(), name.end()), false, true);
        EXPECT_TRUE(effect && effect->GetDefaultTechnique());
        x::H<zo::Material> material(new zo::Material);
        material->SetEffect(effect);
        return material;
    }

    // The table's folder, the game scene and the table loaded from them, under the
    // arc-ball's reset view.
    void LoadTable()
    {
        x::H<zo::Material> cloth = MaterialOf(test::kClothEffectName, "g_tableColor", 0.1f, 0.5f, 0.2f);
        x::H<zo::Material> ball = MaterialOf(test::kBallEffectName, "g_vBallColor", 0.9f, 0.9f, 0.1f);
        x::H<zo::FilteredMeshManager> ballMesh(new zo::FilteredMeshManager(test::BoxMesh(2 * test::kBallRadius)));
        x::H<zo::FilteredMeshManager> clothMesh(new zo::FilteredMeshManager(test::BoxMesh(0.5f)));
        test::TableSceneOptions o;
        o.shadows = false;
        o.ballMesh = ballMesh.GetPtr();
        o.ballMaterial = ball.GetPtr();
        o.clothMesh = clothMesh.GetPtr();
        o.clothMaterial = cloth.GetPtr();
        folder_.Write("SnookerTable/scene.sff", test::WriteTableScene(o));
        const std::u16string xml = test::TableObjectXml(u"SnookerTable");
        folder_.Write("scene/SnookerTable.xml", std::string(xml.begin(), xml.end()));
        folder_.Write("scene/scene.sff", test::WriteGameScene(u"scene\\SnookerTable.xml"));
        gameScene_ = zo::LoadSceneFile(u"scene\\scene.sff");
        ASSERT_TRUE(gameScene_);
        const std::vector<g::SnookerTable*> tables = test::TableObjects<g::SnookerTable>(gameScene_->GetRoot());
        ASSERT_EQ(tables.size(), 1u);
        table_ = tables.front();
        table_->Init();
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(table_->arcBall->GetView(), table_->projection);
    }

    // The table updated and drawn as the game scene draws it, read back.
    std::vector<uint32_t> Frame()
    {
        zo::FrameTime = 0;
        table_->Update();
        zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
        device_->BeginScene();
        device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
        zo::Camera::current->Apply();
        pipeline.Clear();
        table_->PreRender();
        pipeline.Sort();
        pipeline.Render();
        pipeline.Clear();
        device_->EndScene();
        return test::ReadBackBuffer(device_->GetInterface());
    }
    // The frame's colour where the table projects the world point.
    uint32_t ColourAt(const std::vector<uint32_t>& frame, const V3& world)
    {
        float sx = 0, sy = 0, depth = 0, rw = 0;
        EXPECT_TRUE(table_->WorldToScreen(world, sx, sy, depth, rw));
        const int px = int(sx * kTableFrameWidth / g::SnookerTable::kScreenWidth);
        const int py = int(sy * kTableFrameHeight / g::SnookerTable::kScreenHeight);
        if (px < 0 || py < 0 || px >= kTableFrameWidth || py >= kTableFrameHeight)
            return 0;
        return frame[size_t(py * kTableFrameWidth + px)] & 0xFFFFFF;
    }
    static ::testing::AssertionResult IsColour(uint32_t pixel, float r, float g, float b)
    {
        const int want[3] = {int(r * 255 + 0.5f), int(g * 255 + 0.5f), int(b * 255 + 0.5f)};
        const int got[3] = {int(pixel >> 16) & 0xFF, int(pixel >> 8) & 0xFF, int(pixel) & 0xFF};
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[c] - want[c]) > kColourSlack)
                return ::testing::AssertionFailure() << std::hex << pixel << " is not " << std::dec << want[0] << ", "
                                                     << want[1] << ", " << want[2];
        return ::testing::AssertionSuccess();
    }

    x::H<zo::Scene> gameScene_;
    x::H<g::SnookerTable> table_;
};

TEST_F(TableOnOpenGL, SetColorRepaintsTheClothAndTheBallsGoWhereTheSolverHasThem)
{
    if (!Ready())
        return;
    LoadTable();
    ASSERT_TRUE(Ready());
    const V3 bareCloth{0.5f, 0.0f, 0.6f};
    const V3 cueBall = [&] {
        float p[3] = {};
        table_->solver->GetBallPosition(0, p);
        return V3{p[0], p[1], p[2]};
    }();
    std::vector<uint32_t> frame = Frame();
    ASSERT_EQ(frame.size(), size_t(kTableFrameWidth * kTableFrameHeight));
    EXPECT_TRUE(IsColour(ColourAt(frame, bareCloth), 0.1f, 0.5f, 0.2f)) << "the cloth's own colour";
    EXPECT_TRUE(IsColour(ColourAt(frame, cueBall), 0.9f, 0.9f, 0.1f)) << "the cue ball";
    EXPECT_TRUE(IsColour(frame[0] & 0xFFFFFF, 0, 0, 0)) << "the cleared corner beyond the table";

    // The solver takes the cue ball to the middle of the bare cloth; the ball's node follows.
    const float to[3] = {bareCloth.x, 0.0f, bareCloth.z};
    ASSERT_TRUE(table_->solver->PlaceBall(0, to, -1));
    frame = Frame();
    EXPECT_TRUE(IsColour(ColourAt(frame, {bareCloth.x, test::kBallRadius, bareCloth.z}), 0.9f, 0.9f, 0.1f));
    EXPECT_TRUE(IsColour(ColourAt(frame, {cueBall.x, 0.0f, cueBall.z}), 0.1f, 0.5f, 0.2f)) << "the cloth where it was";

    table_->SetColor(0.8f, 0.3f, 0.1f, 1.0f);
    frame = Frame();
    EXPECT_TRUE(IsColour(ColourAt(frame, {-0.5f, 0.0f, 0.6f}), 0.8f, 0.3f, 0.1f));
    EXPECT_TRUE(test::MatchesReferencePicture(source_ + "/tests/game/table/frames/table_colour.png", frame,
                                              kTableFrameWidth, kTableFrameHeight, 8, 12));
}

} // namespace
