#pragma once
#include "base/xLog.h"
#include "base/xSmartPtr.h"
#include "engine/devices/zoGameState.h"
#include "engine/render/zoEffect.h"
#include "engine/scene/zoScene.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/snooker_room.h"
#include "ui/uiEvent.h"
#include "ui/uiWindow.h"

#include <memory>
#include <string>

namespace g {

// The table screen of offline practice until the game's own states arrive: the table
// scene in its room, the HUD and the referee, fed the frame's phases in the game
// screen's order. Every file it loads may be missing: that costs a logged error and the
// part it would have held, never the screen.
class PracticeState : public zo::GameState {
public:
    static constexpr char16_t kHudFile[] = u"scene\\hud.xml";
    static constexpr char16_t kSceneFile[] = u"scene\\scene.sff";
    static constexpr char16_t kRoomFile[] = u"scene\\room\\scene.sff";
    static constexpr char16_t kLevelEffect[] = u"scene\\level.fx";
    static constexpr int32_t kViewId = 7;   // the HUD's view of the table scene

    PracticeState();
    ~PracticeState() override;
    PracticeState(const PracticeState&) = delete;
    PracticeState& operator=(const PracticeState&) = delete;

    void OnUpdate() override;
    void OnRenderScene() override;
    void OnRenderMenu() override;

    // A practice frame of two as the offline game starts it: both seats taken by
    // visitors who are not the local user, the break-off with the cue ball in hand.
    void StartPractice();
    // The block "GameState" with the referee's dump.
    void Dump(x::file::Log& log);

    SnookerGameReferee* GetReferee() const { return referee_.get(); }
    zo::Scene* GetTableScene() const { return tableScene_.GetPtr(); }
    SnookerRoom* GetRoom() const { return room_.GetPtr(); }
    ui::Window* GetMenu() const { return menu_.GetPtr(); }
    bool IsPracticing() const { return practicing_; }
    // Whether the table is drawn: while a practice frame is in progress.
    void SetPracticing(bool on) { practicing_ = on; }

private:
    // The process-wide HUD, referee and scene pointers cleared, then everything let go.
    void Release();
    void LoadHud();
    void LoadScene();
    void InitGameObjects();
    // The population's density, negative for "None".
    float RoomDensity() const;
    void ApplyRoomDensity(float density);
    // The keyboard's shortcuts and the menu's events; false when the update stops.
    bool UpdateMenu();
    int32_t OnUIEvent(const ui::Event& event);
    bool HasModalChild() const { return menu_ && menu_->modalChild; }
    void SetAimFlag();

    x::H<ui::Window> menu_;
    x::H<zo::Scene> tableScene_;
    x::H<SnookerRoom> room_;
    x::H<zo::Effect> levelEffect_;
    std::unique_ptr<SnookerGameReferee> referee_;
    bool practicing_ = false;
};

} // namespace g
