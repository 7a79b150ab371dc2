// The whole game screen as a person sees it, on OpenGL under Xvfb: the generated table
// scene, the room at "Full population" and the HUD with its fonts, set up and drawn in
// the game state's order with the referee's own reset view, score panel and status line,
// against a picture kept beside this test (written anew by a run with
// VK_WRITE_REFERENCE_FRAMES=1); the score panel's and the status line's labels show
// their texts where the layout puts them.
#include "game/protocol/enums.h"
#include "tests/support/PngPictures.h"
#include "tests/tools/datagen/GameScreen.h"
#include "ui/uiGfxLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#ifdef VK_CLIENT_DATA_DIR

namespace {

// The virtual screen's 640 by 480 halved: every HUD rectangle lands on whole pixels.
constexpr int kScreenWidth = 320, kScreenHeight = 240;
constexpr float kPixelsPerUnit = 0.5f;
constexpr uint32_t kRoomSeed = 2718;
using ScreenOnOpenGL = datatest::DataEngine<datatest::DataDevice::OpenGL, kScreenWidth, kScreenHeight>;

// The labels the referee writes when a practice frame starts: the score panel's (103)
// and the status line, which the root holds.
constexpr int32_t kScorePanel = 103, kRoot = -1;
struct WrittenLabel {
    const char* what;
    int32_t id;
    int32_t parent;
};
const WrittenLabel kWrittenLabels[] = {
    {"first seat", 0, kScorePanel}, {"second seat", 1, kScorePanel},          {"frames", 90, kScorePanel},
    {"break", 17, kScorePanel},     {"points on the table", 14, kScorePanel}, {"status line", 9, kRoot},
};

class GameScreenFrames : public ScreenOnOpenGL {
protected:
    void SetUp() override
    {
        ScreenOnOpenGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        source_ = std::getenv("VK_SOURCE_DIR") ? std::getenv("VK_SOURCE_DIR") : "";
        ASSERT_FALSE(source_.empty());
        screen.emplace().Build(data, kRoomSeed);
    }
    void TearDown() override
    {
        // The screen goes before the device it was drawn on.
        screen.reset();
        ScreenOnOpenGL::TearDown();
    }

    // One frame of the game state: the update phase, then its drawing.
    std::vector<uint32_t> Frame()
    {
        screen->Update();
        return Drawn();
    }
    // The scene through the pipeline from the referee's camera, the room after the table,
    // the HUD over both; read back.
    std::vector<uint32_t> Drawn()
    {
        zo::GfxDevice& device = *zo::GetGfxDevice();
        zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
        device.Clear(0, 1.0f, 0, true, true, true);
        device.BeginScene();
        screen->referee->UpdateCamera();
        pipeline.Clear();
        screen->tableScene->BuildBatch();
        screen->room->BuildBatch();
        pipeline.Sort();
        pipeline.Render();
        pipeline.Clear();
        zo::ImageRenderer& images = *zo::GetImageRenderer();
        images.Begin();
        screen->hud->Render(0);
        images.End();
        screen->referee->DrawOverlay();
        device.EndScene();
        return test::ReadBackBuffer(device.GetInterface());
    }

    ui::GfxLabel* Label(const WrittenLabel& l) const
    {
        ui::Window* parent = l.parent == kRoot ? screen->hud.GetPtr() : screen->hud->FindChild(l.parent);
        return parent ? x::DynamicCast<ui::GfxLabel>(parent->FindChild(l.id)) : nullptr;
    }
    // The pixels inside the label's rectangle that differ between the two frames.
    static int PixelsChangedIn(ui::Window& w, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        const ui::Rect r = w.GetScreenRect();
        int changed = 0;
        for (int y = int(r.top * kPixelsPerUnit); y < int(r.bottom * kPixelsPerUnit) && y < kScreenHeight; ++y)
            for (int x = int(r.left * kPixelsPerUnit); x < int(r.right * kPixelsPerUnit) && x < kScreenWidth; ++x)
                changed += (a[size_t(y * kScreenWidth + x)] & 0xFFFFFF) != (b[size_t(y * kScreenWidth + x)] & 0xFFFFFF);
        return changed;
    }

    std::string source_;
    std::optional<datatest::GameScreen> screen;
};

TEST_F(GameScreenFrames, ThePracticeFrameShowsTableRoomAndHudWithTheScorePanelAndStatusLineWritten)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(screen->referee->SetupGame(2, true));
    ASSERT_TRUE(screen->referee->AddPlayer(0, u"Alice", EPlayerType_Member, true, u"", u""));
    ASSERT_TRUE(screen->referee->AddPlayer(1, u"Bob", EPlayerType_Member, true, u"", u""));
    ASSERT_TRUE(screen->referee->StartFrame(false));
    int seated = 0;
    for (const x::H<g::SnkSpectator>& s : screen->room->GetSpectators())
        seated += s->IsShown();
    EXPECT_GT(seated, 24) << "a full room";

    const std::vector<uint32_t> shown = Frame();
    ASSERT_EQ(shown.size(), size_t(kScreenWidth * kScreenHeight));
    EXPECT_TRUE(test::MatchesReferencePicture(source_ + "/tests/tools/datagen/frames/game_screen_practice.png", shown,
                                              kScreenWidth, kScreenHeight, 8, 60));
    EXPECT_EQ(program->Errors(), "");

    // Each text against the same screen with the label emptied: a glyph's stems alone
    // change a dozen pixels in the smallest of these texts.
    constexpr int kLeastTextPixels = 12;
    for (const WrittenLabel& l : kWrittenLabels) {
        SCOPED_TRACE(l.what);
        ui::GfxLabel* label = Label(l);
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->IsVisible());
        const std::u16string text = label->text.str;
        EXPECT_FALSE(text.empty());
        label->SetText(u"");
        const std::vector<uint32_t> without = Drawn();
        label->SetText(text);
        EXPECT_GE(PixelsChangedIn(*label, shown, without), kLeastTextPixels) << x::ToNarrow(text);
    }
}

} // namespace

#endif
