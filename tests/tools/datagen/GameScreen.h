#pragma once
// The game screen over a generated root, built in the game state's order: the client's
// fonts and pictures added to the root, the sound device recording, the skeletons'
// manager and the 2D renderer with its effect; then the HUD "scene\hud.xml", the referee
// initialised, the table scene with the scene view 7 on its root, the room at "Full
// population" with the seeded generator, the level effect, the camera and every game
// object's Init (the table hands itself to the referee). Made in a fixture's SetUp on the
// engine of DataEngine, gone before it.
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
#include "game/referee/snooker_game_referee.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_room.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"

#include <gtest/gtest.h>

#include <memory>

#ifdef VK_CLIENT_DATA_DIR

namespace datatest {

class GameScreen {
public:
    static constexpr float kFullPopulation = 0.8f;

    // A failure of a load is a test failure, leaving `built` false.
    void Build(const GeneratedRoot& root, uint32_t roomSeed)
    {
        AddClientFiles(root);
        // The texts' default font is the console's, of this root; the process's data
        // pointer stays for the suites after this one.
        consoleFont = new zo::Font;
        consoleFont->Load(u"engine\\console\\console.xml");
        zo::g_GlobalData->consoleFont = consoleFont;
        zo::g_Sound = new zo::Sound(nullptr);
        zo::g_Sound->SetCooperativeLevel();
        zo::SkeletonManager::Install();
        zo::SetImageRenderer(new zo::ImageRenderer);
        zo::LoadEffect(zo::GetImageRenderer()->effect, u"effects\\bitmaps.fx", false, false);
        zo::FrameTime = 0;
        x::Rand::Shared().Seed(roomSeed);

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
        ASSERT_NE(referee->GetTable(), nullptr) << "the table's Init hands it to the referee";
        built = true;
    }
    ~GameScreen()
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
        if (zo::g_GlobalData.Get())
            zo::g_GlobalData->consoleFont = nullptr;
        consoleFont.Reset();
        zo::SkeletonManager::Remove();
        zo::g_Sound.Reset();
        zo::FrameTime = 0;
        if (zo::GetGfxDevice())
            zo::GetGfxDevice()->state.currentLights = &zo::GetGfxDevice()->state.defaultLights;
    }

    // The update phase of one frame of the game state.
    void Update()
    {
        zo::FrameTime = 0;
        tableScene->Update();
        room->SetPopulation(kFullPopulation);
        room->Update();
        referee->Update();
        ui::EventList events;
        hud->Update(events);
    }

    bool built = false;
    pf::sound::RecordingSound recording;
    x::H<ui::Window> hud;
    std::unique_ptr<g::SnookerGameReferee> referee;
    x::H<zo::Scene> tableScene;
    x::H<g::SnookerRoom> room;
    x::H<zo::Effect> level;
    x::H<zo::Font> consoleFont;

private:
    static void InitGameObjects(zo::Node* node)
    {
        if (auto* object = x::DynamicCast<g::GameObject>(node->GetNodeControl()))
            object->Init();
        for (const x::H<zo::Node>& child : node->GetChildren())
            if (child)
                InitGameObjects(child.GetPtr());
    }
};

} // namespace datatest

#endif
