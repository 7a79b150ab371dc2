/*
 * Runs the dialog in which a club game is set up and sends the outcome to the game controller.
 * Build loads the dialog and fills in its texts and defaults, and has to come before Show, which
 * does nothing without a dialog. Show connects the OK and Cancel events, which lead to sending
 * either the settings or a cancellation. TakeChoices turns the controls into a GameInfo and writes
 * corrected numbers back into the edits. Controls are found by id at each use, and a missing one
 * is tolerated.
 */
#include "game/app/club/club_game_settings.h"

#include "base/xLog.h"
#include "base/xStr.h"
#include "game/app/windows/dialog_parts.h"
#include "game/app/controller/game.h"
#include "game/app/controller/game_records.h"
#include "game/app/screens/state_object.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxEdit.h"

#include <algorithm>
#include <string>

namespace g {

namespace club_settings {

// Pairs a label's control id with the key its text is looked up by.
struct Caption {
    int32_t id;
    const char16_t* key;
};
constexpr Caption kCaptions[] = {
    {ClubGameSettings::kTitle, u"UI.Menu.Club.GameSettings.TextTitle"},
    {ClubGameSettings::kGeneralSettings, u"UI.Menu.Club.GameSettings.TextGeneralSettings"},
    {ClubGameSettings::kLevelCaption, u"UI.Menu.Club.GameSettings.TextLevel"},
    {ClubGameSettings::kGameTypeCaption, u"UI.Menu.Club.GameSettings.TextGameType"},
    {ClubGameSettings::kRaceToCaption, u"UI.Menu.Club.GameSettings.TextRaceTo"},
    {ClubGameSettings::kTableColourCaption, u"UI.Menu.Club.GameSettings.TextTableColor"},
    {ClubGameSettings::kTimeSettings, u"UI.Menu.Club.GameSettings.TextTimeSettings"},
    {ClubGameSettings::kShotTimeCaption, u"UI.Menu.Club.GameSettings.TextShotTime"},
    {ClubGameSettings::kPlayersCountCaption, u"UI.Menu.Club.GameSettings.TextPlayersCount"},
    {ClubGameSettings::kAccessCaption, u"UI.Menu.Club.GameSettings.TextGameAccess"},
};

struct Items {
    int32_t id;
    std::initializer_list<const char16_t*> keys;
};
// The order of the keys matters: TakeChoices sends an item's position plus one, so green, the
// third colour, goes out as 3. Moving a key changes what its text stands for in the message.
const Items kItems[] = {
    {ClubGameSettings::kLevel, {u"UI.Game.Difficulty.Amateur", u"UI.Game.Difficulty.Professional"}},
    {ClubGameSettings::kGameType, {u"UI.Game.Type.Snooker", u"UI.Game.Type.ShortSnooker", u"UI.Game.Type.MiniSnooker"}},
    {ClubGameSettings::kTableColour,
     {u"UI.Game.Color.Blue", u"UI.Game.Color.Red", u"UI.Game.Color.Green", u"UI.Game.Color.Black",
      u"UI.Game.Color.Yellow", u"UI.Game.Color.Purple", u"UI.Game.Color.Teal", u"UI.Game.Color.DarkGreen"}},
    {ClubGameSettings::kPlayersCount, {u"UI.Game.PlayersCount.Count1x1", u"UI.Game.PlayersCount.Count2x2"}},
    {ClubGameSettings::kAccess,
     {u"UI.Game.Access.Public", u"UI.Game.Access.Protected", u"UI.Game.Access.Private", u"UI.Game.Access.Member"}},
};

ui::GfxComboBox* Combo(ui::Window* dialog, int32_t id) { return ui::FindChildAs<ui::GfxComboBox>(dialog, id); }
ui::GfxEdit* Edit(ui::Window* dialog, int32_t id) { return ui::FindChildAs<ui::GfxEdit>(dialog, id); }
ui::GfxButton* Tick(ui::Window* dialog, int32_t id) { return ui::FindChildAs<ui::GfxButton>(dialog, id); }

// A missing control reads as its first item, unticked or empty: the message still goes out.
int32_t Chosen(ui::Window* dialog, int32_t id)
{
    ui::GfxComboBox* combo = Combo(dialog, id);
    // A combo box with nothing selected reports a negative index, which counts as item 0 here.
    return combo ? std::max(combo->GetSelectedItem(), 0) : 0;
}

bool Ticked(ui::Window* dialog, int32_t id)
{
    ui::GfxButton* tick = Tick(dialog, id);
    return tick && tick->pressed;
}

int32_t Number(ui::Window* dialog, int32_t id)
{
    ui::GfxEdit* edit = Edit(dialog, id);
    return edit ? x::ToInt(edit->GetText()) : 0;
}

void Show(ui::Window* dialog, int32_t id, int32_t value)
{
    if (ui::GfxEdit* edit = Edit(dialog, id))
        edit->SetString(x::IntToStr(value));
}

// The shot time inside the timer's range; the edit shows a value that had to move.
int32_t ClampShotTime(ui::Window* dialog)
{
    const int32_t typed = Number(dialog, ClubGameSettings::kShotTime);
    const int32_t kept = std::clamp(typed, ClubGameSettings::kMinShotTime, ClubGameSettings::kMaxShotTime);
    if (kept != typed)
        Show(dialog, ClubGameSettings::kShotTime, kept);
    return kept;
}

} // namespace club_settings

void GameSettingsDialog::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GameSettingsDialog", &x::NewObject<GameSettingsDialog>);
}

// Only raises the event; the ClubGameSettings connected to it reads the controls and sends them.
bool GameSettingsDialog::AcceptOk()
{
    onOk.Fire(this);
    return false;
}

ClubGameSettings::ClubGameSettings(Game* game) : game_(game) {}

ClubGameSettings::~ClubGameSettings()
{
    // Another handle may keep the dialog alive after this object is gone, and its events must not
    // call into it then.
    if (dialog_) {
        dialog_->onOk.Disconnect(this, &ClubGameSettings::OnOk);
        dialog_->onCancel.Disconnect(this, &ClubGameSettings::OnCancel);
    }
}

void ClubGameSettings::Build()
{
    using namespace club_settings;
    dialog_ = LoadDialog(kLayout, u"Failed to load game settings dialog.");
    ui::GfxDialog* dialog = dialog_.GetPtr();
    if (!dialog)
        return;
    for (const Caption& c : kCaptions)
        SetLabel(dialog, c.id, Lookup(c.key));
    for (const Items& list : kItems) {
        ui::GfxComboBox* combo = Combo(dialog, list.id);
        if (!combo)
            continue;
        int32_t index = 0;
        for (const char16_t* key : list.keys)
            combo->SetItemText(index++, Lookup(key));
    }
    if (ui::GfxButton* timer = Tick(dialog, kTimer))
        timer->SetText(Lookup(u"UI.Menu.Club.GameSettings.TextAddTimer"));
    if (ui::GfxButton* rated = Tick(dialog, kRated)) {
        rated->SetText(Lookup(u"UI.Game.Scoring.Rated"));
        // Starts ticked because the game type normally starts at its first item; ApplyRatedRule
        // clears the tick for the later types.
        rated->pressed = true;
    }
    if (ui::GfxComboBox* level = Combo(dialog, kLevel))
        level->SetSelectedItem(0);
    if (ui::GfxComboBox* colour = Combo(dialog, kTableColour))
        colour->SetSelectedItem(2);
    // A list the layout leaves without a choice shows the first item, which is what OK
    // sends for it: the dialog never opens with an empty box.
    for (int32_t id : {kGameType, kPlayersCount, kAccess})
        if (ui::GfxComboBox* combo = Combo(dialog, id); combo && combo->GetSelectedItem() < 0)
            combo->SetSelectedItem(0);
    SetCaption(dialog->buttonOk.GetPtr(), Lookup(u"UI.MessageBox.Ok"));
    SetCaption(dialog->buttonCancel.GetPtr(), Lookup(u"UI.MessageBox.Cancel"));
    // Brings the shot time edit in line with the state the timer tick has in the layout.
    OnTimerSwitch();
}

void ClubGameSettings::Show(ui::Window* menu)
{
    ui::GfxDialog* dialog = dialog_.GetPtr();
    if (!dialog)
        return;
    // A showing's callbacks end with it; connecting twice adds nothing.
    dialog->onOk.Connect(this, &ClubGameSettings::OnOk);
    dialog->onCancel.Connect(this, &ClubGameSettings::OnCancel);
    dialog->ShowModal(menu ? menu->GetRoot() : nullptr, true);
}

void ClubGameSettings::OnTimerSwitch()
{
    // The seconds can be edited only while the timer is ticked; without it TakeChoices sends the
    // maximum whatever the edit holds.
    if (ui::GfxEdit* seconds = club_settings::Edit(dialog_.GetPtr(), kShotTime))
        seconds->SetEnabled(club_settings::Ticked(dialog_.GetPtr(), kTimer));
}

void ClubGameSettings::ApplyRatedRule()
{
    ui::GfxDialog* dialog = dialog_.GetPtr();
    // Item 0 is the one game type that may stay rated. Going back to it does not restore a tick
    // cleared here.
    if (dialog && club_settings::Chosen(dialog, kGameType) > 0)
        if (ui::GfxButton* rated = club_settings::Tick(dialog, kRated))
            rated->pressed = false;
}

GameInfo ClubGameSettings::TakeChoices()
{
    using namespace club_settings;
    ui::GfxDialog* dialog = dialog_.GetPtr();
    GameInfo info;
    // The lists count from 0 and the message from 1: the second game type, item 1, goes out as 2.
    // A list the layout lacks goes out as 1.
    info.gameType = Chosen(dialog, kGameType) + 1;
    info.playersCount = Chosen(dialog, kPlayersCount) + 1;
    info.difficulty = Chosen(dialog, kLevel) + 1;
    info.tableColour = Chosen(dialog, kTableColour) + 1;
    info.access = Chosen(dialog, kAccess) + 1;
    info.rated = Ticked(dialog, kRated);

    const int32_t race = Number(dialog, kRaceTo);
    // A missing edit reads as 0 and is sent as 1, and a number above kMaxRaceTo is cut down to it.
    // The edit is rewritten when the value moved, so it shows what was sent.
    info.raceTo = std::clamp(race, 1, kMaxRaceTo);
    if (info.raceTo != race)
        club_settings::Show(dialog, kRaceTo, info.raceTo);

    if (Ticked(dialog, kTimer)) {
        info.shotTime = ClampShotTime(dialog);
    } else {
        // Playing without a timer is expressed by the longest shot time, and the edit is set to
        // the same value.
        info.shotTime = kMaxShotTime;
        club_settings::Show(dialog, kShotTime, kMaxShotTime);
    }
    return info;
}

void ClubGameSettings::OnOk(ui::GfxDialog*)
{
    // Without a controller the choices are not read either, so the edits stay as they were typed.
    if (!game_)
        return;
    game_->SendGameSettings(TakeChoices());
}

void ClubGameSettings::OnCancel(ui::GfxDialog*)
{
    if (!game_)
        return;
    // None of the choices is sent on a cancel, but the dialog object is kept for another showing,
    // so a shot time out of range is corrected in its edit, whether or not the timer is ticked.
    club_settings::ClampShotTime(dialog_.GetPtr());
    game_->SendGSettingsCancel();
}

} // namespace g
