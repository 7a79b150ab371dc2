#pragma once
#include "base/xSmartPtr.h"
#include "ui/uiGfxDialog.h"

#include <cstdint>

namespace g {

class Game;
class GameInfo;

// The dialog of the game settings: OK sends and keeps it open (the server switches to the
// table when the game is set up), Cancel closes it.
class GameSettingsDialog : public x::ImplementType<GameSettingsDialog, ui::GfxDialog> {
public:
    static void DescribeClass(x::StdClass& cls);

    Window* Clone() const override { return MakeClone(*this); }
    bool AcceptOk() override;
};

// The game a player sets up at the table he has opened: level, type, frames to win, table
// colour, shot timer, players a side, access and rating. The club owns it for its whole life,
// so the choices stay from one showing to the next.
class ClubGameSettings {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuClub_GameSettings.xml";
    enum Id : int32_t {
        kTitle = 100, kGeneralSettings = 101, kLevelCaption = 102, kGameTypeCaption = 103,
        kRaceToCaption = 104, kTableColourCaption = 105, kTimeSettings = 106, kShotTimeCaption = 108,
        kPlayersCountCaption = 109, kAccessCaption = 110,
        kLevel = 200, kGameType = 201, kRaceTo = 202, kTableColour = 203, kTimer = 204, kShotTime = 205,
        kPlayersCount = 206, kAccess = 207, kRated = 208,
    };
    static constexpr int32_t kMinShotTime = 30;
    static constexpr int32_t kMaxShotTime = 120;
    // The message carries frames to win in one byte.
    static constexpr int32_t kMaxRaceTo = 255;

    // The controller may be null (a club without a connection sends nothing).
    explicit ClubGameSettings(Game* game);
    ~ClubGameSettings();
    ClubGameSettings(const ClubGameSettings&) = delete;
    ClubGameSettings& operator=(const ClubGameSettings&) = delete;

    // Loads the layout and sets its texts and first choices; a layout that does not read
    // raises the loader's error, one that holds no dialog leaves the club without one.
    void Build();
    // Modal over the root of the given menu, centred.
    void Show(ui::Window* menu);
    // Edit 205 takes input only while the timer is ticked.
    void OnTimerSwitch();
    // Only full snooker can be rated.
    void ApplyRatedRule();

    ui::GfxDialog* GetDialog() const { return dialog_.GetPtr(); }
    // What OK would send, with the edits corrected as OK corrects them.
    GameInfo TakeChoices();

private:
    void OnOk(ui::GfxDialog*);
    void OnCancel(ui::GfxDialog*);

    Game* game_;
    x::H<ui::GfxDialog> dialog_;
};

} // namespace g
