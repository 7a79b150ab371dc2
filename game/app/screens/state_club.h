#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/anim/zoAnimControl.h"
#include "game/app/club/club_flight.h"
#include "game/app/club/club_mode.h"
#include "game/app/screens/state_object.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class GfxDialog;
class GfxLabel;
}

namespace zo {
class EffectTextureParam;
class MusicPlayer;
class Node;
class Scene;
class Texture;
}

namespace g {

class ClubGameSettings;
class ClubStateParams;
class ClubSubState;

// The club: a 3D room seen from one of its places, the club menu over it, a panel of
// the place where the camera stands, the club's name on the room's sign and a clock.
// A change of place is a camera flight; the current mode is 0 while it lasts.
class ClubState : public StateObject {
public:
    static constexpr char16_t kMenuLayout[] = u"ui\\menu\\MenuClub.xml";
    static constexpr char16_t kMusicFile[] = u"media.df0";
    static constexpr char16_t kNameTextureFile[] = u"~club_name.png";
    static constexpr char16_t kNameSignMesh[] = u"text_plane";
    static constexpr int32_t kTablesId = 100;
    static constexpr int32_t kBarId = 101;
    static constexpr int32_t kNoticeBoardId = 102;
    static constexpr int32_t kRankingId = 103;
    static constexpr int32_t kBuddyListId = 104;
    static constexpr int32_t kPlayersOnlineId = 105;
    static constexpr int32_t kTournamentsId = 106;
    static constexpr int32_t kRegisteredPlayersId = 107;
    static constexpr int32_t kWithdrawId = 108;
    static constexpr int32_t kBackId = 2;
    static constexpr int32_t kTimeId = 201;
    static constexpr int32_t kClubNameId = 202;
    static constexpr int32_t kTimerSwitchId = 204;
    // The clock waits this long after construction before it shows a time.
    static constexpr float kClockDelay = 0.3f;
    // The name fills this much of the sign's width, but grows no larger than kMaxNameScale.
    static constexpr float kNameWidthShare = 0.9f;
    static constexpr float kMaxNameScale = 3.5f;
    static constexpr int32_t kNameTextureWidth = 640;
    static constexpr int32_t kNameTextureHeight = 480;

    explicit ClubState(Game* game);
    ~ClubState() override;

    void OnUpdate() override;
    void OnRenderScene() override;
    void Dump(x::file::Log& log) override;
    bool CanShowHint() override;
    int32_t OnCommand(int32_t id) override;
    int32_t OnCommand1() override;
    int32_t OnCommand2() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnRefresh() override;
    void OnReady() override;
    virtual bool IsFeatureAvailable();

    void ArriveAt(int32_t mode);
    void ChangeMode(int32_t mode);
    void FlyTo(int32_t mode);
    void UpdateTournamentButtons();
    // The settings of the table the player opened, modal over the club's menu.
    void ShowGameSettings();
    ClubGameSettings* GetGameSettings() const { return gameSettings_.get(); }
    void UpdateClubNameTexture();

    // The menu control that had the focus before a panel opened, and the focus back on it.
    void RememberMenuFocus();
    void RestoreMenuFocus();
    // A table row's Join: the request to the server, when the state has a controller.
    void JoinTable(int32_t table, int32_t team, int32_t player);

    ClubMode GetMode() const { return mode_; }
    ClubMode GetTargetMode() const { return targetMode_; }
    ClubSubState* GetSubState(int32_t mode) const;
    ClubStateParams* GetParams() const { return params_.GetPtr(); }
    zo::Scene* GetScene() const { return scene_.GetPtr(); }
    zo::MusicPlayer* GetMusic() const { return music_.GetPtr(); }
    const V3& GetEye() const { return eye_; }
    const V3& GetTarget() const { return target_; }
    const V3& GetCentre() const { return centre_; }
    const V3& GetPlaceEye(int32_t mode) const;
    const V3& GetPlaceTarget(int32_t mode) const;
    const ClubFlightPlan& GetFlight() const { return flight_; }
    const std::u16string& GetLastClubName() const { return lastClubName_; }
    size_t GetNameSignParamCount() const { return nameSign_.size(); }
    // The scale the last painting drew the name at.
    float GetNameScale() const { return nameScale_; }
    // How many times the name texture was painted.
    int32_t GetNamePaintings() const { return namePaintings_; }

private:
    void LoadParams();
    void SetupScene();
    void CollectPoint(zo::Node* node);
    void BuildSubScreens();
    void LoadClubMenu();
    void PlanFlight(int32_t mode);
    void UpdateFlight();
    void UpdateCamera();
    void UpdateClock();
    void LeaveSubScreen();
    void SetButtonText(int32_t id, const char16_t* key);
    x::H<zo::Texture> LoadPaintedName(const std::u16string& file);

    x::H<zo::Scene> scene_;
    x::H<ClubStateParams> params_;
    std::map<std::u16string, ClubMode> placeNames_;
    ClubFlightPlan flight_;
    zo::AnimControl<float> flightCurve_;
    V3 eye_, target_, up_{0, 1, 0};
    V3 centre_;
    float clockTime_ = 0;
    ClubMode targetMode_ = Mode_Default;
    ClubMode mode_ = Mode_Default;
    std::array<x::H<ClubSubState>, kClubModeCount> subStates_;
    std::array<V3, kClubModeCount> placeEyes_{};
    std::array<V3, kClubModeCount> placeTargets_{};
    x::WH<ui::Window> rememberedFocus_;
    x::WH<ui::GfxLabel> clock_;
    std::vector<x::H<zo::EffectTextureParam>> nameSign_;
    std::u16string lastClubName_;
    std::unique_ptr<ClubGameSettings> gameSettings_;
    x::H<zo::MusicPlayer> music_;
    float nameScale_ = 0;
    int32_t namePaintings_ = 0;
};

} // namespace g
