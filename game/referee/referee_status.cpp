// The HUD windows the referee keeps up to date: the status line, the "Next: " line with
// the icons of the ball on, the score panel or the join panel, the chalk bar and the shot
// clock. The windows are the HUD layout's; the referee only sets texts, colours and
// visibility.
#include "game/referee/snooker_game_referee.h"

#include "base/xFormat.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_table.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxProgress.h"

namespace g {

namespace {

using Colour = x::Color4_<float>;

const Colour kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Colour kGrey{0.4f, 0.4f, 0.4f, 1.0f};

// What the status line says in each state, and when it shows; hidden in the others.
enum class StatusShown { Seated, Always, SeatedAfterGameEnd };
struct StatusRow {
    int32_t state;
    const char16_t* text;
    StatusShown shown;
};
// UpdateStatus scans the whole table and keeps the last match, so a state should have one row. A
// state without a row, such as ERefereeState_ShotRunning, leaves the label's text alone and hides
// it.
const StatusRow kStatusRows[] = {
    {ERefereeState_NotCreated,   u"Not created",          StatusShown::Seated},
    {ERefereeState_WaitStart,    u"Press Start button",   StatusShown::Seated},
    {ERefereeState_WaitOpponent, u"Waiting for Opponent", StatusShown::Seated},
    {ERefereeState_SelectBall,   u"Select ball",          StatusShown::Always},
    {ERefereeState_SelectTarget, u"Select target",        StatusShown::Always},
    {ERefereeState_NominateBall, u"Nominate ball",        StatusShown::Always},
    {ERefereeState_TakeAim,      u"Take aim",             StatusShown::Always},
    {ERefereeState_Watch,        u"Press Start button",   StatusShown::SeatedAfterGameEnd},
    {ERefereeState_FrameOver,    u"Frame over",           StatusShown::Always},
};

// The "Next: " line's colour and the icons 41 (red) to 47 (black) by the ball on; -1 is
// any colour.
struct BallOnRow {
    int32_t value;
    Colour colour;
    uint32_t icons;
};
// Bit k of the mask stands for the icon with id kHudFirstIcon + k. Value 4 has 0x08, which is bit
// 3, so just the fourth icon shows; 0x7E sets bits 1 to 6, every icon but the red one.
const BallOnRow kBallOnRows[] = {
    {-1, {1.0f, 1.0f, 1.0f, 1.0f}, 0x7E},
    {1,  {1.0f, 0.3f, 0.3f, 1.0f}, 0x01},
    {2,  {1.0f, 1.0f, 0.3f, 1.0f}, 0x02},
    {3,  {0.3f, 1.0f, 0.3f, 1.0f}, 0x04},
    {4,  {0.6f, 0.3f, 0.0f, 1.0f}, 0x08},
    {5,  {0.3f, 0.3f, 1.0f, 1.0f}, 0x10},
    {6,  {1.0f, 0.6f, 0.6f, 1.0f}, 0x20},
    {7,  {0.2f, 0.2f, 0.2f, 1.0f}, 0x40},
};
// Must cover the highest bit used in the masks above: 0x40 is bit 6, so bits 0 to 6 are tested.
constexpr int32_t kIconCount = 7;

// A null parent gives null, so lookups can be nested without a check between them; callers test
// just the final result.
template <class T = ui::Window>
T* FindHudWindow(ui::Window* parent, int32_t id)
{
    return parent ? x::DynamicCast<T>(parent->FindChild(id)) : nullptr;
}

void ShowHudWindow(ui::Window* window, bool shown)
{
    if (window)
        window->SetVisible(shown);
}

// Without a colour the label keeps the one it has; a missing label is skipped.
void WriteHudLabel(ui::Window* parent, int32_t id, const std::u16string& text, const Colour* colour = nullptr)
{
    if (auto* label = FindHudWindow<ui::GfxLabel>(parent, id)) {
        label->SetText(text);
        if (colour)
            label->SetTextColor(*colour);
    }
}

} // namespace

// Reads State and the shot's ball values afresh, so callers set those first and call this
// afterwards, as the turn methods do at each change of phase.
void SnookerGameReferee::UpdateStatus()
{
    ui::Window* hud = GetHudWindow();
    if (!hud)
        return;
    if (auto* status = FindHudWindow<ui::GfxLabel>(hud, kHudStatus)) {
        const StatusRow* row = nullptr;
        for (const StatusRow& r : kStatusRows)
            if (r.state == State)
                row = &r;
        bool shown = false;
        if (row) {
            status->SetText(row->text);
            switch (row->shown) {
            case StatusShown::Seated: shown = !Watcher; break;
            case StatusShown::Always: shown = true; break;
            // In the Watch state the prompt needs both a seated player and GameEnd; a watcher does
            // not get it.
            case StatusShown::SeatedAfterGameEnd: shown = !Watcher && GameEnd; break;
            }
        }
        status->SetVisible(shown);
    }
    // While a ball is nominated every colour's icon is offered for the click.
    const int32_t on = State == ERefereeState_NominateBall ? -1
                       : shot.BookedBallType != -1     ? shot.BookedBallType
                                                       : shot.BallOnType;
    // A booked ball goes before the ball on: booked 5 with ball on -1 finds the row of 5, mask
    // 0x10, and one icon. A value with no row leaves the line's colour unchanged and hides all the
    // icons.
    const BallOnRow* row = nullptr;
    for (const BallOnRow& r : kBallOnRows)
        if (r.value == on)
            row = &r;
    WriteHudLabel(hud, kHudNext, u"Next: ", row ? &row->colour : nullptr);
    // Every icon is set on each call, shown or hidden, so none stays from the previous ball on.
    for (int32_t k = 0; k < kIconCount; ++k)
        ShowHudWindow(hud->FindChild(kHudFirstIcon + k), row && (row->icons >> k & 1) != 0);
}

void SnookerGameReferee::UpdateScorePanel()
{
    ui::Window* hud = GetHudWindow();
    if (hud && JoinPanelShow) {
        ui::Window* join = hud->FindChild(kHudJoinPanel);
        for (int32_t seat = 0; seat < kSeats; ++seat) {
            // Seats 2 and 3 count in a four-player game only. An empty name marks a free seat,
            // which shows its join button in place of the name; a seat outside the game shows
            // neither.
            const bool inGame = seat < 2 || NumPlayers == 4;
            const bool seated = !players[seat].Name.empty();
            // The seat number is itself the label's id inside the join panel.
            auto* label = FindHudWindow<ui::GfxLabel>(join, seat);
            if (label && inGame && seated)
                label->SetText(players[seat].Name);
            ShowHudWindow(label, inGame && seated);
            ShowHudWindow(FindHudWindow(join, kPanelFirstJoinButton + seat), inGame && !seated);
        }
    } else if (hud) {
        ui::Window* panel = hud->FindChild(kHudScorePanel);
        // Points at the file's constants, so the result outlives the call. If shot.Player is no
        // seat, all names turn grey.
        auto colour = [&](int32_t seat) { return seat == shot.Player ? &kWhite : &kGrey; };
        WriteHudLabel(panel, 0, x::FormatString(u" %s  %d", players[0].Name, players[0].Score), colour(0));
        WriteHudLabel(panel, 1, x::FormatString(u" %d  %s", players[1].Score, players[1].Name), colour(1));
        if (NumPlayers == 4) {
            WriteHudLabel(panel, 2, x::FormatString(u" %s  %d", players[2].Name, players[2].Score), colour(2));
            WriteHudLabel(panel, 3, x::FormatString(u" %d  %s", players[3].Score, players[3].Name), colour(3));
            WriteHudLabel(panel, kPanelTeams, x::FormatString(u"%d : %d", GetTeamScore(0), GetTeamScore(1)));
        }
        WriteHudLabel(panel, kPanelFrames, x::FormatString(u"%d  (%d)  %d", FramesA, FramesBestOf, FramesB));
        WriteHudLabel(panel, kPanelBreak, x::FormatString(u"Current break: %d", frame.CurrentBreak));
        WriteHudLabel(panel, kPanelPointsOnTable, x::FormatString(u"Points on table: %d", frame.PointsOnTable));
    }
    // Done for either panel, and for the cue even without a HUD. Each chalk unit is a quarter: 3
    // gives 0.75. UpdateShotRunning takes a unit off before it calls here, which is how the next
    // stroke gets the lower factor.
    const int32_t seat = shot.Player;
    const float chalk = seat >= 0 && seat < kSeats ? float(players[seat].Chalk) * 0.25f : 0.0f;
    if (auto* bar = FindHudWindow<ui::GfxProgress>(hud, kHudChalk))
        bar->SetValue(chalk);
    if (table_ && table_->cue)
        table_->cue->chalkFactor = chalk;
}

void SnookerGameReferee::ShowJoinPanel(bool show)
{
    // Set before UpdateScorePanel runs, since that method picks the panel to fill by this flag.
    JoinPanelShow = show;
    if (ui::Window* hud = GetHudWindow()) {
        ShowHudWindow(hud->FindChild(kHudScorePanel), !show);
        ShowHudWindow(hud->FindChild(kHudJoinPanel), show);
    }
    UpdateScorePanel();
}

// Rewrites the clock label alone, leaving the scores and the chalk untouched.
void SnookerGameReferee::UpdateShotClock()
{
    ui::Window* panel = FindHudWindow(GetHudWindow(), kHudScorePanel);
    WriteHudLabel(panel, kPanelClock, ShotClockText());
}

} // namespace g
