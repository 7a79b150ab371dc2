// The whole game screen as a person sees it, on OpenGL under Xvfb: the generated table
// scene, the room at "Full population" and the HUD with its fonts, set up and drawn in
// the game state's order with the referee's own reset view, score panel and status line,
// against a picture kept beside this test (written anew by a run with
// VK_WRITE_REFERENCE_FRAMES=1); the score panel's and the status line's labels show
// their texts where the layout puts them.
#include "base/xObjectXml.h"
#include "base/xRand.h"
#include "engine/devices/zoSound.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoEffect.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoSkeletonManager.h"
#include "game/hud/hud_view.h"
#include "game/objects/game_object.h"
#include "game/protocol/enums.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_room.h"
#include "game/table/snooker_table.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/support/PngPictures.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiGfxLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#ifdef VK_CLIENT_DATA_DIR

namespace {

// The virtual screen's 640 by 480 halved: every HUD rectangle lands on whole pixels.
constexpr int kScreenWidth = 320, kScreenHeight = 240;
constexpr float kPixelsPerUnit = 0.5f;
constexpr float kFullPopulation = 0.8f;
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

// Every game object of the tree initialised, as the game state does after loading.
void InitGameObjects(zo::Node* node)
{
    if (auto* object = x::DynamicCast<g::GameObject>(node->GetNodeControl()))
        object->Init();
    for (const x::H<zo::Node>& child : node->GetChildren())
        if (child)
            InitGameObjects(child.GetPtr());
}

class GameScreenFrames : public ScreenOnOpenGL {
protected:
    void SetUp() override
    {
        ScreenOnOpenGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        source_ = std::getenv("VK_SOURCE_DIR") ? std::getenv("VK_SOURCE_DIR") : "";
        ASSERT_FALSE(source_.empty());
        datatest::AddClientFiles(data);
        // The texts' default font is the console's of this root.
        zo::g_GlobalData.Release();
        zo::g_Sound = new zo::Sound(nullptr);
        zo::g_Sound->SetCooperativeLevel();
        zo::SkeletonManager::Install();
        zo::SetImageRenderer(new zo::ImageRenderer);
        zo::LoadEffect(zo::GetImageRenderer()->effect, u"effects\\bitmaps.fx", false, false);
        zo::FrameTime = 0;
        x::Rand::Shared().Seed(kRoomSeed);
        BuildTheScreen();
    }
    void TearDown() override
    {
        if (referee)
            referee->SetRoom(nullptr);
        referee.reset();
        g::GameReferee = nullptr;
        g::SetPopupMenu(nullptr);
        g::SetHudWindow(nullptr);
        hud.Reset();
        zo::Camera::current = static_cast<zo::Camera*>(nullptr);
        level.Reset();
        room.Reset();
        tableScene.Reset();
        zo::SetImageRenderer(nullptr);
        zo::g_GlobalData.Release();
        zo::SkeletonManager::Remove();
        zo::g_Sound.Reset();
        zo::FrameTime = 0;
        if (zo::GetGfxDevice())
            zo::GetGfxDevice()->state.currentLights = &zo::GetGfxDevice()->state.defaultLights;
        ScreenOnOpenGL::TearDown();
    }

    // The game state's construction: the HUD, the referee initialised, the table scene
    // with the scene view on its root, the room populated, the level effect, the camera,
    // then every game object's Init (the table hands itself to the referee).
    void BuildTheScreen()
    {
        hud = x::LoadObject<ui::Window>(u"scene\\hud.xml");
        ASSERT_TRUE(hud);
        g::SetHudWindow(hud.GetPtr());
        referee = std::make_unique<g::SnookerGameReferee>();
        referee->Init();
        g::GameReferee = referee.get();
        tableScene = zo::LoadSceneFile(u"scene\\scene.sff");
        ASSERT_NE(tableScene, nullptr);
        tableScene->Update();
        auto* view = x::DynamicCast<g::GViewHUD>(hud->FindChild(7));
        ASSERT_NE(view, nullptr);
        view->SetScene(tableScene->GetRoot());
        room = new g::SnookerRoom;
        room->Load(u"scene\\room\\scene.sff");
        room->SetPopulation(kFullPopulation);
        room->Update();
        referee->SetRoom(room.GetPtr());
        zo::LoadEffect(level, u"scene\\level.fx", false, true);
        x::Matrix4x4 projection, eye;
        projection.SetPerspectiveFov(0.75f, 0.75f, 0.1f, 10000.0f);
        eye.SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(eye, projection);
        x::ReferenceManager::Instance().ResolvePending();
        InitGameObjects(tableScene->GetRoot());
    }

    // One frame of the game state: the update phase, then its drawing.
    std::vector<uint32_t> Frame()
    {
        zo::FrameTime = 0;
        tableScene->Update();
        room->SetPopulation(kFullPopulation);
        room->Update();
        referee->Update();
        ui::EventList events;
        hud->Update(events);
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
        referee->UpdateCamera();
        pipeline.Clear();
        tableScene->BuildBatch();
        room->BuildBatch();
        pipeline.Sort();
        pipeline.Render();
        pipeline.Clear();
        zo::ImageRenderer& images = *zo::GetImageRenderer();
        images.Begin();
        hud->Render(0);
        images.End();
        referee->DrawOverlay();
        device.EndScene();
        return test::ReadBackBuffer(device.GetInterface());
    }

    ui::GfxLabel* Label(const WrittenLabel& l) const
    {
        ui::Window* parent = l.parent == kRoot ? hud.GetPtr() : hud->FindChild(l.parent);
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
    pf::sound::RecordingSound recording_;
    x::H<ui::Window> hud;
    std::unique_ptr<g::SnookerGameReferee> referee;
    x::H<zo::Scene> tableScene;
    x::H<g::SnookerRoom> room;
    x::H<zo::Effect> level;
};

TEST_F(GameScreenFrames, ThePracticeFrameShowsTableRoomAndHudWithTheScorePanelAndStatusLineWritten)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NE(referee->GetTable(), nullptr) << "the table's Init hands it to the referee";
    ASSERT_TRUE(referee->SetupGame(2, true));
    ASSERT_TRUE(referee->AddPlayer(0, u"Alice", EPlayerType_Member, true, u"", u""));
    ASSERT_TRUE(referee->AddPlayer(1, u"Bob", EPlayerType_Member, true, u"", u""));
    ASSERT_TRUE(referee->StartFrame(false));
    int shown = 0;
    for (const x::H<g::SnkSpectator>& s : room->GetSpectators())
        shown += s->IsShown();
    EXPECT_GT(shown, 24) << "a full room";

    const std::vector<uint32_t> screen = Frame();
    ASSERT_EQ(screen.size(), size_t(kScreenWidth * kScreenHeight));
    EXPECT_TRUE(test::MatchesReferencePicture(source_ + "/tests/tools/datagen/frames/game_screen_practice.png", screen,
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
        EXPECT_GE(PixelsChangedIn(*label, screen, without), kLeastTextPixels) << x::ToNarrow(text);
    }
}

} // namespace

#endif
