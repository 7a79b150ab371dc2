// The controller's player, table and club lists: the selections by kind, the orders,
// the look-ups and the replacement of the player map.
#include "GameFixture.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

// Makes a full record from one row of the table in SetUp(). The club is kept in `firstText` and
// the entry in `secondText`; a table of -1 means the player sits at none.
g::PlayerInfo Player(const char16_t* name, const char16_t* club, int32_t table, bool flag, int32_t rating,
                     int32_t third, int32_t fourth, int32_t fifth, const char16_t* entry)
{
    g::PlayerInfo p;
    p.name = name;
    p.firstText = club;
    p.table = table;
    p.flag = flag;
    p.rating = rating;
    p.thirdInteger = third;
    p.fourthInteger = fourth;
    p.fifthInteger = fifth;
    p.secondText = entry;
    return p;
}

// A controller filled with six players, three buddies and two kicked names, chosen so that each
// selection and order gives a result that can be told apart from its neighbours by hand.
class GameLists : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Build();
        // The name has to match the record "me" below, since the own tournament entry is looked up
        // through it.
        game->SetCredentials(u"me", u"pw");
        game->SetClub(u"Red", 1);
        // Table 2 is also where Ann and me sit, which is what keeps both out of kind 6.
        game->SetOwnTable(2);
        //                    name     club    table flag rating third fourth fifth entry
        game->SetPlayers({Player(u"bob", u"Red", -1, false, 1200, 5, 1, 2, u""),
                          Player(u"Ann", u"Red", 2, true, 1500, 7, 3, 3, u"cup b"),
                          Player(u"ann", u"Red", 0, true, 1100, 7, 9, 2, u""),
                          Player(u"cid", u"Blue", -1, false, 1300, 1, 2, 2, u"Cup a"),
                          Player(u"dee", u"Red", 1, false, 1500, 2, 4, 1, u""),
                          Player(u"me", u"Red", 2, false, 900, 0, 0, 3, u"own cup")});
        // These records hold names only. Ann and dee are also in the player map and zed is not, so
        // both ways of resolving a buddy are covered.
        game->GetBuddyList() = {Named(u"zed"), Named(u"dee"), Named(u"Ann")};
        // Deliberately not in name order, so that the kept order and the sorted one differ.
        game->GetKickList() = {Named(u"kim"), Named(u"al")};
    }
    static g::PlayerInfo Named(const char16_t* name)
    {
        g::PlayerInfo p;
        p.name = name;
        return p;
    }
    // Reduces a selection to its names, in the order the controller returned them.
    std::vector<std::u16string> Names(int32_t kind, int32_t order)
    {
        std::vector<std::u16string> names;
        for (const g::PlayerInfo* p : game->GetPlayers(kind, order))
            names.push_back(p->name);
        return names;
    }
};

// The map is in code-unit order: "Ann" < "ann" < "bob" < "cid" < "dee" < "me".
TEST_F(GameLists, KindsByOrders)
{
    using N = std::vector<std::u16string>;
    // Ties show that sorting is stable: by rating, Ann and dee both have 1500 and stay in map
    // order, then come bob 1200, ann 1100 and me 900. In kind 6, ann gets in by her flag although
    // she sits at table 0, while cid is free but belongs to another club.
    struct Case {
        int32_t kind, order;
        N expected;
        const char* why;
    } cases[] = {
        {0, 5, {u"Ann", u"ann", u"bob", u"dee", u"me"}, "the current club, exactly, in name order"},
        {3, 5, {u"Ann", u"ann", u"bob", u"dee", u"me"}, "kind 3 is the club's list too"},
        {42, 5, {u"Ann", u"ann", u"bob", u"dee", u"me"}, "and so is any other kind"},
        {1, 5, {u"Ann", u"ann", u"bob", u"me"}, "fifth integer 2 or 3"},
        {2, 5, {u"ann", u"bob"}, "fifth integer 2"},
        {4, 5, {u"ann", u"bob"}, "kind 4 as kind 2"},
        {6, 5, {u"ann", u"bob"}, "free or flagged, never at the own table: Ann and me sit at it, dee is seated"},
        {5, 5, {u"zed", u"dee", u"Ann"}, "the buddies in their order"},
        {7, 5, {u"kim", u"al"}, "the kick list in its order"},
        {8, 5, {u"Ann", u"cid", u"me"}, "the registered players of every club"},
        {0, 0, {u"Ann", u"ann", u"bob", u"dee", u"me"}, "names equal but for case keep their order"},
        {0, 1, {u"Ann", u"dee", u"bob", u"ann", u"me"}, "rating, highest first, equals in order"},
        {0, 2, {u"Ann", u"ann", u"bob", u"dee", u"me"}, "third integer, highest first"},
        {0, 3, {u"bob", u"ann", u"dee", u"Ann", u"me"}, "table, lowest first, none before any"},
        {0, 4, {u"ann", u"dee", u"Ann", u"bob", u"me"}, "fourth integer, highest first"},
        {8, 6, {u"cid", u"Ann", u"me"}, "entry, case aside"},
        {7, 0, {u"al", u"kim"}, "the kick list sorted by name"},
        {0, 99, {u"Ann", u"ann", u"bob", u"dee", u"me"}, "an unknown order leaves the selection's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Names(c.kind, c.order), c.expected) << "kind " << c.kind << " order " << c.order;
    }
}

// '_' lies between the upper and the lower letters: only lower-case keys put it first.
TEST_F(GameLists, NameOrderComparesLowerCaseAndKeepsEqualsInSelectionOrder)
{
    // As lower-case keys, "Al" and "al" are equal, and so are "bo" and "BO"; each pair keeps the
    // order given here. With upper-case keys "_x" would come last, since '_' follows 'Z'.
    game->GetKickList() = {Named(u"bo"), Named(u"Al"), Named(u"_x"), Named(u"BO"), Named(u"al")};
    EXPECT_EQ(Names(7, 0), (std::vector<std::u16string>{u"_x", u"Al", u"al", u"bo", u"BO"}));
}

TEST_F(GameLists, BuddiesOnlineShowTheirFullRecordAndOfflineOnesTheirName)
{
    const std::vector<g::PlayerInfo*> buddies = game->GetPlayers(5, 5);
    ASSERT_EQ(buddies.size(), 3u);
    // Compared by address: an offline buddy is the list's own entry, not a copy, so the pointer
    // depends on that list staying as it is.
    EXPECT_EQ(buddies[0], &game->GetBuddyList()[0]) << "zed is offline";
    EXPECT_EQ(buddies[1], game->FindPlayer(u"dee"));
    // The buddy entry was made with a name alone, so this rating can only come from the player
    // map.
    EXPECT_EQ(buddies[1]->rating, 1500);
    EXPECT_TRUE(game->IsBuddy(u"Ann"));
    // A player called "ann" exists, but the buddy list is matched with case, and it holds only
    // "Ann".
    EXPECT_FALSE(game->IsBuddy(u"ann"));
}

TEST_F(GameLists, LookUpsAndTheReplacedMap)
{
    // An empty name finds nobody, and "ANN" matches neither "Ann" nor "ann": the look-up is exact.
    EXPECT_EQ(game->FindPlayer(u""), nullptr);
    EXPECT_EQ(game->FindPlayer(u"ANN"), nullptr);
    ASSERT_NE(game->FindPlayer(u"ann"), nullptr);
    EXPECT_EQ(game->GetTournamentEntry(), u"own cup");

    // The second "x" differs in table and rating to show which one stays, and the own record now
    // says table 5 to set it against the own table of 2.
    game->SetPlayers({Player(u"x", u"Red", 1, false, 1, 0, 0, 0, u""), Player(u"x", u"Red", 3, false, 2, 0, 0, 0, u""),
                      Player(u"me", u"Red", 5, false, 0, 0, 0, 0, u"")});
    ASSERT_NE(game->FindPlayer(u"x"), nullptr);
    EXPECT_EQ(game->FindPlayer(u"x")->rating, 2) << "the last of two alike wins";
    EXPECT_EQ(game->FindPlayer(u"ann"), nullptr) << "the map was replaced, not merged";
    EXPECT_EQ(game->GetTournamentEntry(), u"") << "the own record's entry, even an empty one";
    EXPECT_EQ(game->GetOwnTable(), 2) << "only the single-player update moves the own table";
}

TEST_F(GameLists, TablesAndClubsByIndex)
{
    std::vector<g::GameInfo> tables(2);
    tables[1].AddWatcher(u"w1");
    tables[1].AddWatcher(u"w2");
    game->SetTables(tables);
    // Indexes run from 0 to size - 1; both -1 and the size itself, 2, give null.
    EXPECT_EQ(game->GetTable(-1), nullptr);
    EXPECT_EQ(game->GetTable(2), nullptr);
    ASSERT_NE(game->GetTable(1), nullptr);
    EXPECT_EQ(game->GetTables().size(), 2u);
    EXPECT_EQ(game->GetTables()[1], game->GetTable(1));
    // Only this call names a table that exists. The next two use 2 and -1, which are out of range,
    // so they must leave w2 in place at table 1.
    game->RemoveSpectator(u"w1", 1);
    game->RemoveSpectator(u"w2", 2);
    game->RemoveSpectator(u"w2", -1);
    // The separator stands before a name even when it is the only watcher left.
    EXPECT_EQ(game->GetTable(1)->GetWatchersText(), u", w2");

    // The club list is still empty, so even index 0 gives null; after the resize to two, 1 is the
    // last valid index.
    EXPECT_EQ(game->GetClub(0), nullptr);
    game->GetClubList().resize(2);
    EXPECT_NE(game->GetClub(1), nullptr);
    EXPECT_EQ(game->GetClub(2), nullptr);
    EXPECT_EQ(game->GetClub(-1), nullptr);
}

} // namespace

#endif
