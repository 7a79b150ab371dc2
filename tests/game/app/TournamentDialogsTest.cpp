// The tournament dialogs: the schedule filled from the server's list and sorted by its
// headers, the ladder by rounds, and the two-against-two team login.
#include "ReactionsFixture.h"

#include "base/xSecrets.h"
#include "game/app/windows/wnd_tourn_node.h"
#include "game/protocol/msg_tournament.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxList.h"
#include "ui/uiLayout.h"

#include <cmath>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::ReactionsFixture;

// 15 March 2005 and the days around it, as automation dates.
constexpr double kMarch15 = 38426.0;
// Automation dates count days as a double, so an hour is 1/24 and a minute 1/1440: kMarch15 + 14 *
// kHour + 5.0 / 1440 is 14:05 on that day.
constexpr double kHour = 1.0 / 24;

// The defaults give a row that ends in "0/16|Amt|1x1", so a test names just the values it is
// about.
snMsg::TournamentItem Item(const char16_t* name, double start, uint32_t level = 1, uint32_t format = 1,
                           uint32_t first = 0, uint32_t second = 16)
{
    snMsg::TournamentItem item;
    item.name = name;
    item.start = start;
    item.level = level;
    item.format = format;
    item.firstNumber = first;
    item.secondNumber = second;
    return item;
}

// A window of another class gives a text that no expectation holds, so a wrong cell shows up as a
// readable mismatch instead of a null dereference.
std::u16string CellText(ui::Window* cell)
{
    auto* label = x::DynamicCast<ui::GfxLabel>(cell);
    return label ? label->text.str : u"<no label>";
}

// Drives the three dialogs from both ends: server messages go in through Deliver, clicks and typed
// texts through the controls, and the results are read back from the list rows, the controls and
// the messages recorded as sent. The helpers use the dialog pointers unchecked, because SetUp
// asserts them first.
class TournamentDialogsTest : public ReactionsFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since the dialogs are asked of the game it sets up.
        ReactionsFixture::SetUp();
        schedule = game->GetTournamentSchedule();
        ladder = game->GetTournamentLadder();
        login = game->GetTeamLogin();
        // A fatal failure in SetUp keeps googletest from running the test body, so a missing
        // dialog ends here and not in a helper.
        ASSERT_NE(schedule, nullptr);
        ASSERT_NE(ladder, nullptr);
        ASSERT_NE(login, nullptr);
    }
    // Relies on the list being the first child of both the schedule and the ladder; a layout that
    // puts another window before it breaks the row helpers.
    ui::GfxList* List(ui::GfxDialog* dialog) const { return x::DynamicCast<ui::GfxList>(dialog->GetChild(0)); }
    // Takes the server's way in, so cutting, sorting and filling the list are tested together.
    void Schedule(const std::vector<snMsg::TournamentItem>& items)
    {
        auto m = Make<snMsg::TournamentsDataMessage>();
        m->tournaments = items;
        Deliver(*m);
    }
    // The schedule's rows as the list shows them, each cell's text joined by "|".
    std::vector<std::u16string> Shown() const
    {
        std::vector<std::u16string> rows;
        ui::GfxList* list = List(schedule);
        for (int32_t i = 0; i < list->GetItemCount(); ++i) {
            std::u16string row;
            ui::GfxList::Node* node = list->GetItem(i);
            for (int32_t c = 0; c < node->GetChildCount(); ++c)
                row += (c ? u"|" : u"") + CellText(node->GetChild(c));
            rows.push_back(row);
        }
        return rows;
    }
    // The name is the text before the first "|", so a tournament named in these tests must not
    // hold that character.
    std::vector<std::u16string> ShownNames() const
    {
        std::vector<std::u16string> names;
        for (const std::u16string& row : Shown())
            names.push_back(row.substr(0, row.find(u'|')));
        return names;
    }
    // The header ids step by eleven from the first column: column 0 is 11, column 1 is 22 and
    // column 5 is 66.
    ui::GfxButton* Header(int32_t column) const { return ui::FindChildAs<ui::GfxButton>(schedule, 11 * (column + 1)); }
    // Fires the button's event directly, so the schedule need not be open or laid out for a mouse
    // click.
    void ClickHeader(int32_t column) { Header(column)->onClick.Fire(Header(column)); }
    // The outer vector holds the rounds and the inner ones the names in a round, from the top
    // down.
    void Ladder(uint8_t type, const std::vector<std::vector<std::u16string>>& columns)
    {
        auto m = Make<snMsg::TrnLadderMessage>();
        m->type = type;
        m->columns = columns;
        Deliver(*m);
    }
    // The ladder's rows: each cell's name, "-" for an empty window.
    std::vector<std::vector<std::u16string>> LadderRows() const
    {
        std::vector<std::vector<std::u16string>> rows;
        ui::GfxList* list = List(ladder);
        for (int32_t i = 0; i < list->GetItemCount(); ++i) {
            std::vector<std::u16string> row;
            ui::GfxList::Node* node = list->GetItem(i);
            for (int32_t c = 0; c < node->GetChildCount(); ++c) {
                // Separators and places without an entry are not WndTournNode windows and become
                // "-". A cell reads as name(score), with child 0 the name and child 1 the score,
                // so "a()" is an entry that has no score.
                auto* cell = x::DynamicCast<g::WndTournNode>(node->GetChild(c));
                row.push_back(cell ? CellText(cell->GetChild(0)) + u"(" + CellText(cell->GetChild(1)) + u")" : u"-");
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The ids used with it are 2003 for the password, 2007 for the password typed again and 2008
    // for the new team's name.
    ui::GfxEdit* Edit(int32_t id) const { return ui::FindChildAs<ui::GfxEdit>(login, id); }
    // The ids used with it are 2004 for create mode, 2005 for join mode and 2009 for the button
    // that sends the login.
    ui::GfxButton* Button(int32_t id) const { return ui::FindChildAs<ui::GfxButton>(login, id); }
    // Type 2 with the tournament and started fields left alone is the request that opens the team
    // login; the last test sets those fields to show when it stays closed.
    void AskForTeam(const std::vector<std::u16string>& teams)
    {
        auto m = Make<snMsg::TrnLoginRequestMessage>();
        m->type = 2;
        m->teams = teams;
        Deliver(*m);
    }
    // Replaces the whole text in one step, so nothing typed by an earlier case stays in front of
    // it.
    void Type(int32_t id, const std::u16string& text) { Edit(id)->SetString(text); }
    // Keeps the order of sending. Tests that count the result call Mark() before the click, so
    // logins of earlier cases are not counted again.
    std::vector<test::ScriptedGameClient::Sent> SentOf(uint32_t id) const
    {
        std::vector<test::ScriptedGameClient::Sent> out;
        for (const auto& s : front->sent)
            if (s.id == id)
                out.push_back(s);
        return out;
    }

    // Borrowed from the game and never deleted here; null until SetUp has run.
    ui::GfxDialog* schedule = nullptr;
    ui::GfxDialog* ladder = nullptr;
    ui::GfxDialog* login = nullptr;
};

TEST_F(TournamentDialogsTest, TheScheduleStartsSortedByDateWithItsHeadersCaptioned)
{
    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(Header(k), nullptr);
        EXPECT_EQ(Header(k)->text.str, g::Lookup(u"UI.Menu.Club.Tournaments.Header" + x::IntToStr(k)));
        // The pressed header marks the sort column, which is the date at the start.
        EXPECT_EQ(Header(k)->pressed, k == 1);
    }
    EXPECT_EQ(g::Game::GetTournamentSortColumn(), 1);
    EXPECT_TRUE(g::Game::IsTournamentSortAscending());
    EXPECT_TRUE(List(schedule)->headersEnabled);
    EXPECT_EQ(schedule->label->text.str, g::Lookup(u"UI.Menu.Club.Tournaments.TextTitle"));
    EXPECT_EQ(ui::FindChildAs<ui::GfxButton>(schedule, 999)->text.str,
              g::Lookup(u"UI.Menu.Club.Tournaments.BtnRefresh"));
    EXPECT_TRUE(schedule->buttonOk->IsVisible());
    // A schedule without a cancel button passes as well as one that hides it.
    EXPECT_FALSE(schedule->buttonCancel && schedule->buttonCancel->IsVisible());
}

TEST_F(TournamentDialogsTest, EachTournamentShowsItsCells)
{
    // The rows cover the edges of each cell. 4294967295 is the largest uint32_t and must not turn
    // into -1. Levels and formats other than 1 and 2 read "N/A". Date 0.0 is the zero day of
    // automation dates, -657434.0 the first day of the year 100, and a NaN or a day past the year
    // 9999 has neither date nor time.
    struct Case {
        snMsg::TournamentItem item;
        const char16_t* row;
    } cases[] = {
        {Item(u"Spring", kMarch15 + 14 * kHour + 5.0 / 1440, 1, 1, 3, 16), u"Spring|15/03/2005|14:05|3/16|Amt|1x1"},
        {Item(u"Pros", kMarch15 + 0.5, 2, 2, 0, 0), u"Pros|15/03/2005|12:00|0/0|Pro|2x2"},
        {Item(u"Odd", kMarch15, 0, 0, 4294967295u, 7), u"Odd|15/03/2005|00:00|4294967295/7|N/A|N/A"},
        {Item(u"Big", kMarch15, 3, 3, 1, 2), u"Big|15/03/2005|00:00|1/2|N/A|N/A"},
        {Item(u"Epoch", 0.0), u"Epoch|30/12/1899|00:00|0/16|Amt|1x1"},
        {Item(u"Year 100", -657434.0), u"Year 100|01/01/0100|00:00|0/16|Amt|1x1"},
        {Item(u"No date", std::nan("")), u"No date|N/A|N/A|0/16|Amt|1x1"},
        {Item(u"Too late", 1e9), u"Too late|N/A|N/A|0/16|Amt|1x1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.item.name));
        // Expecting exactly one row each time also shows that a new list replaces the one before
        // it.
        Schedule({c.item});
        EXPECT_EQ(Shown(), std::vector<std::u16string>{c.row});
    }
}

TEST_F(TournamentDialogsTest, AHeaderClickReversesTheOrderAndSortsByItsColumn)
{
    // The date order: the undated row first (as year 0), then by day; the time of day
    // does not count for the date.
    Schedule({Item(u"b", kMarch15 + 1 + 9 * kHour), Item(u"c", kMarch15 + 20 * kHour), Item(u"a", kMarch15 + 2),
              Item(u"d", std::nan("")), Item(u"e", kMarch15 + 8 * kHour)});
    // c and e share a day, so c stays first as the server sent it, although it starts at 20:00 and
    // e at 08:00.
    EXPECT_EQ(ShownNames(), (std::vector<std::u16string>{u"d", u"c", u"e", u"b", u"a"}));

    // Each step starts from the order the step before it left. The last one shows it: the time
    // sort leaves c before e, and as both fall on one day the date sort keeps them so.
    struct Step {
        int32_t column;
        std::vector<std::u16string> names;
        bool ascending;
    } steps[] = {
        {0, {u"e", u"d", u"c", u"b", u"a"}, false},   // the first click after the start: descending
        {0, {u"a", u"b", u"c", u"d", u"e"}, true},
        {2, {u"c", u"b", u"e", u"a", u"d"}, false},   // another column reverses the order too
        {1, {u"d", u"c", u"e", u"b", u"a"}, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.column);
        ClickHeader(s.column);
        EXPECT_EQ(ShownNames(), s.names);
        EXPECT_EQ(g::Game::GetTournamentSortColumn(), s.column);
        EXPECT_EQ(g::Game::IsTournamentSortAscending(), s.ascending);
    }
    // A new list from the server comes in the order the player chose.
    Schedule({Item(u"y", kMarch15 + 3), Item(u"x", kMarch15 + 1)});
    // The last click left the date column ascending, so x on the 16th comes before y on the 18th
    // although y was sent first.
    EXPECT_EQ(ShownNames(), (std::vector<std::u16string>{u"x", u"y"}));
}

TEST_F(TournamentDialogsTest, TournamentsOfOneDayKeepTheServersOrderEitherWay)
{
    // Three of the four fall on 15 March in no order of time, so a sort that looked at the hour
    // would move them.
    Schedule({Item(u"late", kMarch15 + 20 * kHour), Item(u"next day", kMarch15 + 1), Item(u"early", kMarch15 + kHour),
              Item(u"noon", kMarch15 + 0.5)});
    EXPECT_EQ(ShownNames(), (std::vector<std::u16string>{u"late", u"early", u"noon", u"next day"}));
    // Descending must turn the comparison round and not the finished list: reversing the list
    // would put noon before early and late.
    game->SortTournaments(1, false);
    // The names are read from the list's rows, so these are filled again after the sort.
    game->FillTournamentSchedule();
    EXPECT_EQ(ShownNames(), (std::vector<std::u16string>{u"next day", u"late", u"early", u"noon"}));
    // Texts compare by their code units: capitals before small letters, "10/16" before "9/16".
    // Each list arrives sorted by the case before it, which decides among equal keys.
    struct Case {
        int32_t column;
        std::vector<std::u16string> names;
    } cases[] = {
        {0, {u"B", u"a", u"b"}},
        {3, {u"B", u"a", u"b"}},
        {4, {u"b", u"a", u"B"}},   // "Amt" < "N/A" < "Pro"
        {5, {u"b", u"B", u"a"}},   // "1x1" < "2x2" < "N/A"
        {7, {u"b", u"B", u"a"}},   // no such column: the order stays
    };
    // In the case of column 3 the list arrives by name as B, a, b. B goes first for its "10/16",
    // and a stays before b because both hold "9/16".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The dates are equal, so the date sort in force before the first case leaves the server's
        // order b, B, a.
        Schedule({Item(u"b", 0, 1, 1, 9), Item(u"B", 0, 2, 2, 10), Item(u"a", 0, 0, 0, 9)});
        game->SortTournaments(c.column, true);
        game->FillTournamentSchedule();
        EXPECT_EQ(ShownNames(), c.names);
    }
}

TEST_F(TournamentDialogsTest, OpeningAndRefreshAskTheServer)
{
    game->ShowTournamentSchedule();
    EXPECT_TRUE(schedule->IsActiveModal());
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{319});
    Frame();
    ClickOn(ui::FindChildAs<ui::GfxButton>(schedule, 999));
    // The sent ids add up until the next Mark(), so the refresh appears as a second 319, the same
    // request as on opening.
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{319, 319}));
    schedule->Close();

    // Without this the two schedule requests would still stand before the ladder's 383.
    Mark();
    game->ShowTournamentLadder();
    EXPECT_TRUE(ladder->IsActiveModal());
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{383});
    EXPECT_EQ(ladder->label->text.str, g::Lookup(u"UI.Game.Text.TournamentsLadder"));
    EXPECT_EQ(ladder->buttonOk->text.str, g::Lookup(u"UI.MessageBox.Close"));
}

TEST_F(TournamentDialogsTest, TheLadderShowsARoundAColumnWithTheLastHeaderEmpty)
{
    // Three rounds give three column positions but two cells a row, filled from the second and
    // third lists. Four names in the first list make four rows, and one separator before the third
    // makes five; b and c, which go no further, are not shown.
    Ladder(1, {{u"a", u"b", u"c", u"d"}, {u"a", u"d"}, {u"d"}});
    ui::GfxList* list = List(ladder);
    // The checks below read columns 1 and 2, so a wrong count must stop the test here.
    ASSERT_EQ(list->columnX.size(), 3u);
    EXPECT_EQ(list->GetColumnX(1), 100.0f);
    EXPECT_EQ(list->GetColumnX(2), 200.0f);
    ASSERT_TRUE(list->headersEnabled);
    const char16_t* headers[] = {u"Round 1", u"Round 2", u""};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(CellText(list->headers->GetChild(i)), headers[i]) << i;
        EXPECT_EQ(list->headers->GetChild(i)->name, u"roundHeader") << "the header of the data";
    }
    // Rows of the first list, a separator before each match of two but the first; the
    // first list only counts the rows.
    EXPECT_EQ(LadderRows(), (std::vector<std::vector<std::u16string>>{
                                {u"a()", u"d()"}, {u"d()", u"-"}, {u"-", u"-"}, {u"-", u"-"}, {u"-", u"-"}}));
}

TEST_F(TournamentDialogsTest, ALadderCellShowsItsNameAndAScoreOnlyWhenItHasOne)
{
    // The handle keeps the window alive while the plain pointer below is used, so it must stay in
    // scope to the end of the test.
    const x::H<ui::Window> loaded = ui::LoadLayout(u"ui\\WndTournNode.xml");
    auto* cell = x::DynamicCast<g::WndTournNode>(loaded.GetPtr());
    ASSERT_NE(cell, nullptr);
    struct Case {
        int32_t number;
        const char16_t* score;
    } cases[] = {{3, u"3"}, {0, u"0"}, {-1, u""}, {-7, u""}};
    // Zero is a real score and a negative number means none. One cell serves all the cases, so -1
    // after 0 also shows that an old score is cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        cell->SetEntry(u"Ann", c.number);
        EXPECT_EQ(CellText(cell->GetChild(0)), u"Ann");
        EXPECT_EQ(CellText(cell->GetChild(1)), c.score);
    }
    cell->SetSize({300, 22});
    // The name gets the cell's width less 50, here 300 - 50 = 250, and the cell's full height.
    EXPECT_EQ(cell->GetChild(0)->size.GetValue(), (ui::Window::V2{250, 22}));
    EXPECT_EQ(cell->GetChild(1)->GetPos(), (ui::Window::V2{50, 0}));
    EXPECT_EQ(cell->GetChild(1)->size.GetValue(), (ui::Window::V2{45, 22}));
    // A copy is a cell too, with children of its own.
    const x::H<ui::Window> copy(cell->Clone());
    auto* other = x::DynamicCast<g::WndTournNode>(copy.GetPtr());
    ASSERT_NE(other, nullptr);
    other->SetEntry(u"Bob", 1);
    // Had the copy shared its children with the original, this would read Bob.
    EXPECT_EQ(CellText(cell->GetChild(0)), u"Ann");
}

TEST_F(TournamentDialogsTest, SeparatorRowsComeBeforeEachGroupOfTheLaddersType)
{
    // Type 1 groups by two and type 2 by four. Five entrants of type 1 give p0 p1 - p2 p3 - p4,
    // with separators in rows 2 and 5. Nine of type 2 put them in rows 4 and 9. None follows the
    // last group, so four entrants of type 2 have none.
    struct Case {
        uint8_t type;
        size_t entrants;
        std::vector<size_t> separators;   // the rows that are separators
    } cases[] = {
        {1, 5, {2, 5}},          // before entries 2 and 4
        {2, 9, {4, 9}},          // before entries 4 and 8
        {2, 4, {}},
        {1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.entrants));
        std::vector<std::u16string> first;
        for (size_t i = 0; i < c.entrants; ++i)
            first.push_back(u"p" + x::IntToStr(int32_t(i)));
        // The first list sets the number of rows and the second fills the one column of cells, so
        // passing the same names twice gives each entrant a visible cell.
        Ladder(c.type, {first, first});
        const auto rows = LadderRows();
        // Checked before the loop, which takes the separator positions as rows of this list.
        ASSERT_EQ(rows.size(), c.entrants + c.separators.size());
        // Counts entrants apart from rows, as a separator takes up a row but no name.
        size_t entry = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE(r);
            ASSERT_EQ(rows[r].size(), 1u);
            if (std::find(c.separators.begin(), c.separators.end(), r) != c.separators.end())
                EXPECT_EQ(rows[r][0], u"-");
            else
                EXPECT_EQ(rows[r][0], u"p" + x::IntToStr(int32_t(entry++)) + u"()");
        }
    }
    // A type the client does not know leaves the ladder as it was.
    Ladder(3, {{u"x"}, {u"x"}});
    EXPECT_EQ(LadderRows().size(), 1u);
}

TEST_F(TournamentDialogsTest, ALadderFromTheServerIsCutToWhatAScreenCanShow)
{
    std::vector<std::vector<std::u16string>> rounds(40, std::vector<std::u16string>(3000, u"n"));
    Ladder(2, rounds);
    ui::GfxList* list = List(ladder);
    EXPECT_EQ(list->columnX.size(), 16u);
    // 1024 entries of type 2 make 256 groups of four, with 255 separators between them; the limit
    // counts entries and not rows.
    EXPECT_EQ(list->GetItemCount(), 1024 + 255);
    // An empty ladder of a known type clears the old one, its columns included.
    Ladder(1, {});
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->columnX.size(), 0u);
}

TEST_F(TournamentDialogsTest, AScheduleFromTheServerIsCutToWhatAScreenCanShow)
{
    std::vector<snMsg::TournamentItem> items(1500, Item(u"t", kMarch15));
    // Index 999 is the thousandth and last one kept. The dates are equal, so sorting leaves it at
    // the end, where the check below looks for it.
    items[999].name = u"last shown";
    Schedule(items);
    EXPECT_EQ(game->GetTournamentRows().size(), 1000u);
    EXPECT_EQ(List(schedule)->GetItemCount(), 1000);
    EXPECT_EQ(ShownNames().back(), u"last shown");
    EXPECT_EQ(game->GetTournaments().size(), 1000u) << "nothing past what the screen shows is kept";
}

TEST_F(TournamentDialogsTest, TheTeamLoginOpensInCreateModeWithTheServersTeams)
{
    EXPECT_EQ(login->id, g::Game::kTeamLoginId);
    // The dialog's own OK button stays hidden, as button 2009 does its work with a caption that
    // follows the mode.
    EXPECT_FALSE(login->buttonOk->IsVisible());
    EXPECT_TRUE(login->buttonCancel->IsVisible());
    EXPECT_EQ(login->buttonCancel->text.str, g::Lookup(u"UI.MessageBox.Cancel"));
    EXPECT_EQ(login->label->text.str, g::Lookup(u"UI.Menu.Tourney2x2.TextTitle"));
    EXPECT_EQ(Button(2004)->text.str, g::Lookup(u"UI.Menu.Tourney2x2.RadioCreateTeam"));

    Button(2005)->pressed = true;   // left in join mode by an earlier showing
    Button(2004)->pressed = false;
    game->SetTeamLoginMode(false);
    // A password left from before must be gone when the next request opens the dialog.
    Type(2003, u"old");
    AskForTeam({u"Reds", u"Blues"});
    ASSERT_TRUE(login->IsActiveModal());
    EXPECT_TRUE(Button(2004)->pressed);
    EXPECT_FALSE(Button(2005)->pressed);
    EXPECT_EQ(Edit(2003)->GetText(), u"");
    auto* teams = ui::FindChildAs<ui::GfxComboBox>(login, 2002);
    // Must hold before row 1 is read below.
    ASSERT_EQ(teams->menu->GetItemCount(), 2);
    EXPECT_EQ(ui::GfxList::GetRowText(teams->menu->GetItem(1)), u"Blues");

    // Joining picks a team from the list 2002. Creating shows the name field 2008 and the second
    // password field 2007 instead, with 2006 coming and going alongside it.
    struct Mode {
        bool create;
        bool teams, newTeam, retype;
        const char16_t* action;
    } modes[] = {
        {true, false, true, true, u"UI.Menu.Tourney2x2.BtnCreate"},
        {false, true, false, false, u"UI.Menu.Tourney2x2.BtnJoin"},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.create);
        game->SetTeamLoginMode(m.create);
        EXPECT_EQ(login->FindChild(2002)->IsVisible(), m.teams);
        EXPECT_EQ(login->FindChild(2008)->IsVisible(), m.newTeam);
        EXPECT_EQ(login->FindChild(2006)->IsVisible(), m.retype);
        EXPECT_EQ(login->FindChild(2007)->IsVisible(), m.retype);
        EXPECT_EQ(Button(2009)->text.str, g::Lookup(m.action));
    }
}

TEST_F(TournamentDialogsTest, CreatingATeamNeedsTheSamePasswordTwice)
{
    struct Case {
        const char16_t* password;
        const char16_t* retype;
        bool sent;
    } cases[] = {
        {u"s3cret", u"s3cret", true},
        {u"s3cret", u"s3cre", false},
        {u"", u"x", false},
        {u"", u"", true},   // empty and empty are the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.password) + "/" + test::Narrow(c.retype));
        // Opens the dialog afresh for each case, with no teams, as creating one does not need the
        // list.
        AskForTeam({});
        Mark();
        Type(2008, u"Cue Kings");
        Type(2003, c.password);
        Type(2007, c.retype);
        Frame();
        ClickOn(Button(2009));
        const auto logins = SentOf(381);
        if (c.sent) {
            ASSERT_EQ(logins.size(), 1u);
            // The recorded fields name the team and the mode; the password is not among them.
            EXPECT_EQ(logins[0].fields, " login=Cue Kings newTeam=1 spectator=0");
            EXPECT_EQ(BoxContext(), -1);
            EXPECT_TRUE(login->IsActiveModal()) << "the server's answer decides what follows";
        } else {
            EXPECT_TRUE(logins.empty());
            EXPECT_EQ(BoxText(), test::Narrow(g::Lookup(u"UI.Menu.Tourney2x2.MsgPassDidntMatch")));
            // The notice goes first, and a frame passes before the dialog is checked for being in
            // front again.
            CloseBox();
            Frame();
            EXPECT_TRUE(login->IsActiveModal()) << "the notice gives the dialog back for another try";
        }
        // Closed in both outcomes, so the next case's request finds the dialog shut.
        login->Close();
    }
}

TEST_F(TournamentDialogsTest, JoiningSendsTheChosenTeamAndThePasswordIsSecretAndGoneAfterClosing)
{
    AskForTeam({u"Reds", u"Blues"});
    Frame();
    // Goes through the radio button itself, so the click has to switch the mode, both buttons and
    // the action's caption.
    ClickOn(Button(2005));
    EXPECT_TRUE(Button(2005)->pressed);
    EXPECT_FALSE(Button(2004)->pressed);
    EXPECT_EQ(Button(2009)->text.str, g::Lookup(u"UI.Menu.Tourney2x2.BtnJoin"));
    auto* teams = ui::FindChildAs<ui::GfxComboBox>(login, 2002);
    // Row 1 of Reds and Blues is Blues, the name expected in the login below.
    teams->SetSelectedItem(1);
    Type(2003, u"blue-pass-77");
    // Differs from the password on purpose: the two are compared when creating a team, and joining
    // must send the login regardless.
    Type(2007, u"ignored when joining");
    // Marks the place from which both the sent messages and the log are read after the click.
    Mark();
    ClickOn(Button(2009));
    const auto logins = SentOf(381);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].fields, " login=Blues newTeam=0 spectator=0");
    // By now the click has made the password a secret. The mask has eight stars for a password of
    // twelve characters, so it does not give away the length.
    EXPECT_EQ(x::HideSecrets(u"typed blue-pass-77"), u"typed ********");
    EXPECT_EQ(LogBytesSince().find("blue-pass-77"), std::string::npos);

    ClickOn(login->buttonCancel.GetPtr());
    EXPECT_FALSE(login->IsActiveModal());
    // Closing by Cancel empties both password fields, the one hidden in join mode too.
    EXPECT_EQ(Edit(2003)->GetText(), u"");
    EXPECT_EQ(Edit(2007)->GetText(), u"");
    // The secrets outlive this test, and one left behind would mask the same text in later tests
    // of the process.
    x::RemoveSecret(u"blue-pass-77");
}

TEST_F(TournamentDialogsTest, ATeamNameOrAWatchOnlyRequestOpensNoTeamLogin)
{
    // Each row changes one thing from the request that opens the login: a name already given, a
    // tournament already started, or another type.
    struct Case {
        uint8_t type;
        const char16_t* tournament;
        uint8_t started;
    } cases[] = {
        {2, u"Reds", 0},   // the team is known: a question
        {2, u"", 1},       // started: an offer to watch
        {1, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto m = Make<snMsg::TrnLoginRequestMessage>();
        m->type = c.type;
        m->tournament = c.tournament;
        m->started = c.started;
        Deliver(*m);
        EXPECT_FALSE(login->IsActiveModal());
        // Clears away what the request opened, so the next case does not start with a box in
        // front.
        CloseBox();
    }
}

} // namespace

#endif
