// The club's tables screen as a player meets it: a row a table with its seats, Join and
// Watch by the table's access and the player's own rank, the seats' requests and the rows
// made anew on every table list without losing the place in the list.
#include "PlayerListFixture.h"

#include "game/app/club/club_tables.h"
#include "game/app/screens/state_club.h"
#include "game/app/windows/wnd_player_name.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxLabel.h"
#include "ui/2d/zoFont.h"
#include "base/xStr.h"

#include <vector>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::Record;
using Info = g::TablesNode_Info;

g::GameInfo Table(int32_t number, int32_t access, int32_t count, std::vector<std::u16string> seated = {})
{
    g::GameInfo t;
    t.table = number;
    t.gameType = 1;
    t.playersCount = count;
    t.difficulty = 1;
    t.tableColour = 2;
    t.access = access;
    t.raceTo = 1;
    t.shotTime = 120;
    for (size_t i = 0; i < seated.size() && i < t.players.size(); ++i)
        t.players[i] = seated[i];
    return t;
}

class ClubTablesTest : public gametest::PlayerListFixture {
protected:
    void SetUp() override
    {
        PlayerListFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(GoOnline());
        game->SetState(g::kStateLobby);   // a screen the panel stands in
        club = dynamic_cast<g::ClubState*>(game->GetState(g::kStateClub));
        ASSERT_NE(club, nullptr);
        tables = x::DynamicCast<g::ClubSubState_Tables>(club->GetSubState(g::Mode_Tables));
        ASSERT_NE(tables, nullptr);
        ASSERT_EQ(tables->GetParentState(), club);
        ui::Window* menu = game->GetCurrentState()->GetMenu();
        menu->AddChild(tables);   // the club's panel, over the lobby's own list
        menu->UpdateScreenPositions();
        Own(2);
        TakeSent();
    }
    void TearDown() override
    {
        if (tables && tables->GetParent())
            tables->GetParent()->RemoveChildren(tables->GetIndexInParent(), 1);
        tables = nullptr;
        club = nullptr;
        PlayerListFixture::TearDown();
    }
    // The player's own rank in the club, with the others who sit at the tables.
    void Own(int32_t type)
    {
        game->SetPlayers({Record(u"me", type, u"Red", 1500, -1), Record(u"ann", 2, u"Red", 1200, 0),
                          Record(u"bob", 2, u"Red", 1300, 0), Record(u"cy", 3, u"Red", 1300, 3)});
    }
    void Show(const std::vector<g::GameInfo>& list)
    {
        game->SetTables(list);
        tables->ShowData();
        game->GetCurrentState()->GetMenu()->UpdateScreenPositions();
    }
    g::TablesNode* Row(int32_t i) const { return x::DynamicCast<g::TablesNode>(tables->GetTableList()->GetItem(i)); }
    static bool Shown(ui::Window* w) { return w && w->IsVisible(); }
    // Which of a row's four seats show a name and which a Join, as "N" / "J" / "-".
    static std::string Seats(const g::TablesNode* row)
    {
        std::string out;
        for (int32_t seat = 0; seat < Info::kSeats; ++seat) {
            const bool name = Shown(row->GetInfo()->GetName(seat));
            const bool join = Shown(row->GetInfo()->GetJoin(seat));
            out += name && join ? '?' : name ? 'N' : join ? 'J' : '-';
        }
        return out;
    }

    g::ClubState* club = nullptr;
    g::ClubSubState_Tables* tables = nullptr;
};

TEST_F(ClubTablesTest, ARowShowsItsNumberOptionsSeatsAndSpectators)
{
    g::GameInfo twoAside = Table(1, 1, 2, {u"ann", u"", u"gone", u""});
    twoAside.watchers = {u"cy", u"dee"};
    g::GameInfo longest = Table(2, 4, 1);
    longest.gameType = 2;
    longest.difficulty = 2;
    longest.rated = false;
    longest.SetValid(true);
    g::GameInfo mini = longest;
    mini.table = 3;
    mini.gameType = 3;
    mini.access = 2;
    Show({Table(0, 1, 1, {u"ann", u"", u"bob"}), twoAside, longest, mini});
    ASSERT_EQ(tables->GetTableList()->GetItemCount(), 4);

    const g::TablesNode* first = Row(0);
    EXPECT_EQ(x::DynamicCast<ui::GfxLabel>(first->GetChild(g::TablesNode::kNumber))->text.str, u"#1");
    EXPECT_EQ(Seats(first), "N-N-") << "one against one never shows seats 1 and 3";
    EXPECT_EQ(first->GetInfo()->GetName(2)->GetNameLabel()->text.str, u"bob");
    // The options break at a space where the label ends: put together again they are the
    // table's options text, and each line fits the label's width. The longest there are
    // (short or mini snooker, professional, not rated, two minutes a shot, members only or
    // protected) take two lines, and no more than the label's two.
    struct Options {
        int32_t row;
        size_t fewestLines;
    } cases[] = {{0, 1}, {2, 2}, {3, 2}};
    for (const Options& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        ui::GfxLabel* options = Row(c.row)->GetInfo()->GetLabel(Info::kOptions);
        ASSERT_NE(options->text.font, nullptr);
        std::u16string joined = options->text.str;
        std::vector<std::u16string> lines(1);
        for (char16_t& ch : joined)
            if (ch == u'\n') {
                ch = u' ';
                lines.emplace_back();
            } else {
                lines.back() += ch;
            }
        EXPECT_EQ(joined, g::Lookup(u"UI.Game.Text.Options") + u"^7: " + game->GetTable(c.row)->GetDescription());
        EXPECT_GE(lines.size(), c.fewestLines) << x::ToNarrow(options->text.str) << " " << options->size.GetValue().x;
        EXPECT_LE(lines.size(), 2u) << "the label holds two lines: " << x::ToNarrow(options->text.str);
        for (const std::u16string& line : lines)
            EXPECT_LE(options->text.font->GetTextWidth(line.c_str(), 1), options->size.GetValue().x) << x::ToNarrow(line);
    }
    EXPECT_EQ(first->GetInfo()->GetLabel(Info::kVersus)->text.str, g::Lookup(u"UI.Game.Text.Versus"));
    EXPECT_EQ(first->GetWatch()->text.str, g::Lookup(u"UI.Menu.Club.Tables.Node.BtnWatch"));

    // A seated player who left the club leaves a Join at his seat, like an empty one.
    const g::TablesNode* second = Row(1);
    EXPECT_EQ(x::DynamicCast<ui::GfxLabel>(second->GetChild(g::TablesNode::kNumber))->text.str, u"#2");
    EXPECT_EQ(Seats(second), "NJJJ");
    EXPECT_EQ(second->GetInfo()->GetLabel(Info::kSpectators)->text.str, u"cy, dee");
    EXPECT_EQ(second->GetInfo()->GetJoin(1)->text.str, g::Lookup(u"UI.Menu.Club.Tables.Node.BtnJoin"));
}

TEST_F(ClubTablesTest, TheSeatsLieSideBySideOneAgainstOneAndTwoAgainstTwo)
{
    // A table nobody has opened comes with no players count and lies as one against one.
    Show({Table(0, 1, 1), Table(1, 1, 2), Table(2, 1, 0)});
    const float w = Row(0)->GetInfo()->playerNameWidth;
    const float v = Row(0)->GetInfo()->GetChild(Info::kVersus)->size.GetValue().x;
    struct Case {
        int32_t row;
        std::vector<std::pair<int32_t, float>> lefts;   // child, left edge
    } cases[] = {
        {0, {{0, 0}, {1, 0}, {Info::kVersus, w}, {4, w + v}, {5, w + v}, {Info::kSpectators, 2 * w + v}}},
        {1, {{0, 0}, {2, w}, {3, w}, {Info::kVersus, 2 * w}, {4, 2 * w + v}, {6, 3 * w + v}, {Info::kSpectators, 4 * w + v}}},
        {2, {{0, 0}, {1, 0}, {Info::kVersus, w}, {4, w + v}, {5, w + v}, {Info::kSpectators, 2 * w + v}}},
    };
    for (const Case& c : cases) {
        Info* info = Row(c.row)->GetInfo();
        const float width = info->size.GetValue().x, half = info->size.GetValue().y / 2;
        for (const auto& [child, left] : c.lefts) {
            SCOPED_TRACE(testing::Message() << "row " << c.row << " child " << child);
            EXPECT_FLOAT_EQ(info->GetChild(child)->pos.GetValue().x, left);
            EXPECT_FLOAT_EQ(info->GetChild(child)->size.GetValue().y, half);
        }
        ui::Window* spectators = info->GetChild(Info::kSpectators);
        EXPECT_FLOAT_EQ(spectators->pos.GetValue().x + spectators->size.GetValue().x, width);
        EXPECT_FLOAT_EQ(info->GetChild(Info::kOptions)->pos.GetValue().y, half);
        EXPECT_FLOAT_EQ(info->GetChild(Info::kOptions)->size.GetValue().x, width);
    }
}

TEST_F(ClubTablesTest, WatchAndJoinFollowTheAccessAndTheOwnRank)
{
    // access 1 public, 2 protected, 3 private, 4 members; rank 1 visitor to 4 chairman
    const char* expected[5][4] = {
        // visitor  member  director chairman   (W = watch, J = join)
        {"WJ", "WJ", "WJ", "WJ"},   // public
        {"W-", "W-", "W-", "WJ"},   // protected
        {"--", "--", "--", "WJ"},   // private
        {"--", "WJ", "WJ", "WJ"},   // members only
        {"--", "--", "--", "--"},   // unknown
    };
    for (int32_t access = 1; access <= 5; ++access)
        for (int32_t rank = 1; rank <= 4; ++rank) {
            Own(rank);
            Show({Table(0, access, 2)});
            const g::TablesNode* row = Row(0);
            std::string got;
            got += row->GetWatch()->enabled ? 'W' : '-';
            bool all = true, none = true;
            for (int32_t seat = 0; seat < Info::kSeats; ++seat) {
                all = all && row->GetInfo()->GetJoin(seat)->enabled;
                none = none && !row->GetInfo()->GetJoin(seat)->enabled;
            }
            got += all ? 'J' : none ? '-' : '?';
            EXPECT_EQ(got, expected[access - 1][rank - 1]) << "access " << access << " rank " << rank;
        }
}

TEST_F(ClubTablesTest, EachJoinAsksForItsSeatAndWatchForTheTable)
{
    std::vector<g::GameInfo> list;
    for (int32_t i = 0; i < 5; ++i)
        list.push_back(Table(i, 1, 2));
    Show(list);
    ASSERT_EQ(tables->GetTableList()->GetItemCount(), 5);
    const g::TablesNode* fifth = Row(4);   // shown as #5
    // Scrolled into view first: the press would scroll it there under the pointer.
    tables->GetTableList()->SetSelectedItem(4);
    game->GetCurrentState()->GetMenu()->UpdateScreenPositions();
    ClickOn(fifth->GetInfo()->GetJoin(2));
    ClickOn(fifth->GetInfo()->GetJoin(1));
    ClickOn(Row(3)->GetWatch());
    const std::vector<std::string> sent = TakeSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], std::to_string(snMsg::JoinGameMessage::kId) + " table=4 team=1 player=0");
    EXPECT_EQ(sent[1], std::to_string(snMsg::JoinGameMessage::kId) + " table=4 team=0 player=1");
    EXPECT_EQ(sent[2], std::to_string(snMsg::ObserveGameMessage::kId) + " table=3");
    EXPECT_NE(LogText().find("* out: 'ObserveGameMessage' message sent\r\n    table: 3\r\n"), std::string::npos) << LogText();
}

TEST_F(ClubTablesTest, APressSelectsItsRowAndARefreshKeepsTheSelection)
{
    std::vector<g::GameInfo> list;
    for (int32_t i = 0; i < 12; ++i)
        list.push_back(Table(i, 1, 1));
    Show(list);
    ui::GfxList* rows = tables->GetTableList();
    rows->SetSelectedItem(7);   // scrolled into view
    game->GetCurrentState()->GetMenu()->UpdateScreenPositions();
    ClickOn(Row(6)->GetWatch());   // the row above, in view too
    EXPECT_EQ(rows->GetSelectedItem(), 6);
    const ui::GfxList::ScrollState before = rows->GetScrollState();
    Show(list);
    const ui::GfxList::ScrollState after = rows->GetScrollState();
    EXPECT_EQ(after.selectedItem, 6);
    EXPECT_FLOAT_EQ(after.scrollY, before.scrollY);
    EXPECT_GT(after.scrollY, 0) << "the list had to scroll to row 7";

    // Without its club a row asks for nothing.
    Row(2)->owner = nullptr;
    TakeSent();
    ClickOn(Row(2)->GetWatch());
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ClubTablesTest, ArrivingAndRefreshAskForTheTablesAndThePlayersListStandsBeside)
{
    tables->RequestData();
    const std::vector<std::string> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind(std::to_string(snMsg::RefreshTablesMessage::kId), 0), 0u) << sent[0];
    auto* players = x::DynamicCast<g::PlayerList>(tables->FindChild(g::ClubSubState_Tables::kPlayerList));
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(players->GetMode(), 1);
    EXPECT_EQ(tables->subStateName, u"tables");
}

} // namespace

#endif
