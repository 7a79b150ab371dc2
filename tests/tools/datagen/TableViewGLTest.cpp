// The generated table as a person sees it: the game scene's table initialised and drawn
// through the default pipeline from the arc-ball's reset view and from the shot camera's
// first-shot eye, on OpenGL under Xvfb, against pictures kept beside this test (written
// anew by a run with VK_WRITE_REFERENCE_FRAMES=1); every ball shows its colour where the
// table projects it, and the cloth takes the colour SetColor gives it.
#include "engine/devices/zoStateServices.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_cameraman.h"
#include "tests/support/PngPictures.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "tests/tools/datagen/GameTable.h"
#include "tools/datagen/table/table_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using namespace datagen::table;
using V3 = x::Vector3_<float>;

// The frame keeps the mouse space's 4 : 3; a ball far down the table still covers a few
// pixels at this size.
constexpr int kViewWidth = 320, kViewHeight = 240;
using TableView = datatest::DataEngine<datatest::DataDevice::OpenGL, kViewWidth, kViewHeight>;

struct Rgb {
    float r, g, b;
};

// The colours as the generator paints them: the balls' textures by Type, and the cloth.
const Rgb kBallColours[8] = {
    {0.95f, 0.94f, 0.90f}, {0.78f, 0.05f, 0.05f}, {0.96f, 0.84f, 0.08f}, {0.05f, 0.50f, 0.22f},
    {0.48f, 0.27f, 0.10f}, {0.08f, 0.20f, 0.78f}, {0.96f, 0.52f, 0.62f}, {0.05f, 0.05f, 0.05f},
};
const Rgb kClothColour = {0.16f, 0.52f, 0.22f};
constexpr int kCloth = 8;

// What the lamps may do to a ball's colour: the ambient light and the two lamps scale it
// (at least the ambient 0.45, at most about 2.5 under both lamps), the gloss adds white,
// up to half of full at a ball's centre pixel (its peak is a spot smaller than a pixel
// here; allowing more would let a white saturated pixel pass for a yellow ball).
constexpr float kLitMin = 0.4f, kLitMax = 2.5f, kGlossMax = 0.5f, kFitStep = 0.02f;
// A cloth pixel against its colour scaled by the light map: 8-bit rounding of the weave,
// the light and the product.
constexpr float kClothSlack = 4.0f / 255.0f;

Rgb PixelRgb(uint32_t pixel)
{
    return {float((pixel >> 16) & 0xFF) / 255.0f, float((pixel >> 8) & 0xFF) / 255.0f, float(pixel & 0xFF) / 255.0f};
}

// The least squared distance of the pixel from the colour lit by s and glossed by g.
float LitDistance(const Rgb& p, const Rgb& c, float glossMax)
{
    float best = 1e9f;
    for (float s = kLitMin; s <= kLitMax; s += kFitStep)
        for (float g = 0; g <= glossMax; g += kFitStep) {
            const float d[3] = {std::min(s * c.r + g, 1.0f) - p.r, std::min(s * c.g + g, 1.0f) - p.g,
                                std::min(s * c.b + g, 1.0f) - p.b};
            best = std::min(best, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
    return best;
}

// The ball Type whose lit colour the pixel is nearest to, or kCloth for the cloth.
int NearestColour(uint32_t pixel)
{
    const Rgb p = PixelRgb(pixel);
    int nearest = kCloth;
    float best = LitDistance(p, kClothColour, 0.0f);
    for (int type = 0; type < 8; ++type)
        if (const float d = LitDistance(p, kBallColours[type], kGlossMax); d < best)
            best = d, nearest = type;
    return nearest;
}

// The pixel is the colour times one light level, channel by channel.
::testing::AssertionResult IsLitColour(uint32_t pixel, const Rgb& c)
{
    const Rgb p = PixelRgb(pixel);
    const float k = (p.r * c.r + p.g * c.g + p.b * c.b) / (c.r * c.r + c.g * c.g + c.b * c.b);
    const float off = std::max({std::fabs(k * c.r - p.r), std::fabs(k * c.g - p.g), std::fabs(k * c.b - p.b)});
    if (k > 0.3f && off <= kClothSlack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << pixel << std::dec << " is not " << c.r << ", " << c.g << ", "
                                         << c.b << " lit by " << k << " (off by " << off * 255 << ")";
}

class TableViewFrames : public TableView {
protected:
    void SetUp() override
    {
        TableView::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        source_ = std::getenv("VK_SOURCE_DIR") ? std::getenv("VK_SOURCE_DIR") : "";
        ASSERT_FALSE(source_.empty());
    }
    void TearDown() override
    {
        // The table's scene goes before the device it was drawn on.
        cameraman.Reset();
        if (zo::GetStateServices().scene) {
            zo::GetStateServices().scene->Release();
            zo::DisconnectSceneStateServices();
        }
        game.reset();
        if (zo::GetGfxDevice())
            zo::GetGfxDevice()->state.currentLights = &zo::GetGfxDevice()->state.defaultLights;
        TableView::TearDown();
    }

    // The table updated and drawn as the game scene draws it, read back.
    std::vector<uint32_t> Frame()
    {
        zo::FrameTime = 0;
        game->table->Update();
        return datatest::DrawFrame([&] { game->table->PreRender(); });
    }
    // The frame's pixel where the table projects the world point; 0 off the frame.
    uint32_t PixelAt(const std::vector<uint32_t>& frame, const V3& world)
    {
        float sx = 0, sy = 0, depth = 0, rw = 0;
        EXPECT_TRUE(game->table->WorldToScreen(world, sx, sy, depth, rw));
        const int px = int(sx * kViewWidth / g::SnookerTable::kScreenWidth);
        const int py = int(sy * kViewHeight / g::SnookerTable::kScreenHeight);
        if (px < 0 || py < 0 || px >= kViewWidth || py >= kViewHeight)
            return 0;
        return frame[size_t(py * kViewWidth + px)] & 0xFFFFFF;
    }
    // Each ball where the table projects the point `lift` above its centre, in its own
    // colour, the cloth beside it.
    void ExpectEveryBallInItsColour(const std::vector<uint32_t>& shown, float lift = 0.0f)
    {
        g::SnookerTable& table = *game->table;
        for (size_t i = 0; i < table.balls.size(); ++i) {
            float p[3];
            table.solver->GetBallPosition(int(i), p);
            const uint32_t pixel = PixelAt(shown, {p[0], p[1] + lift, p[2]});
            SCOPED_TRACE(testing::Message() << "ball " << i << " shows " << std::hex << pixel);
            EXPECT_EQ(NearestColour(pixel), table.balls[i]->Type);
            EXPECT_NE(pixel, PixelAt(shown, {p[0] + 3 * kBallRadius, 0.0f, p[2]}));
        }
    }
    // The camera of the frame where the game's shot camera puts it: the cameraman's nodes
    // bound to the program's fly-around camera, looked through with the table's
    // projection.
    void LookThroughTheCameraman()
    {
        zo::ConnectSceneStateServices();
        zo::GetStateServices().scene->Create();
        cameraman = g::SnookerCameraman::Load();
        ASSERT_TRUE(cameraman);
        cameraman->CreateNodes();
        zo::FlyAroundCameraManipulator* fly = zo::GetFlyAroundCameraManipulator();
        ASSERT_NE(fly, nullptr);
        fly->Update();
        zo::Camera::current->SetViewProjection(fly->GetView(), game->table->projection);
    }

    std::string source_;
    std::unique_ptr<datatest::GameTable> game = std::make_unique<datatest::GameTable>();
    x::H<g::SnookerCameraman> cameraman;
};

TEST_F(TableViewFrames, TheResetViewShowsTheTableWithEveryBallInItsColourAndTheClothInSetColors)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    game->Load();
    ASSERT_TRUE(game->table);
    g::SnookerTable& table = *game->table;
    // Straight down as the first view looks, from over the bed's centre and nearer: the
    // first view's own place and distance, which leave room for the HUD, make the balls a
    // pixel or two wide in this small frame.
    table.arcBall->SetTarget({0, 0, 0}, 4.4f);
    table.arcBall->Reset();
    table.arcBall->SetAngles(g::SnookerGameReferee::kCameraAngle, g::SnookerGameReferee::kCameraAngle);
    zo::Camera::current->SetViewProjection(table.arcBall->GetView(), table.projection);
    std::vector<uint32_t> frame = Frame();
    ASSERT_EQ(frame.size(), size_t(kViewWidth * kViewHeight));
    EXPECT_TRUE(test::MatchesReferencePicture(source_ + "/tests/tools/datagen/frames/table_reset_view.png", frame,
                                              kViewWidth, kViewHeight, 8, 60));
    EXPECT_EQ(frame[0] & 0xFFFFFF, 0u) << "the cleared corner beyond the table";

    ExpectEveryBallInItsColour(frame);

    // The bare cloth away from the balls, lit by the lamps, in the cloth's colour; then
    // in the colour SetColor gives, which leaves the balls as they were.
    const V3 bareCloth[] = {{0.5f, 0, 0.6f}, {-0.5f, 0, -0.3f}, {0.3f, 0, -1.5f}, {-0.6f, 0, 1.5f}};
    for (const V3& at : bareCloth) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.z);
        EXPECT_TRUE(IsLitColour(PixelAt(frame, at), kClothColour));
    }
    const Rgb painted = {0.8f, 0.3f, 0.1f};
    table.SetColor(painted.r, painted.g, painted.b, 1.0f);
    frame = Frame();
    for (const V3& at : bareCloth) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.z);
        EXPECT_TRUE(IsLitColour(PixelAt(frame, at), painted));
        EXPECT_FALSE(IsLitColour(PixelAt(frame, at), kClothColour));
    }
    ExpectEveryBallInItsColour(frame);
    EXPECT_EQ(program->Errors(), "");
}

TEST_F(TableViewFrames, TheFirstShotEyeShowsTheBreakFromBehindTheBaulkCushion)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    game->Load();
    ASSERT_TRUE(game->table);
    LookThroughTheCameraman();
    ASSERT_TRUE(cameraman);
    std::vector<uint32_t> frame = Frame();
    ASSERT_EQ(frame.size(), size_t(kViewWidth * kViewHeight));
    EXPECT_TRUE(test::MatchesReferencePicture(source_ + "/tests/tools/datagen/frames/table_first_shot_view.png",
                                              frame, kViewWidth, kViewHeight, 8, 60));
    // So low over the cloth the pink hides the middle of the red behind it: each ball is
    // looked at a little above its centre, on its near upper side.
    constexpr float kUpperSide = 0.6f * kBallRadius;
    ExpectEveryBallInItsColour(frame, kUpperSide);
    // The balls keep their colours when the table's colour changes: it reaches them only
    // as the cloth mirrored underneath.
    game->table->SetColor(0.8f, 0.3f, 0.1f, 1.0f);
    ExpectEveryBallInItsColour(Frame(), kUpperSide);
    EXPECT_EQ(program->Errors(), "");
}

} // namespace
