#pragma once
#include "base/xLog.h"
#include "base/xSmartPtr.h"
#include "engine/render/zoEffect.h"
#include "engine/scene/zoScene.h"
#include "game/app/screens/state_object.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/snooker_room.h"

#include <functional>
#include <memory>

namespace g {

class OptionsDialog;

// The screen of the snooker table: the table scene in its room, the HUD as the menu and
// the referee, all loaded once with the other states and kept for the whole run. The
// state only routes the frame; the referee decides what the table shows. Every file it
// loads may be missing: that costs a logged error and the part it would have held.
class GameState : public StateObject {
public:
    static constexpr char16_t kHudFile[] = u"scene\\hud.xml";
    static constexpr char16_t kSceneFile[] = u"scene\\scene.sff";
    static constexpr char16_t kRoomFile[] = u"scene\\room\\scene.sff";
    static constexpr char16_t kLevelEffect[] = u"scene\\level.fx";
    static constexpr int32_t kViewId = 7;   // the HUD's view of the table scene

    explicit GameState(Game* game);
    ~GameState() override;

    void OnPrepare() override;
    void OnUpdate() override;
    void OnRenderScene() override;
    void OnRenderHUD() override {}
    void OnRenderMenu() override;
    void OnPresent() override {}
    void Dump(x::file::Log& log) override;
    bool CanShowHint() override;
    int32_t OnCommand1() override { return -1; }
    int32_t OnCommand2() override;
    void OnActivate() override;
    void OnDeactivate() override;

    SnookerGameReferee* GetReferee() const { return referee_.get(); }
    zo::Scene* GetTableScene() const { return tableScene_.GetPtr(); }
    SnookerRoom* GetRoom() const { return room_.GetPtr(); }

    // Makes the referee of the next game state built; null makes the game's own. Tests
    // put a recording one in.
    static std::function<std::unique_ptr<SnookerGameReferee>()> makeReferee;

private:
    void LoadScene();
    void InitGameObjects();
    // The density of the room's population, negative for "None".
    float RoomDensity() const;
    bool HasModalChild() const { return GetMenu() && GetMenu()->modalChild; }
    void SetAimFlag();
    void Release();

    x::H<zo::Scene> tableScene_;
    x::H<SnookerRoom> room_;
    x::H<zo::Effect> levelEffect_;
    std::unique_ptr<SnookerGameReferee> referee_;
};

// The table screen's options dialog while the game state exists; null otherwise.
OptionsDialog* GetOptionsDialog();

} // namespace g
