// The player lists: headers over the columns, the orders and kinds asked of the
// controller, the rebuild that keeps the place, the registry that every change of the
// player data walks, and a list put in a placeholder's place.
#include "PlayerListFixture.h"

#include "base/xStr.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_single.h"
#include "ui/uiGfxButton.h"

#include <algorithm>
#include <functional>
#include <map>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::PlayerListFixture;
using gametest::Record;
using Names = std::vector<std::u16string>;

class PlayerLists : public PlayerListFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the records and name lists below go into its
        // game.
        PlayerListFixture::SetUp();
        //                   name     type club    rating table small team
        game->SetPlayers({Record(u"bob", 2, u"Red", 1500, 3, 0, u"b team"),
                          Record(u"ann", 2, u"Red", 1100, -1, 0, u""),
                          Record(u"cid", 3, u"Red", 1900, 0, 1, u"a team"),
                          Record(u"dee", 2, u"Blue", 2100, 1, 0, u"c team")});
        // Neither list is in alphabetical order, so a test can tell the given order from a sorted
        // one. The names zed, kim and al have no player record, so their rows must come from the
        // name alone.
        game->SetBuddyList({u"dee", u"zed", u"bob"});
        game->SetKickList({u"kim", u"al"});
    }
    // Fires the header's click event directly, without mouse input or a frame. The helper returns
    // void because ASSERT_NE needs that, and a failure there leaves the helper but not the calling
    // test.
    static void Click(ui::GfxButton* header)
    {
        ASSERT_NE(header, nullptr);
        header->onClick.Fire(header);
    }
    // Headers are the list's first children, in column order. The cast gives null if the child is
    // not a button.
    static ui::GfxButton* Header(ui::GfxList& list, int32_t i) { return x::DynamicCast<ui::GfxButton>(list.GetChild(i)); }
    // Takes the two edges of a column and checks the width as their difference: edges 120 and 200
    // mean a header 80 wide. Position y 0 and the height of one item put the header in the strip
    // above the rows.
    static void ExpectHeader(ui::GfxList& list, int32_t i, float left, float right, const char16_t* caption)
    {
        SCOPED_TRACE(i);
        ui::GfxButton* h = Header(list, i);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->GetPos().x, left);
        EXPECT_EQ(h->GetPos().y, 0);
        EXPECT_EQ(h->size.GetValue().x, right - left);
        EXPECT_EQ(h->size.GetValue().y, list.GetItemHeight());
        EXPECT_EQ(h->text.str, caption);
    }
};

TEST_F(PlayerLists, HeadersLieOverTheColumnsAndTheBarHasNoTableHeader)
{
    x::H<g::PlayerList> list = LoadList();
    ASSERT_NE(list, nullptr) << "the layout's root is a player list";
    const float w = list->size.GetValue().x;
    list->SetMode(3);
    // The name header spans columns 0 and 1, so its right edge is the start of column 2. The last
    // header runs to the list's right edge instead of to a further column.
    ExpectHeader(*list, 0, 0, list->GetColumnX(2), u"Name");
    ExpectHeader(*list, 1, list->GetColumnX(2), list->GetColumnX(3), u"Ranking");
    ExpectHeader(*list, 2, list->GetColumnX(3), w, u"Table");
    EXPECT_TRUE(Header(*list, 2)->enabled);
    EXPECT_EQ(list->GetBorder().y, list->GetItemHeight()) << "the rows start below the headers";
    EXPECT_EQ(list->GetItemCount(), 0) << "setting the mode only lays out the headers";

    // Mode 2 blanks and disables the table header, and mode 1 must enable it again. A mode change
    // therefore has to set the state both ways, not just switch it off.
    list->SetMode(2);
    EXPECT_EQ(Header(*list, 2)->text.str, u"");
    EXPECT_FALSE(Header(*list, 2)->enabled);
    list->SetMode(1);
    EXPECT_TRUE(Header(*list, 2)->enabled);

    // SetSize alone must lay the headers out again: the left edge stays at the column and the
    // right edge moves to 400.
    list->SetSize({400, 100});
    ExpectHeader(*list, 2, list->GetColumnX(3), 400, u"Table");
}

TEST_F(PlayerLists, TheBuddyListsHeadersAndTheirColumns)
{
    x::H<g::BuddyList> buddies(new g::BuddyList);
    x::H<g::RegPlayersList> registered(new g::RegPlayersList);
    for (g::BuddyList* list : {buddies.GetPtr(), (g::BuddyList*)registered.GetPtr()}) {
        // Six column positions serve four headers. Name covers columns 0 and 1, from 0 to 120, and
        // Table starts at column 4 and runs over column 5 to the width of 360.
        list->SetColumns({0, 18, 120, 200, 260, 280});
        list->size.SetOffset({360, 200});
        // The buttons must be children before LayoutHeaders runs, since it places and captions the
        // ones it finds.
        for (int32_t i = 0; i < 4; ++i)
            list->AddChild(x::H<ui::GfxButton>(new ui::GfxButton).GetPtr());
        list->LayoutHeaders();
    }
    ExpectHeader(*buddies, 0, 0, 120, u"Name");
    ExpectHeader(*buddies, 1, 120, 200, u"Club");
    ExpectHeader(*buddies, 2, 200, 260, u"Ranking");
    ExpectHeader(*buddies, 3, 260, 360, u"Table");
    ExpectHeader(*registered, 1, 120, 200, u"Team");

    game->SetClub(u"Red", 0);
    // Header index and sort column are not the same number here: headers 1 and 2 both select
    // column 1, and header 3 selects column 2.
    Click(Header(*buddies, 1));
    EXPECT_EQ(buddies->GetSortColumn(), 1);
    EXPECT_EQ(RowNames(*buddies), (Names{u"dee", u"zed", u"bob"})) << "order 5: the buddies as the server gave them";
    Click(Header(*buddies, 3));
    EXPECT_EQ(buddies->GetSortColumn(), 2);
    // By rating dee has 2100 and bob 1500. The buddy zed has no record and so no rating, and comes
    // last.
    EXPECT_EQ(RowNames(*buddies), (Names{u"dee", u"bob", u"zed"})) << "order 1: rating, highest first";
    Click(Header(*buddies, 2));
    EXPECT_EQ(buddies->GetSortColumn(), 1) << "Club and Ranking select one column";

    // Sorting goes by "a team", "b team", "c team", which gives cid, bob, dee. With an empty team
    // ann is not listed, while dee is, although her club is Blue.
    Click(Header(*registered, 1));
    EXPECT_EQ(RowNames(*registered), (Names{u"cid", u"bob", u"dee"})) << "kind 8 by order 6: the teams' names";
}

TEST_F(PlayerLists, ModesAskForTheirKindsAndHeadersForTheirOrders)
{
    struct Case {
        int32_t mode;
        int32_t column;   // the header clicked first; 0: the name
        Names rows;
        // The rows follow from the records in SetUp. By table, ann has -1, cid 0 and bob 3, so ann
        // comes first. As a Blue player dee is missing from the club's kinds.
        const char* why;
    } cases[] = {
        {3, 0, {u"ann", u"bob", u"cid"}, "the club's players by name"},
        {3, 1, {u"cid", u"bob", u"ann"}, "Ranking: rating, highest first"},
        {3, 2, {u"ann", u"cid", u"bob"}, "Table: lowest first, none before any"},
        {6, 0, {u"ann", u"bob", u"cid"}, "mode 6 of a plain list is kind 0"},
        {7, 0, {u"ann"}, "mode 7 is kind 6: free or flagged players away from the own table"},
        {8, 0, {u"al", u"kim"}, "mode 8 is kind 7: the kick list"},
    };
    // Mode 7 depends on the own table, so it is set before a list is built. In the other cases the
    // value makes no difference to the rows expected.
    game->SetOwnTable(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        x::H<g::PlayerList> list = LoadList();
        ASSERT_NE(list, nullptr);
        list->SetMode(c.mode);
        // A list starts out sorted by name, and a click on the header that already sorts rebuilds
        // nothing. The name cases therefore call Rebuild themselves, while another header's click
        // does it for them.
        if (c.column == 0)
            list->Rebuild();
        else
            Click(Header(*list, c.column));
        EXPECT_EQ(RowNames(*list), c.rows);
    }
}

TEST_F(PlayerLists, NameHeaderRebuildsOnlyWhenAnotherColumnSorts)
{
    x::H<g::PlayerList> list = LoadList();
    ASSERT_NE(list, nullptr);
    list->SetMode(3);
    list->Rebuild();
    ASSERT_EQ(list->GetItemCount(), 3);
    // SetPlayers changes the data but leaves the lists alone. From here on, old rows prove that a
    // click did nothing and new rows prove that it rebuilt.
    game->SetPlayers({Record(u"eve", 2, u"Red", 1000, 0)});   // no refresh follows
    Click(Header(*list, 0));
    EXPECT_EQ(list->GetItemCount(), 3) << "already by name: nothing rebuilt";
    Click(Header(*list, 1));
    EXPECT_EQ(RowNames(*list), (Names{u"eve"}));
    game->SetPlayers({Record(u"fay", 2, u"Red", 1000, 0)});
    // The data now holds fay, but the list still shows eve, because Ranking was already the
    // sorting column.
    Click(Header(*list, 1));
    EXPECT_EQ(RowNames(*list), (Names{u"eve"})) << "the same column again: nothing rebuilt";
    Click(Header(*list, 0));
    EXPECT_EQ(RowNames(*list), (Names{u"fay"}));
}

TEST_F(PlayerLists, ARebuildKeepsTheSelectionAndWithoutAControllerShowsNothing)
{
    x::H<g::PlayerList> list = LoadList();
    ASSERT_NE(list, nullptr);
    list->SetMode(3);
    list->Rebuild();
    // By name the rows are ann, bob, cid, so index 1 is bob. The data does not change before the
    // rebuild, so both the index and the name must survive it.
    ASSERT_TRUE(list->SetSelectedItem(1));
    EXPECT_EQ(list->GetSelectedName(), u"bob");
    list->Rebuild();
    EXPECT_EQ(list->GetSelectedItem(), 1);
    EXPECT_EQ(list->GetSelectedName(), u"bob");

    // The controller goes while the list lives on. A rebuild must then drop the old rows and the
    // selected name instead of keeping them or reaching for the controller.
    game.reset();
    list->Rebuild();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelectedName(), u"");
}

TEST_F(PlayerLists, RefreshReachesEveryListOrThoseOfOneModeAndNeverOneThatIsGone)
{
    // Counts are taken relative to this value, so lists that exist before the test do not matter.
    const size_t before = g::PlayerList::GetListCount();
    x::H<g::PlayerList> club = LoadList();
    x::H<g::PlayerList> kick = LoadList();
    x::H<g::BuddyList> buddies(new g::BuddyList);
    ASSERT_TRUE(club && kick);
    club->SetMode(3);
    kick->SetMode(8);
    buddies->SetMode(5);
    EXPECT_EQ(g::PlayerList::GetListCount(), before + 3);

    // With true, the refresh is limited to lists in the given mode. The club and buddy lists stay
    // empty even after a frame, so they were not marked stale either.
    g::PlayerList::RefreshLists(true, 8);
    EXPECT_EQ(ShownRows(*club).size(), 0u);
    EXPECT_EQ(ShownRows(*kick), (Names{u"al", u"kim"}));
    EXPECT_EQ(ShownRows(*buddies).size(), 0u);

    // With false, the mode argument is ignored: 8 is passed again, yet the lists in modes 3 and 5
    // fill as well.
    g::PlayerList::RefreshLists(false, 8);
    EXPECT_EQ(ShownRows(*club).size(), 3u);
    EXPECT_EQ(ShownRows(*buddies).size(), 3u);

    // Dropping the handle must take the list out of the registry, or the refresh below would walk
    // to a destroyed object.
    club = nullptr;   // the list goes with its layout
    EXPECT_EQ(g::PlayerList::GetListCount(), before + 2);
    game->SetKickList({u"new"});
    g::PlayerList::RefreshLists(false, 0);   // the sanitizer would see a visit to the gone one
    EXPECT_EQ(ShownRows(*kick), (Names{u"new"}));
}

// A burst of player messages costs a list on the screen one rebuild a frame, and a list
// out of sight none until it is seen; what is drawn is never behind the data.
TEST_F(PlayerLists, AListIsRebuiltOnceAFrameAndOnlyWhenSeen)
{
    x::H<g::PlayerList> list = LoadList();
    ASSERT_NE(list, nullptr);
    list->SetMode(3);
    // StorePlayer refreshes the lists itself, so these two need no RefreshLists call. RemovePlayer
    // does not, which is why each use of it below is followed by one.
    const auto storeEve = [&] { game->StorePlayer(Record(u"eve", 2, u"Red", 1000, 0)); };
    const auto storeFay = [&] { game->StorePlayer(Record(u"fay", 2, u"Red", 1000, 0)); };

    storeEve();
    EXPECT_TRUE(list->IsStale()) << "no frame has shown it yet";
    // RowNames reads the rows as they stand, while ShownRows runs a frame first. The pair shows
    // what a refresh did at once and what it left for the frame.
    EXPECT_EQ(RowNames(*list).size(), 0u);
    EXPECT_EQ(ShownRows(*list), (Names{u"ann", u"bob", u"cid", u"eve"}));
    EXPECT_FALSE(list->IsStale());

    // The frame just drawn allows one immediate rebuild, and this refresh uses it. The removal
    // that follows comes before the next frame, so it just marks the list stale and eve stays in
    // the rows until ShownRows draws.
    storeFay();
    EXPECT_FALSE(list->IsStale()) << "the first refresh after a frame rebuilds at once";
    EXPECT_EQ(RowNames(*list), (Names{u"ann", u"bob", u"cid", u"eve", u"fay"}));
    game->RemovePlayer(u"eve");
    g::PlayerList::RefreshLists(false, 0);
    EXPECT_TRUE(list->IsStale()) << "the second in one frame waits for the frame";
    EXPECT_EQ(ShownRows(*list), (Names{u"ann", u"bob", u"cid", u"fay"}));

    // Hidden after that frame: the next refresh still rebuilds, then the hidden frames'
    // walks leave it be; drawn once visible, it is rebuilt before it draws.
    list->SetVisible(false);
    // The list is hidden now, but the last frame still showed it, so its one immediate rebuild is
    // available and fay goes at once.
    game->RemovePlayer(u"fay");
    g::PlayerList::RefreshLists(false, 0);
    EXPECT_EQ(RowNames(*list), (Names{u"ann", u"bob", u"cid"}));
    storeEve();
    ASSERT_TRUE(list->IsStale());
    // This frame passes over the hidden list: the rows stay without eve and the stale mark
    // remains, so the pending change is not lost.
    EXPECT_EQ(ShownRows(*list), (Names{u"ann", u"bob", u"cid"}));
    EXPECT_TRUE(list->IsStale());
    list->SetVisible(true);
    // Rendering the list directly, without a frame's walk before it, must also bring the rows up
    // to date.
    list->Render(0);
    EXPECT_FALSE(list->IsStale());
    EXPECT_EQ(RowNames(*list), (Names{u"ann", u"bob", u"cid", u"eve"}));
}

TEST_F(PlayerLists, PlayerMessagesRefreshTheLists)
{
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    x::H<g::PlayerList> list = LoadList();
    ASSERT_NE(list, nullptr);
    list->SetMode(3);
    // Straight to its reaction, whatever the protocol state accepts.
    auto deliver = [](snMsg::Message* m) {
        const x::H<snMsg::Message> kept(m);
        kept->Process();
    };
    auto* basic = new snMsg::PlayersBasicInfoMessage;
    basic->players.resize(2);
    basic->players[0].name = u"ann";
    basic->players[1].name = u"bob";
    // Mode 3 shows the own club's players, so each record needs the club, which travels in
    // keptText. Type 2 makes it an online player.
    for (snMsg::PlayerRecord& p : basic->players) {
        p.keptText = u"Red";
        p.playerType = 2;
    }
    deliver(basic);
    // The message replaces the records from SetUp: cid was stored there and is now gone.
    EXPECT_EQ(ShownRows(*list), (Names{u"ann", u"bob"})) << "the whole map";
    auto* add = new snMsg::AddPlayerMessage;
    add->player.name = u"abe";
    add->player.keptText = u"Red";
    add->player.playerType = 2;
    deliver(add);
    EXPECT_EQ(ShownRows(*list), (Names{u"abe", u"ann", u"bob"})) << "one player stored";
    auto* remove = new snMsg::RemovePlayerMessage;
    remove->text = u"ann";
    deliver(remove);
    EXPECT_EQ(ShownRows(*list), (Names{u"abe", u"bob"})) << "one player removed";

    // The same list is switched to another mode, so each message below is checked against the kind
    // of rows that it feeds.
    list->SetMode(8);
    auto* kicks = new snMsg::KickListMessage;
    kicks->names = {u"kim"};
    deliver(kicks);
    EXPECT_EQ(ShownRows(*list), (Names{u"kim"}));
    list->SetMode(5);
    auto* buddies = new snMsg::BuddyListMessage;
    buddies->names = {u"zed"};
    deliver(buddies);
    EXPECT_EQ(ShownRows(*list), (Names{u"zed"})) << "mode 5 of a plain list is kind 5";
}

TEST_F(PlayerLists, ARebuildKeepsTheRowsOfUnchangedPlayersAndRefillsTheOthers)
{
    // The third integer is left out for bob and is 7 for cid. Bob's ranking therefore turns from
    // 1500 to 0 once the club's type makes that integer the ranking.
    const std::vector<g::PlayerInfo> start{Record(u"bob", 2, u"Red", 1500, 3), Record(u"ann", 2, u"Red", 1100, -1),
                                           Record(u"cid", 3, u"Red", 1900, 0, 1, u"", 7)};
    struct Case {
        const char* what;
        std::function<void(g::PlayerList&)> change;
        Names rows;
        // A row is kept if the same window object stands for the same player after the rebuild. It
        // must be made anew when its record changes, and also when the club's type or the mode
        // does, since both alter what is shown for an unchanged record.
        Names kept;                    // the rows still the same windows
        const char16_t* bobRanking;
        const char16_t* bobTable;
        bool bobStatus;
    } cases[] = {
        {"nothing", [](g::PlayerList&) {}, {u"ann", u"bob", u"cid"}, {u"ann", u"bob", u"cid"}, u"1500", u"4", true},
        {"bob's table", [&](g::PlayerList&) {
             // Works on a copy, so the shared start records stay as they are for the later cases.
             // Table 5 then reads "6" in bob's row, and just that row is replaced.
             std::vector<g::PlayerInfo> p = start;
             p[0].table = 5;
             game->SetPlayers(p);
         }, {u"ann", u"bob", u"cid"}, {u"ann", u"cid"}, u"1500", u"6", true},
        {"a player in front", [&](g::PlayerList&) {
             std::vector<g::PlayerInfo> p = start;
             p.push_back(Record(u"abe", 2, u"Red", 1000, 1));
             game->SetPlayers(p);
         }, {u"abe", u"ann", u"bob", u"cid"}, {u"ann", u"bob", u"cid"}, u"1500", u"4", true},
        {"a player gone", [&](g::PlayerList&) { game->SetPlayers({start[0], start[2]}); },
         {u"bob", u"cid"}, {u"bob", u"cid"}, u"1500", u"4", true},
        {"the club's type", [&](g::PlayerList&) { game->SetClub(u"Red", 1); },
         {u"ann", u"bob", u"cid"}, {}, u"0", u"4", true},
        {"the mode", [](g::PlayerList& list) { list.SetMode(1); },
         {u"ann", u"bob", u"cid"}, {}, u"1500", u"4", false},
        {"bob's row filled by hand", [](g::PlayerList& list) {
             // Item 1 is bob, in the order ann, bob, cid. The rebuild must notice that the row was
             // filled with another record, although bob's own data did not change.
             auto* row = x::DynamicCast<g::PlayerListNode>(list.GetItem(1));
             ASSERT_NE(row, nullptr);
             row->SetPlayer(Record(u"zed", 2, u"Red", 2000, 9), 3, 100);
         }, {u"ann", u"bob", u"cid"}, {u"ann", u"cid"}, u"1500", u"4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both are reset for each case, because the changes reach the shared game: one case leaves
        // the club's type at 1 and others replace the players.
        game->SetClub(u"Red", 0);
        game->SetPlayers(start);
        x::H<g::PlayerList> list = LoadList();
        ASSERT_NE(list, nullptr);
        list->SetMode(3);
        list->Rebuild();
        // Maps each name to its window before the change. The pointers are compared but not
        // followed, as a replaced row may be gone by then. Looking up a new name such as abe
        // inserts null, which equals no row, so it does not count as kept.
        std::map<std::u16string, const ui::Window*> before;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            before[RowNames(*list)[size_t(i)]] = list->GetItem(i);
        c.change(*list);
        list->Rebuild();
        // This must stop the case on a mismatch: the search for bob below relies on his name being
        // among the rows.
        ASSERT_EQ(RowNames(*list), c.rows);
        Names kept;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            if (before[RowNames(*list)[size_t(i)]] == list->GetItem(i))
                kept.push_back(RowNames(*list)[size_t(i)]);
        EXPECT_EQ(kept, c.kept);
        const std::vector<std::u16string> names = RowNames(*list);
        const auto at = std::find(names.begin(), names.end(), u"bob") - names.begin();
        auto* bob = x::DynamicCast<g::PlayerListNode>(list->GetItem(int32_t(at)));
        ASSERT_NE(bob, nullptr);
        EXPECT_EQ(Text(bob->GetRankingLabel()), c.bobRanking);
        EXPECT_EQ(Text(bob->GetTableLabel()), c.bobTable);
        EXPECT_EQ(Shows(bob->GetStatusIcon()), c.bobStatus);
    }
}

TEST_F(PlayerLists, KeptRowsStandWhereNewRowsWouldAndTheScrolledPlaceStays)
{
    std::vector<g::PlayerInfo> many;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        many.push_back(Record(std::u16string(1, c).c_str(), 2, u"Red", 1500, 1));
    game->SetPlayers(many);
    // Two lists get the same data, scroll and selection. One will keep its rows and the other will
    // make them anew, so the second gives the positions that the first must match.
    x::H<g::PlayerList> fresh = LoadList(), kept = LoadList();
    ASSERT_TRUE(fresh && kept);
    for (g::PlayerList* list : {fresh.GetPtr(), kept.GetPtr()}) {
        list->SetMode(3);
        list->Rebuild();
        ASSERT_TRUE(list->vSlider && list->vSlider->IsVisible()) << "more rows than room";
        // Scrolls down by three rows, so screen positions depend on the slider as well as on the
        // index. The selected index 7 is the player h.
        list->vSlider->SetValue({0, 3 * list->GetItemHeight()});
        ASSERT_TRUE(list->SetSelectedItem(7));
    }
    // The index stays selected, not the player: with c gone the order is a, b, d, e, f, g, h, i,
    // so index 7 is now i.
    many.erase(many.begin() + 2);   // c leaves: the rows below move up one
    game->SetPlayers(many);
    for (int32_t i = 0; i < fresh->GetItemCount(); ++i)   // filled by hand: its rows are all made anew
        x::DynamicCast<g::PlayerListNode>(fresh->GetItem(i))->SetPlayer(many[0], 3, 100);
    kept->Rebuild();
    fresh->Rebuild();
    EXPECT_EQ(RowNames(*kept), RowNames(*fresh));
    EXPECT_EQ(kept->GetSelectedItem(), 7);
    EXPECT_EQ(kept->GetSelectedName(), fresh->GetSelectedName());
    EXPECT_EQ(kept->vSlider->value.y, fresh->vSlider->value.y);
    for (int32_t i = 0; i < kept->GetItemCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept->GetItem(i)->screenPos.y, fresh->GetItem(i)->screenPos.y);
        EXPECT_EQ(kept->GetItem(i)->index, i);
        // Every cell of a row that moved stands on the screen where its row puts it.
        ui::Window* row = kept->GetItem(i);
        ASSERT_EQ(row->GetChildCount(), fresh->GetItem(i)->GetChildCount());
        for (int32_t j = 0; j < row->GetChildCount(); ++j) {
            ui::Window* cell = row->GetChild(j);
            SCOPED_TRACE(j);
            // A cell stores its own absolute position, so moving a kept row is not enough: its
            // cells must move too, or they would be drawn at the old place.
            EXPECT_EQ(cell->screenPos, row->screenPos + cell->GetPos());
            EXPECT_EQ(cell->screenPos, fresh->GetItem(i)->GetChild(j)->screenPos);
        }
    }
}

// A buddy or registered-players list as the dialogs hold it: columns, a size, four headers.
template <class List>
x::H<List> MakeDialogList()
{
    x::H<List> list(new List);
    list->SetColumns({0, 18, 120, 200, 260, 280});
    list->size.SetOffset({360, 200});
    // Four headers are added for name, club or team, ranking and table. They come before
    // LayoutHeaders, which can place just the children that are there.
    for (int32_t i = 0; i < 4; ++i)
        list->AddChild(x::H<ui::GfxButton>(new ui::GfxButton).GetPtr());
    list->LayoutHeaders();
    return list;
}

TEST_F(PlayerLists, AFloodOfPlayersFillsNoMoreRowsThanAListShows)
{
    // What a server says costs the client at most the lists' bounds: records and rows.
    std::vector<g::PlayerInfo> flood;
    // Each record gets a distinct name, so none replaces another. The ratings repeat between 1000
    // and 1499: for i = 777 the remainder is 277 and the rating 1277. The team is not empty,
    // because the registered list leaves out players without one.
    for (int32_t i = 0; i < 100000; ++i) {
        const std::u16string name = u"p" + x::IntToStr(i);
        flood.push_back(Record(name.c_str(), 2, u"Red", 1000 + i % 500, -1, 0, u"team"));
    }
    // The own record comes last, far past the bound, so keeping the first records in order would
    // lose it.
    flood.push_back(Record(u"me", 2, u"Red", 1000, -1, 0, u"team"));
    game->SetPlayers(flood);
    EXPECT_EQ(game->GetPlayers(3, 0).size(), g::kMaxPlayers);
    // A new name past the bound is left out, the own record is always kept.
    game->StorePlayer(Record(u"late", 2, u"Red", 1000, -1));
    EXPECT_EQ(game->FindPlayer(u"late"), nullptr);
    // Storing the own record must work even when the store is full. It updates the entry, and the
    // table goes from -1 to 4.
    game->StorePlayer(Record(u"me", 2, u"Red", 1200, 4));
    ASSERT_NE(game->FindPlayer(u"me"), nullptr);
    EXPECT_EQ(game->FindPlayer(u"me")->table, 4);

    x::H<g::PlayerList> club = LoadList();
    ASSERT_NE(club, nullptr);
    club->SetMode(3);
    x::H<g::RegPlayersList> registered = MakeDialogList<g::RegPlayersList>();
    for (g::PlayerList* list : {club.GetPtr(), (g::PlayerList*)registered.GetPtr()}) {
        list->Rebuild();
        // The check is for equality, so a list must fill up to its bound and then stop. The
        // registered list has its own bound test because it picks its players by team.
        EXPECT_EQ(size_t(list->GetItemCount()), g::kMaxListRows);
    }
}

TEST_F(PlayerLists, APeersNameShowsAsTextOnOneLine)
{
    // Line breaks, colour codes and a terminal's escape: one line, in the row's own colour.
    game->SetPlayers({Record(u"^1a\nb", 2, u"Red", 1500, -1, 0, u"t\x1b[2Jeam^3")});
    // The buddy's name is given raw, exactly as in the record, so both sources must lead to the
    // same single row and text.
    game->SetBuddyList({u"^1a\nb"});
    x::H<g::BuddyList> buddies = MakeDialogList<g::BuddyList>();
    x::H<g::RegPlayersList> registered = MakeDialogList<g::RegPlayersList>();
    registered->SetMode(6);   // the registered players with their teams
    x::H<g::PlayerList> club = LoadList();
    ASSERT_NE(club, nullptr);
    club->SetMode(3);
    for (g::PlayerList* list : {club.GetPtr(), (g::PlayerList*)buddies.GetPtr(), (g::PlayerList*)registered.GetPtr()}) {
        list->Rebuild();
        ASSERT_EQ(list->GetItemCount(), 1);
        const auto* row = x::DynamicCast<g::PlayerListNode>(list->GetItem(0));
        ASSERT_NE(row, nullptr);
        // The caret is dropped but the digit after it stays, so it is plain text and no colour
        // code. The line break becomes a space: "^1a", break, "b" gives "1a b".
        EXPECT_EQ(Text(row->GetNameLabel()), u"1a b");
    }
    // Just the registered row has a team label. The escape character becomes a space and the rest
    // of the sequence stays as ordinary letters, while the caret before the 3 is dropped.
    EXPECT_EQ(Text(x::DynamicCast<g::PlayerListNode>(registered->GetItem(0))->GetTeamLabel()), u"t [2Jeam3");
}

TEST_F(PlayerLists, CreateTakesThePlaceholdersPlace)
{
    x::H<ui::Window> parent(new ui::Window);
    // The placeholder stands between two siblings, so the test can tell a replacement in the same
    // position from one added at the end.
    x::H<ui::Window> before(new ui::Window), placeholder(new ui::Window), after(new ui::Window);
    placeholder->id = 200;
    for (ui::Window* w : {before.GetPtr(), placeholder.GetPtr(), after.GetPtr()})
        parent->AddChild(w);
    placeholder->SetPos({12, 34}, true);
    placeholder->SetSize({320, 150});

    // The returned pointer is not an owning handle: the parent keeps the list as its child. Place,
    // size and id come from the placeholder, the mode from the last argument.
    g::PlayerList* list = g::PlayerList::Create(parent.GetPtr(), 200, 7);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(parent->GetChild(1), list);
    EXPECT_EQ(parent->GetChildCount(), 3);
    EXPECT_EQ(list->GetParent(), parent.GetPtr());
    EXPECT_EQ(list->id, 200);
    EXPECT_EQ(list->GetPos(), (ui::Window::V2{12, 34}));
    EXPECT_EQ(list->size.GetValue(), (ui::Window::V2{320, 150}));
    EXPECT_EQ(list->GetMode(), 7);
    ASSERT_NE(Header(*list, 0), nullptr);
    // The name header starts out pressed, which matches the order that a new list begins with.
    EXPECT_TRUE(Header(*list, 0)->pressed);
    EXPECT_EQ(Header(*list, 2)->size.GetValue().x, 320 - list->GetColumnX(3)) << "headers laid out over the new width";

    // Finds the list by its id among the parent's children. An id that is not there is ignored
    // here, while Create answers null for it and for a null parent, and leaves the existing
    // children in place.
    g::PlayerList::SetListMode(parent.GetPtr(), 200, 2);
    EXPECT_EQ(list->GetMode(), 2);
    g::PlayerList::SetListMode(parent.GetPtr(), 999, 3);   // no such child: nothing
    EXPECT_EQ(g::PlayerList::Create(parent.GetPtr(), 999, 3), nullptr);
    EXPECT_EQ(g::PlayerList::Create(nullptr, 200, 3), nullptr);
    EXPECT_EQ(parent->GetChild(1), list);
}

} // namespace

#endif
