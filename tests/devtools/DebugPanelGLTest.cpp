// The debug panel drawn by itself on OpenGL under Xvfb, as the frame draws it: a sphere
// from the build's shape file through the pipeline, a world line, a label and the text
// column, read back and compared with a picture kept beside this test. A run with
// VK_WRITE_REFERENCE_FRAMES=1 writes the picture anew (after a change of Mesa or the data).
#include "devtools/zoDebugPanelImpl.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "script/console/zoEnvironment.h"
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PngPictures.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPanelFrameSize = 128;
constexpr uint32_t kPanelClearColour = 0x404040;

// The build's own data (effects, console font, the panel's shapes) as the program reads it.
class PanelOnOpenGL : public test::EffectGlFixture<kPanelFrameSize> {
protected:
    void SetUp() override
    {
        EffectGlFixture::SetUp();
        if (!Ready())
            return;
        pf::SetCurrentFolder(VK_GENERATED_DATA_DIR);
        OpenPacks();
        zo::RegisterMeshNodeKinds();
        environment_ = new zo::Environment;
        zo::SetEnvironment(environment_.GetPtr());
        environment_->Init();
        // The pipeline stands before any effect loads, as in the program.
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        zo::SetLineRenderer(new zo::LineRenderer);
        zo::LoadEffect(zo::GetLineRenderer()->effect, u"effects\\lines.fx", false, false);
        ASSERT_TRUE(zo::GetLineRenderer()->effect && zo::GetLineRenderer()->effect->GetInterface());
        images_ = new zo::ImageRenderer;
        zo::LoadEffect(images_->effect, u"effects\\bitmaps.fx", false, false);
        ASSERT_TRUE(images_->effect && images_->effect->GetInterface());
        zo::SetImageRenderer(images_.GetPtr());
        font_ = new zo::Font;
        font_->Load(u"engine\\console\\console.xml");
        ASSERT_TRUE(font_->charset);
        zo::g_GlobalData->consoleFont = font_;

        // The camera at the origin looking down +z, a right angle wide.
        zo::Camera::current = new zo::Camera;
        x::Matrix4x4 projection;
        projection.SetPerspectiveFov(1.5707964f, 1, 0.5f, 50);
        zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
        panel_ = new zo::DebugPanelImpl;
        // Large enough to read at this size: rows of 60 units, 16 pixels.
        panel_->textSize = 3;
        panel_->nameSize = 3;
        panel_->nameColor = {1, 1, 0, 1};
    }
    void TearDown() override
    {
        if (panel_) {
            panel_->Clear();
            panel_->ReleaseShapes();
        }
        panel_ = nullptr;
        zo::Camera::current = nullptr;
        if (zo::g_GlobalData.Get())
            zo::g_GlobalData->consoleFont = nullptr;
        font_ = nullptr;
        zo::SetImageRenderer(nullptr);
        images_ = nullptr;
        zo::SetLineRenderer(nullptr);
        zo::SetGlobalPipeline(nullptr);
        zo::SetEnvironment(nullptr);
        environment_ = nullptr;
        EffectGlFixture::TearDown();
    }

    // One frame in the frame's order: the scene's queue, the panel's lines, then the 2D
    // pass with the labels and the text column.
    std::vector<uint32_t> DrawFrame()
    {
        zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
        device_->BeginScene();
        device_->Clear(0xFF000000 | kPanelClearColour, 1.0f, 0, true, true, false);
        zo::Camera::current->Apply();
        pipeline.Sort();
        pipeline.Render();
        pipeline.Clear();
        panel_->RenderLines();
        images_->Begin();
        panel_->RenderLabels();
        panel_->Render();
        images_->End();
        device_->EndScene();
        return test::ReadBackBuffer(D3D());
    }

    x::H<zo::Environment> environment_;
    x::H<zo::ImageRenderer> images_;
    x::H<zo::Font> font_;
    x::H<zo::DebugPanelImpl> panel_;
};

TEST_F(PanelOnOpenGL, SphereLineLabelAndTextColumnAsThePictureShows)
{
    if (!Ready())
        return;
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    environment_->FindVar<x::script::BoolVar>(u"misc:showDebugPanel")->Set(true);
    // A red sphere of radius 1 six ahead and right of the middle: its centre at pixel
    // 80, 75, about 11 pixels across either way.
    const x::Matrix4x4 at(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, -1, 6, 1);
    panel_->AddSphere(1, at, {1, 0, 0, 1});
    ASSERT_EQ(panel_->GetShapes().size(), 1u);
    // A green line across the upper half at y = 51, from pixel 13 in the column on the left.
    panel_->AddLine({-4, 1, 5}, {4, 1, 5}, {0, 1, 0, 1});
    panel_->AddLabel({0, 2, 5}, u"Ab");
    panel_->AddText(u"Hi");
    panel_->AddText(u"Ok");
    const std::vector<uint32_t> frame = DrawFrame();
    ASSERT_EQ(frame.size(), size_t(kPanelFrameSize * kPanelFrameSize));
    EXPECT_TRUE(test::MatchesReferencePicture(std::string(source) + "/tests/devtools/frames/panel_frame.png", frame,
                                              kPanelFrameSize, kPanelFrameSize));

    auto pixel = [&](int x, int y) { return frame[size_t(y * kPanelFrameSize + x)]; };
    auto channel = [](uint32_t p, int shift) { return int(p >> shift & 0xFF); };
    // The sphere in its colour: red, lit, with neither green nor blue.
    const uint32_t centre = pixel(80, 75);
    EXPECT_GE(channel(centre, 16), 0x80) << std::hex << centre;
    EXPECT_EQ(centre & 0xFFFF, 0u) << std::hex << centre;
    EXPECT_EQ(pixel(80, 100), kPanelClearColour);
    // The line green outside the column, darkened inside it; the column 200 of the 640
    // units wide darkens the cleared grey to 0.3 of it and no further.
    EXPECT_EQ(pixel(64, 51), 0x00FF00u);
    EXPECT_EQ(pixel(20, 51) & 0xFF00FF, 0u);
    EXPECT_LT(channel(pixel(20, 51), 8), 0x80);
    EXPECT_NEAR(channel(pixel(20, 120), 0), 0x40 * 3 / 10, 2);
    EXPECT_EQ(pixel(45, 120), kPanelClearColour);
    // Text in the column's first two rows (60 units each, 16 pixels) and none below them.
    auto brightIn = [&](int x0, int y0, int x1, int y1, uint32_t mask) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += (pixel(x, y) & mask) == mask && channel(pixel(x, y), 16) + channel(pixel(x, y), 8) > 0x100;
        return count;
    };
    EXPECT_GT(brightIn(0, 0, 40, 16, 0), 0);
    EXPECT_GT(brightIn(0, 16, 40, 32, 0), 0);
    EXPECT_EQ(brightIn(0, 32, 40, 50, 0), 0);
    // The label's yellow from its point (64, 38) on: both pixel coordinates go to units by
    // the vertical scale, so in this square window it starts at 240 units, 48 pixels.
    EXPECT_GT(brightIn(48, 36, 64, 50, 0x808000), 0);
    EXPECT_EQ(brightIn(0, 36, 47, 50, 0x808000), 0);
}

} // namespace
