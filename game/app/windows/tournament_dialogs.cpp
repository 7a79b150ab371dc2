/*
 * Builds, fills and runs the tournament dialogs: the schedule, the ladder and the login for team
 * tournaments. The Build methods load a layout once and connect its buttons; the Show methods open
 * the dialog, and for the schedule and ladder also request data. Schedule data passes through
 * SetTournaments into display rows, SortTournaments orders them and FillTournamentSchedule
 * rebuilds the list, so these run in that order. The sort column and direction are process-wide.
 * The team login switches between creating and joining a team, and its action button sends
 * whichever is chosen.
 */
#include "game/app/controller/game.h"

#include "base/xFormat.h"
#include "base/xSecrets.h"
#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "game/app/windows/dialog_parts.h"
#include "game/app/windows/wnd_tourn_node.h"
#include "game/protocol/msg_tournament.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxList.h"
#include "ui/uiLayout.h"

#include <algorithm>

namespace g {

namespace {

constexpr char16_t kRowTemplateLayout[] = u"ui\\TournamentsNode.xml";
constexpr char16_t kLadderHeaderLayout[] = u"ui\\TournamentHeader.xml";
constexpr char16_t kLadderCellLayout[] = u"ui\\WndTournNode.xml";

constexpr int32_t kRefreshId = 999;
constexpr int32_t kColumnCount = 6;
constexpr int32_t kHeaderIdStep = 11;   // the header of column k is 11 * (k + 1)
// This order is shared by the header ids, the header text keys and the cells that
// FillTournamentSchedule adds, so a new column has to be placed alike in all of them.
enum Column : int32_t { kName, kDate, kTime, kPlayers, kLevel, kType };

// Every row and cell is a window: lists from the server are cut where a screen could
// never show them (game_records.h).
constexpr size_t kMaxScheduleRows = kMaxTournaments;
constexpr float kLadderColumnWidth = 100;

enum TeamLoginId : int32_t {
    kTeamLabel = 2000, kPasswordLabel = 2001, kTeams = 2002, kPassword = 2003, kCreateChoice = 2004,
    kJoinChoice = 2005, kRetypeLabel = 2006, kRetype = 2007, kNewTeam = 2008, kAction = 2009,
};

// Process-wide, as the schedule's header buttons leave it.
int32_t sortColumn = 0;
bool sortAscending = true;

std::u16string LevelName(int32_t difficulty)
{
    return difficulty == 1 ? u"Amt" : difficulty == 2 ? u"Pro" : u"N/A";
}

std::u16string TypeName(int32_t playersCount)
{
    return playersCount == 1 ? u"1x1" : playersCount == 2 ? u"2x2" : u"N/A";
}

// Negative when a sorts before b ascending; texts by plain code units.
int32_t CompareRows(const Game::TournamentRow& a, const Game::TournamentRow& b, int32_t column)
{
    // Uses only the less-than operator, so one helper serves both the numbers and the texts.
    const auto order = [](auto l, auto r) { return l < r ? -1 : r < l ? 1 : 0; };
    switch (column) {
    case kName: return order(a.name, b.name);
    // Compares from the largest unit down and stops at the first difference. 30 April and 2 May of
    // one year differ in the month, so April comes first and the days are not looked at.
    case kDate:
        if (a.start.year != b.start.year)
            return order(a.start.year, b.start.year);
        if (a.start.month != b.start.month)
            return order(a.start.month, b.start.month);
        return order(a.start.day, b.start.day);
    // Looks at the time of day alone: 09:00 on a later date sorts before 10:00 on an earlier one.
    case kTime:
        if (a.start.hour != b.start.hour)
            return order(a.start.hour, b.start.hour);
        return order(a.start.minute, b.start.minute);
    case kPlayers: return order(a.players, b.players);
    case kLevel: return order(a.level, b.level);
    case kType: return order(a.type, b.type);
    default: return 0;
    }
}

// Year 0 stands for a start that is not set. The casts give the format's %d the int-sized
// arguments it expects.
std::u16string DateCell(const snMsg::SystemTime& t)
{
    return t.year == 0 ? u"N/A" : x::FormatString(u"%02d/%02d/%04d", int32_t(t.day), int32_t(t.month), int32_t(t.year));
}

// Tests the year and not the hour, because 00:00 is a valid time. A start that is not set thus
// reads N/A in both columns.
std::u16string TimeCell(const snMsg::SystemTime& t)
{
    return t.year == 0 ? u"N/A" : x::FormatString(u"%02d:%02d", int32_t(t.hour), int32_t(t.minute));
}

ui::GfxEdit* Edit(ui::Window* dialog, int32_t id) { return ui::FindChildAs<ui::GfxEdit>(dialog, id); }

// A missing edit field gives the same empty text as one left blank.
std::u16string EditText(ui::Window* dialog, int32_t id)
{
    ui::GfxEdit* edit = Edit(dialog, id);
    return edit ? edit->GetText() : std::u16string();
}

void Empty(ui::Window* dialog, int32_t id)
{
    if (ui::GfxEdit* edit = Edit(dialog, id))
        edit->SetString(u"");
}

// Looks the child up as a plain window, so it works for labels, edits and combo boxes alike.
void Show(ui::Window* dialog, int32_t id, bool visible)
{
    if (ui::Window* window = dialog->FindChild(id))
        window->SetVisible(visible);
}

void Press(ui::Window* dialog, int32_t id, bool pressed)
{
    if (auto* button = ui::FindChildAs<ui::Button>(dialog, id))
        button->pressed = pressed;
}

bool IsPressed(ui::Window* dialog, int32_t id)
{
    auto* button = ui::FindChildAs<ui::Button>(dialog, id);
    return button && button->pressed;
}

// The list has to be the first child of the dialog's layout; with another kind of window there the
// result is null and the Fill methods do nothing.
ui::GfxList* FirstChildList(ui::GfxDialog* dialog)
{
    return dialog ? x::DynamicCast<ui::GfxList>(dialog->GetChild(0)) : nullptr;
}

} // namespace

int32_t Game::GetTournamentSortColumn() { return sortColumn; }

bool Game::IsTournamentSortAscending() { return sortAscending; }

void Game::BuildTournamentLadder()
{
    trnLadder_ = LoadDialog(u"ui\\TournamentLadder.xml", u"Failed to load tournament ladder dialog.");
    if (!trnLadder_)
        return;
    SetCaption(trnLadder_->buttonOk.GetPtr(), Lookup(u"UI.MessageBox.Close"));
    trnLadder_->SetText(Lookup(u"UI.Game.Text.TournamentsLadder"), false);
    trnLadder_->ShowButtons(1);
}

// Every part of the layout is optional: a missing button is skipped, and without the list the
// method ends before the headers are set up.
void Game::BuildTournamentSchedule()
{
    trnSchedule_ = LoadDialog(u"ui\\TournamentsShedule.xml", u"Failed to load tournament schedule dialog.");
    if (!trnSchedule_)
        return;
    ui::GfxDialog& schedule = *trnSchedule_;
    SetCaption(schedule.buttonOk.GetPtr(), Lookup(u"UI.MessageBox.Ok"));
    if (auto* refresh = ui::FindChildAs<ui::GfxButton>(&schedule, kRefreshId)) {
        refresh->SetText(Lookup(u"UI.Menu.Club.Tournaments.BtnRefresh"));
        refresh->onClick.Connect(this, &Game::OnRefreshTournaments);
    }
    schedule.SetText(Lookup(u"UI.Menu.Club.Tournaments.TextTitle"), false);
    schedule.ShowButtons(1);
    // The template is loaded once here and cloned for each cell later. Without it
    // FillTournamentSchedule falls back to plain labels, so the failure is only logged.
    trnRowTemplate_ = x::DynamicCast<ui::GfxLabel>(ui::LoadLayout(kRowTemplateLayout).GetPtr());
    if (!trnRowTemplate_)
        zo::ProgramLog(u"^1" + std::u16string(kRowTemplateLayout) + u": no label to copy the cells from\n", false);
    ui::GfxList* list = FirstChildList(&schedule);
    if (!list)
        return;
    list->EnableHeaders(true);
    for (int32_t k = 0; k < kColumnCount; ++k)
        if (auto* header = ui::FindChildAs<ui::GfxButton>(&schedule, kHeaderIdStep * (k + 1))) {
            header->SetText(Lookup(u"UI.Menu.Club.Tournaments.Header" + x::IntToStr(k)));
            header->onClick.Connect(this, &Game::OnTournamentHeader);
        }
    // The pressed header, id 22, agrees with the sort state set below: by date, ascending. No rows
    // are sorted at this point.
    Press(&schedule, kHeaderIdStep * (kDate + 1), true);
    sortColumn = kDate;
    sortAscending = true;
}

// Each click reverses the order, whichever column was sorted before.
void Game::OnTournamentHeader(ui::Button* header)
{
    // An id that is not a multiple of 11 belongs to no column header.
    if (!header || header->id % kHeaderIdStep != 0)
        return;
    // Id 33 gives 33 / 11 - 1 = 2, the time column.
    const int32_t column = header->id / kHeaderIdStep - 1;
    SortTournaments(column, !sortAscending);
    FillTournamentSchedule();
}

// Takes over the server's list, cut to kMaxScheduleRows, and makes one display row from each
// entry. It neither sorts nor redraws: the new rows stand in the server's order until
// SortTournaments and FillTournamentSchedule are called.
void Game::SetTournaments(const std::vector<TournamentInfo>& tournaments)
{
    // Sorting later moves only tournamentRows_, so an index into the rows is not an index into
    // tournaments_.
    tournaments_.assign(tournaments.begin(),
                        tournaments.begin() + std::ptrdiff_t(std::min(tournaments.size(), kMaxScheduleRows)));
    tournamentRows_.clear();
    if (tournaments.size() > kMaxScheduleRows)
        zo::ProgramLog(u"^1tournament schedule: " + x::UIntToString(uint32_t(tournaments.size())) +
                           u" tournaments, the first " + x::UIntToString(uint32_t(kMaxScheduleRows)) + u" are shown\n",
                       false);
    const size_t n = std::min(tournaments.size(), kMaxScheduleRows);
    tournamentRows_.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const TournamentInfo& t = tournaments[i];
        TournamentRow row;
        row.name = t.name;
        // The start stays a broken-down time and becomes text only in the cells, so that date and
        // time sort by value and not by their day-first spelling.
        row.start = snMsg::AutomationDateToTime(t.start);
        row.players = x::UIntToString(uint32_t(t.firstCount)) + u"/" + x::UIntToString(uint32_t(t.secondCount));
        row.level = LevelName(t.difficulty);
        row.type = TypeName(t.playersCount);
        tournamentRows_.push_back(std::move(row));
    }
}

// Also records the choice that the two getters report and that the next header click reverses. A
// column outside kName to kType leaves the rows as they are.
void Game::SortTournaments(int32_t column, bool ascending)
{
    sortColumn = column;
    sortAscending = ascending;
    if (column < kName || column > kType)
        return;
    // A stable merge sort: rows equal in the key keep the server's order.
    std::stable_sort(tournamentRows_.begin(), tournamentRows_.end(),
                     [column, ascending](const TournamentRow& a, const TournamentRow& b) {
                         const int32_t c = CompareRows(a, b, column);
                         // Descending asks for c > 0 and not for the negation of the ascending
                         // test: equal rows must compare false both ways, as std::stable_sort
                         // requires of its comparison.
                         return ascending ? c < 0 : c > 0;
                     });
}

// Rebuilds the whole list from tournamentRows_ in their present order; call it after each change
// to the rows or their sorting.
void Game::FillTournamentSchedule()
{
    ui::GfxList* list = FirstChildList(trnSchedule_.GetPtr());
    if (!list)
        return;
    list->Clear();
    for (const TournamentRow& row : tournamentRows_) {
        x::H<ui::GfxList::Node> node(new ui::GfxList::Node);
        // The texts follow the order of Column, one cell for each header.
        for (const std::u16string& text :
             {row.name, DateCell(row.start), TimeCell(row.start), row.players, row.level, row.type}) {
            // Each cell needs a window of its own, hence a clone every time.
            x::H<ui::Window> cell(trnRowTemplate_ ? trnRowTemplate_->Clone() : new ui::GfxLabel);
            cell->parentRelative = true;
            if (auto* label = x::DynamicCast<ui::GfxLabel>(cell.GetPtr()))
                label->SetText(text);
            node->AddChild(cell.GetPtr());
        }
        list->AddNode(node.GetPtr(), false);
    }
    // The list is brought up to date once, after the last row, instead of after each one.
    list->UpdateRect();
    list->UpdateList();
}

// The request goes out only if the dialog was shown.
void Game::ShowTournamentSchedule()
{
    if (ShowDialog(trnSchedule_.GetPtr(), true))
        SendRefreshTournaments();
}

void Game::ShowTournamentLadder()
{
    if (ShowDialog(trnLadder_.GetPtr(), true))
        SendTrnLadderRequest();
}

// The first round gives the number of rows, and its texts are not drawn; each row's cells come
// from rounds[1] onward. With four rounds a row gets three cells and the headers read Round 1 to
// Round 3, the fourth being blank. A groupSize above 0 puts an empty row between groups.
void Game::FillTournamentLadder(int32_t groupSize, const std::vector<std::vector<std::u16string>>& rounds)
{
    ui::GfxList* list = FirstChildList(trnLadder_.GetPtr());
    if (!list)
        return;
    const x::H<ui::Window> cellTemplate = ui::LoadLayout(kLadderCellLayout);
    // Only the first round's length is checked, since it alone sets the row count; excess entries
    // in later rounds are not reached.
    if (rounds.size() > kMaxLadderRounds || (!rounds.empty() && rounds[0].size() > kMaxLadderEntries))
        zo::ProgramLog(u"^1tournament ladder: more than " + x::UIntToString(uint32_t(kMaxLadderRounds)) +
                           u" rounds or " + x::UIntToString(uint32_t(kMaxLadderEntries)) +
                           u" entrants, the rest is not shown\n",
                       false);
    const int32_t n = int32_t(std::min(rounds.size(), kMaxLadderRounds));
    list->Clear();
    list->SetColumnCount(n);
    list->EnableHeaders(true);
    for (int32_t i = 0; i < n; ++i) {
        list->SetColumnX(i, kLadderColumnWidth * float(i));
        // Without its layout the list's own plain header stays.
        if (const x::H<ui::Window> header = ui::LoadLayout(kLadderHeaderLayout))
            list->SetHeaderCell(i, header.GetPtr());
        list->SetHeaderText(i, i < n - 1 ? u"Round " + x::IntToStr(i + 1) : u"");
    }
    // Without rounds there is no rounds[0] to read, so the emptied list is refreshed and the work
    // ends here.
    if (n == 0) {
        list->UpdateRect();
        list->UpdateList();
        return;
    }
    const auto emptyRow = [n] {
        x::H<ui::GfxList::Node> row(new ui::GfxList::Node);
        // As many children as a row of entries has, so that both kinds of row have the same shape.
        for (int32_t j = 1; j < n; ++j)
            row->AddChild(x::H<ui::Window>(new ui::Window).GetPtr());
        return row;
    };
    const size_t entries = std::min(rounds[0].size(), kMaxLadderEntries);
    for (size_t c = 0; c < entries; ++c) {
        // With a groupSize of 2 the gaps come before entries 2, 4 and 6. Testing for c > 0 keeps a
        // gap off the top, and testing groupSize first avoids a division by zero.
        if (groupSize > 0 && c > 0 && c % size_t(groupSize) == 0)
            list->AddNode(emptyRow().GetPtr(), false);
        x::H<ui::GfxList::Node> row(new ui::GfxList::Node);
        for (int32_t j = 1; j < n; ++j) {
            const std::vector<std::u16string>& round = rounds[size_t(j)];
            x::H<ui::Window> cell;
            // A later round may be shorter than the first. Where it has no entry c, or the cell
            // layout did not load, a plain window takes the place, so the cells of the following
            // rounds do not move to the left.
            if (c < round.size() && cellTemplate)
                cell = cellTemplate->Clone();
            if (auto* entry = x::DynamicCast<WndTournNode>(cell.GetPtr()))
                entry->SetEntry(round[c], -1);
            else
                cell = new ui::Window;
            cell->parentRelative = true;
            row->AddChild(cell.GetPtr());
        }
        list->AddNode(row.GetPtr(), false);
    }
    list->UpdateRect();
    list->UpdateList();
}

// Sets up the captions, handlers and starting choice once; ShowTeamLogin brings the dialog back to
// that choice at each opening.
void Game::BuildTeamLogin()
{
    trnTeamLogin_ = LoadDialog(u"ui\\Trn2x2Dlg.xml", u"Failed to load tournament login dialog.");
    if (!trnTeamLogin_)
        return;
    ui::GfxDialog& login = *trnTeamLogin_;
    login.id = kTeamLoginId;
    if (auto* action = ui::FindChildAs<ui::GfxButton>(&login, kAction))
        action->onClick.Connect(this, &Game::OnTeamLoginAction);
    SetCaption(login.buttonCancel.GetPtr(), Lookup(u"UI.MessageBox.Cancel"));
    login.SetText(Lookup(u"UI.Menu.Tourney2x2.TextTitle"), false);
    login.ShowButtons(3);
    login.LayoutButtons();
    // The action button takes the OK button's place.
    if (login.buttonOk)
        login.buttonOk->SetVisible(false);
    SetLabel(&login, kTeamLabel, Lookup(u"UI.Menu.Tourney2x2.TextTeam"));
    SetLabel(&login, kPasswordLabel, Lookup(u"UI.Menu.Tourney2x2.TextPassword"));
    SetLabel(&login, kRetypeLabel, Lookup(u"UI.Menu.Tourney2x2.TextRetypePassword"));
    if (auto* create = ui::FindChildAs<ui::GfxButton>(&login, kCreateChoice)) {
        create->SetText(Lookup(u"UI.Menu.Tourney2x2.RadioCreateTeam"));
        create->onClick.Connect(this, &Game::OnCreateTeamChoice);
        // This flag is what OnTeamLoginAction reads to tell creating from joining, so it has to
        // agree with the mode set at the end.
        create->pressed = true;
    }
    if (auto* join = ui::FindChildAs<ui::GfxButton>(&login, kJoinChoice)) {
        join->SetText(Lookup(u"UI.Menu.Tourney2x2.RadioJoinTeam"));
        join->onClick.Connect(this, &Game::OnJoinTeamChoice);
        join->pressed = false;
    }
    SetTeamLoginMode(true);
}

// Swaps the combo box of existing teams for the edit of a new name, and shows the retype field
// only when creating. It leaves the two choice buttons alone; callers that need them changed press
// them separately.
void Game::SetTeamLoginMode(bool create)
{
    ui::GfxDialog* login = trnTeamLogin_.GetPtr();
    if (!login)
        return;
    Show(login, kTeams, !create);
    Show(login, kNewTeam, create);
    Show(login, kRetypeLabel, create);
    Show(login, kRetype, create);
    if (auto* action = ui::FindChildAs<ui::GfxButton>(login, kAction))
        action->SetText(Lookup(create ? u"UI.Menu.Tourney2x2.BtnCreate" : u"UI.Menu.Tourney2x2.BtnJoin"));
}

// Needs the dialog and a current state with a menu; otherwise nothing is changed or shown.
void Game::ShowTeamLogin(const std::vector<std::u16string>& teams)
{
    ui::GfxDialog* login = trnTeamLogin_.GetPtr();
    StateObject* state = GetCurrentState();
    if (!login || !state || !state->GetMenu())
        return;
    // The mode and both buttons are set together, because the mode does not move the buttons and a
    // choice from the last showing may remain.
    SetTeamLoginMode(true);
    Press(login, kCreateChoice, true);
    Press(login, kJoinChoice, false);
    if (auto* box = ui::FindChildAs<ui::GfxComboBox>(login, kTeams)) {
        // Clears the teams of the previous showing, which would otherwise stay in the box beside
        // the new ones.
        box->Clear();
        for (const std::u16string& team : teams)
            box->AddItem(team);
    }
    Empty(login, kPassword);
    Empty(login, kRetype);
    ShowDialog(login, true);
    // No password stays behind in the dialog once it is gone, however it went.
    login->onClose.Connect(this, &Game::OnTeamLoginClose);
}

void Game::OnTeamLoginClose(ui::GfxDialog* dialog)
{
    Empty(dialog, kPassword);
    Empty(dialog, kRetype);
}

// The pressed choice button decides the message: creating takes the typed name and passes 1,
// joining takes the selected team and passes 0.
void Game::OnTeamLoginAction(ui::Button*)
{
    ui::GfxDialog* login = trnTeamLogin_.GetPtr();
    if (!login)
        return;
    const std::u16string password = EditText(login, kPassword);
    // Registered before the comparison and the sending, so it is already known as a secret
    // whichever way the method ends. An empty text is not registered.
    if (!password.empty())
        x::AddSecret(password);
    if (IsPressed(login, kCreateChoice)) {
        // The retyped text counts only when creating. On a mismatch a message box appears and
        // nothing is sent.
        if (password != EditText(login, kRetype)) {
            ShowMessageBox(Lookup(u"UI.Menu.Tourney2x2.MsgPassDidntMatch"), kBoxOk, kAskNothing);
            return;
        }
        SendTrnLogin(EditText(login, kNewTeam), password, 1, 0);
        return;
    }
    auto* box = ui::FindChildAs<ui::GfxComboBox>(login, kTeams);
    // If the layout has no combo box, the team name goes out empty.
    SendTrnLogin(box ? box->GetSelectedText() : std::u16string(), password, 0, 0);
}

} // namespace g
