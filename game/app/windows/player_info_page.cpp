/*
 * Loads, opens and fills the dialog that shows one player's personal data, counts and statistics,
 * with a second dialog for the warning texts. BuildPlayerInfo has to run first; ShowPlayerInfo
 * then sends a request and opens the page with placeholders, and SetPlayerInfo fills it from a
 * FullInfoMessage. That record is kept in fullInfo_, so UpdatePlayerInfoPage can write the
 * statistics of the level picked in the combo box without a new request. Tables of window ids
 * drive the captions and the level values.
 */
#include "game/app/controller/game.h"

#include "base/xStr.h"
#include "game/app/windows/dialog_parts.h"
#include "platform/os/pfDateFormat.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxMultilineText.h"

namespace g {

namespace {

constexpr int32_t kLevelComboId = 1600;
constexpr int32_t kStatTitleId = 1601;
constexpr int32_t kWarningsButtonId = 1700;
constexpr int32_t kWarningsTextId = 4010;

// The page's captions with the keys of their texts; each value window is its caption's id + 1.
struct InfoCaption {
    // Even in each row of the table, because id + 1 belongs to the value: caption 1102 has its
    // value in window 1103.
    int32_t id;
    const char16_t* key;
};
const InfoCaption kInfoCaptions[] = {
    { 1000, u"UI.Game.PlayerInfo.Name" },
    { 1002, u"UI.Game.PlayerInfo.Birthday" },
    { 1004, u"UI.Game.PlayerInfo.MemberSince" },
    { 1006, u"UI.Game.PlayerInfo.Sex" },
    { 1008, u"UI.Game.PlayerInfo.Country" },
    { 1010, u"UI.Game.PlayerInfo.Comment" },
    { 1100, u"UI.Game.PlayerInfo.TCWon" },
    { 1102, u"UI.Game.PlayerInfo.TCRunnerUp" },
    { 1104, u"UI.Game.PlayerInfo.TCSemiFinals" },
    { 1106, u"UI.Game.PlayerInfo.TCQuaterFinals" },
    { 1200, u"UI.Game.PlayerInfo.TRanking" },
    { 1202, u"UI.Game.PlayerInfo.Rating" },
    { 1300, u"UI.Game.PlayerInfo.GamesPlayed" },
    { 1302, u"UI.Game.PlayerInfo.Wins" },
    { 1304, u"UI.Game.PlayerInfo.Losses" },
    { 1400, u"UI.Game.PlayerInfo.Streak" },
    { 1402, u"UI.Game.PlayerInfo.HighestBreak" },
    { 1404, u"UI.Game.PlayerInfo.Breaks3059" },
    { 1406, u"UI.Game.PlayerInfo.Breaks6099" },
    { 1408, u"UI.Game.PlayerInfo.Centuries" },
    { 1410, u"UI.Game.PlayerInfo.n147s" },
    { 1500, u"UI.Game.PlayerInfo.Kicks" },
    { 1502, u"UI.Game.PlayerInfo.Warnings" },
    { 1504, u"UI.Game.PlayerInfo.GamesCancelled" },
};

// The positions in a statistics block.
enum Statistic : size_t {
    // Each enumerator is an index into a StatisticsBlock, from kWon at 0 to kMaximums at 12, so a
    // change of order here would put figures under the wrong captions.
    kWon, kRunnerUp, kSemiFinals, kQuarterFinals, kStreak, kPlayed, kWins, kLosses,
    kHighestBreak, kBreaks3059, kBreaks6099, kCenturies, kMaximums,
};

// How a level value is written.
enum class Shown { Number, NonZero, Unsigned };

// The level values: the window that shows each and its place in the block.
struct LevelValue {
    int32_t id;
    Statistic statistic;
    Shown shown;
};
// Value windows that do not depend on the level, such as 1201 or 1503, are absent here;
// SetPlayerInfo writes those itself.
const LevelValue kLevelValues[] = {
    { 1101, kWon,          Shown::Number },
    { 1103, kRunnerUp,     Shown::Number },
    { 1105, kSemiFinals,   Shown::Number },
    { 1107, kQuarterFinals,Shown::Number },
    { 1301, kPlayed,       Shown::Number },
    { 1303, kWins,         Shown::Number },
    { 1305, kLosses,       Shown::Number },
    { 1401, kStreak,       Shown::NonZero },
    { 1403, kHighestBreak, Shown::Number },
    { 1405, kBreaks3059,   Shown::Number },
    { 1407, kBreaks6099,   Shown::Number },
    { 1409, kCenturies,    Shown::Number },
    { 1411, kMaximums,     Shown::Unsigned },
};

std::u16string NotAvailable() { return Lookup(u"UI.Game.Text.NA"); }

std::u16string TextOrNa(const std::u16string& text) { return text.empty() ? NotAvailable() : text; }

// Only a negative count means unknown: 0 is written as "0", -1 as the not-available text.
std::u16string CountOrNa(int32_t value) { return value < 0 ? NotAvailable() : x::IntToStr(value); }

// A zero year and a date that ShortDate fails to format both end in the not-available text.
std::u16string DateOrNa(const snMsg::SystemTime& date)
{
    if (date.year == 0)
        return NotAvailable();
    std::u16string text;
    if (!pf::GetDateFormat().ShortDate({date.year, date.month, date.day}, text))
        return NotAvailable();
    return text;
}

// A 0 is written as "0" under Number but as not available under NonZero, and a negative value
// keeps its sign under both. Unsigned rereads the same 32 bits, so -1 would come out as
// 4294967295.
std::u16string LevelText(int32_t value, Shown shown)
{
    switch (shown) {
    case Shown::NonZero: return value != 0 ? x::IntToStr(value) : NotAvailable();
    case Shown::Unsigned: return x::UIntToString(uint32_t(value));
    case Shown::Number: break;
    }
    return x::IntToStr(value);
}

} // namespace

void Game::BuildPlayerInfo()
{
    playerInfo_ = LoadDialog(u"ui\\PlayerInfo.xml", u"Failed to load player info dialog.");
    playerWarnings_ = LoadDialog(u"ui\\PlayerInfoWarnings.xml", u"Failed to load player warnings dialog.");
    // Nothing below can be set up without the main page. A missing warnings dialog does not stop
    // the build; ShowPlayerWarnings tests for it when the button is pressed.
    if (!playerInfo_)
        return;
    ui::GfxDialog& page = *playerInfo_;
    SetCaption(page.buttonOk.GetPtr(), Lookup(u"UI.MessageBox.Ok"));
    page.ShowButtons(1);
    page.SetSize(page.size.GetValue());
    for (const InfoCaption& caption : kInfoCaptions)
        SetLabel(&page, caption.id, Lookup(caption.key));
    if (auto* level = ui::FindChildAs<ui::GfxComboBox>(&page, kLevelComboId)) {
        // UpdatePlayerInfoPage relies on this order: item 0 is amateur, item 1 professional.
        level->AddItem(Lookup(u"UI.Game.Difficulty.Amateur"));
        level->AddItem(Lookup(u"UI.Game.Difficulty.Professional"));
        level->SetSelectedItem(0);
    }
    SetLabel(&page, kStatTitleId, Lookup(u"UI.Game.PlayerInfo.StatTitle"));
    if (auto* warnings = ui::FindChildAs<ui::GfxButton>(&page, kWarningsButtonId)) {
        warnings->SetText(Lookup(u"UI.Game.PlayerInfo.BtnWarnings"));
        warnings->onClick.Connect(this, &Game::ShowPlayerWarnings);
    }
}

void Game::ShowPlayerInfo(const std::u16string& name)
{
    StateObject* state = GetCurrentState();
    if (!playerInfo_ || !state || !state->GetMenu())
        return;
    SendFullInfoRequest(name);
    // The page opens without waiting for the answer, so the values of the player shown before are
    // overwritten first.
    for (const InfoCaption& caption : kInfoCaptions)
        SetLabel(playerInfo_.GetPtr(), caption.id + 1, NotAvailable());
    // The title is also data: SetPlayerInfo reads it back as the name to look up with FindPlayer.
    playerInfo_->SetText(name, false);
    ShowDialog(playerInfo_.GetPtr(), true);
}

// Replaces the kept record with a new one copied field by field. A field added to FullInfoMessage
// has to be added here as well, or the page will find only its default.
void Game::KeepFullInfo(const snMsg::FullInfoMessage& info)
{
    // When the kept record itself is handed in there is nothing to copy, and replacing it could
    // release the object the caller still refers to.
    if (&info == fullInfo_.GetPtr())
        return;
    x::H<snMsg::FullInfoMessage> copy(new snMsg::FullInfoMessage);
    copy->amateur = info.amateur;
    copy->professional = info.professional;
    copy->memberSince = info.memberSince;
    copy->birthday = info.birthday;
    copy->name = info.name;
    copy->country = info.country;
    copy->comment = info.comment;
    copy->sex = info.sex;
    copy->kicks = info.kicks;
    copy->warningTexts = info.warningTexts;
    copy->warnings = info.warnings;
    copy->gamesCancelled = info.gamesCancelled;
    fullInfo_ = copy;
}

// The record is kept even when there is no page to fill. Windows 1201 and 1203 take their values
// from the controller's player record, so they fall back to not available when the player is not
// found; the other values come from the message or the arguments.
void Game::SetPlayerInfo(const snMsg::FullInfoMessage& info, const std::vector<std::u16string>& warnings,
                         int32_t warningsCount, int32_t kicks, int32_t gamesCancelled)
{
    // The page asks about the player whose name it shows; that player may have left since.
    const PlayerInfo* player = nullptr;
    if (playerInfo_ && playerInfo_->label && !playerInfo_->label->text.str.empty())
        player = FindPlayer(playerInfo_->label->text.str);
    // Read before the copy is replaced: the caller may hand in the kept record itself.
    const std::vector<std::u16string> lines = warnings;
    // After this call `warnings` may refer to a record that has been released, so the code below
    // reads only `lines` and `kept`.
    KeepFullInfo(info);
    ui::GfxDialog* page = playerInfo_.GetPtr();
    if (!page)
        return;
    const snMsg::FullInfoMessage& kept = *fullInfo_;
    SetLabel(page, 1001, TextOrNa(kept.name));
    SetLabel(page, 1003, DateOrNa(kept.birthday));
    SetLabel(page, 1005, DateOrNa(kept.memberSince));
    // Below 0 is not available, 0 is female and anything above is male.
    SetLabel(page, 1007,
             kept.sex < 0 ? NotAvailable() : Lookup(kept.sex == 0 ? u"UI.Game.Text.SexFemale" : u"UI.Game.Text.SexMale"));
    SetLabel(page, 1009, TextOrNa(kept.country));
    SetLabel(page, 1011, TextOrNa(kept.comment));
    SetLabel(page, 1201, player ? CountOrNa(player->thirdInteger) : NotAvailable());
    SetLabel(page, 1203, player ? CountOrNa(player->rating) : NotAvailable());
    SetLabel(page, 1501, CountOrNa(kicks));
    SetLabel(page, 1503, CountOrNa(warningsCount));
    SetLabel(page, 1505, CountOrNa(gamesCancelled));
    auto* button = ui::FindChildAs<ui::GfxButton>(page, kWarningsButtonId);
    // The button follows the texts and not the count: a warningsCount of 3 with no texts still
    // leaves it disabled.
    if (!lines.empty()) {
        if (auto* text = ui::FindChildAs<ui::GfxMultilineText>(playerWarnings_.GetPtr(), kWarningsTextId)) {
            text->Clear();
            text->SetWrapText(true);
            for (size_t i = 0; i < lines.size(); ++i)
                text->AddText(x::UIntToString(uint32_t(i)) + u". " + lines[i], false);
        }
        if (button)
            button->SetEnabled(true);
    } else if (button) {
        button->SetEnabled(false);
    }
    // Comes after KeepFullInfo, since it reads the level values from fullInfo_.
    UpdatePlayerInfoPage();
}

void Game::UpdatePlayerInfoPage()
{
    ui::GfxDialog* page = playerInfo_.GetPtr();
    if (!page || !fullInfo_)
        return;
    auto* level = ui::FindChildAs<ui::GfxComboBox>(page, kLevelComboId);
    // A missing combo box or any selection other than 1 means amateur. The reference points into
    // fullInfo_, so that record must not be replaced while the loop runs.
    const snMsg::StatisticsBlock& block =
        level && level->GetSelectedItem() == 1 ? fullInfo_->professional : fullInfo_->amateur;
    for (const LevelValue& value : kLevelValues)
        SetLabel(page, value.id, LevelText(block[value.statistic], value.shown));
}

// Caption and title are looked up at each opening, while the warning lines are those SetPlayerInfo
// last put in.
void Game::ShowPlayerWarnings(ui::Button*)
{
    if (!playerWarnings_ || !playerInfo_)
        return;
    SetCaption(playerWarnings_->buttonOk.GetPtr(), Lookup(u"UI.MessageBox.Close"));
    playerWarnings_->ShowButtons(1);
    playerWarnings_->SetText(Lookup(u"UI.Game.PlayerInfo.TitleWarnings"), false);
    playerWarnings_->ShowModal(playerInfo_.GetPtr(), true);
}

} // namespace g
