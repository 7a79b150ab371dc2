// One row of a player list filled from a player record, by the list's mode: the name and
// its rating colour as drawn, the icons, and the club, team, ranking and table columns.
#include "PlayerListFixture.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::PlayerListFixture;
using gametest::Record;

constexpr float kWide = 1000;   // no name is cut

// Picks the list class that NewRow builds, and with it the row template. SCOPED_TRACE prints the
// value as a number, 0 to 2 in this order.
enum RowKind { kPlayerRow, kBuddyRow, kRegRow };

class PlayerListRows : public PlayerListFixture {
protected:
    // Makes the row through a list's own NewRow, so it carries the template of that list class.
    // The list is held just for this call, while the row is returned in its own handle. No list
    // lays the row out afterwards, so it gets a fixed place and a size of 400 by 20 here. A null
    // row is passed on, and callers must assert on it before use.
    x::H<g::PlayerListNode> NewRow(RowKind kind)
    {
        x::H<g::PlayerList> list(kind == kPlayerRow  ? new g::PlayerList
                                 : kind == kBuddyRow ? new g::BuddyList
                                                     : new g::RegPlayersList);
        x::H<g::PlayerListNode> row = list->NewRow();
        if (row) {
            row->pos.SetOffset({0, 0});
            row->size.SetOffset({400, 20});
        }
        return row;
    }
    // Alpha is 1, so even black packs to a non-zero value. That leaves 0 free in the case table as
    // the mark for a colour that is not asserted.
    static uint32_t Argb(float r, float g, float b) { return zo::ColorToARGB({r, g, b, 1}); }
};

TEST_F(PlayerListRows, TheTemplatesGiveEachKindItsRoles)
{
    struct Case {
        RowKind kind;
        bool club, team;
    } cases[] = {{kPlayerRow, false, false}, {kBuddyRow, true, false}, {kRegRow, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        x::H<g::PlayerListNode> row = NewRow(c.kind);
        ASSERT_NE(row, nullptr) << "the row template loads as a player row";
        EXPECT_NE(row->GetMembershipIcon(), nullptr);
        EXPECT_NE(row->GetNameLabel(), nullptr);
        // Comparing presence with the flag checks both directions: a buddy row must have a club
        // label, and a plain row must not.
        EXPECT_EQ(row->GetClubLabel() != nullptr, c.club);
        EXPECT_EQ(row->GetTeamLabel() != nullptr, c.team);
        EXPECT_NE(row->GetRankingLabel(), nullptr);
        EXPECT_NE(row->GetStatusIcon(), nullptr);
        EXPECT_NE(row->GetTableLabel(), nullptr);
        x::H<ui::Window> copy(row->Clone());
        auto* cloned = x::DynamicCast<g::PlayerListNode>(copy.GetPtr());
        ASSERT_NE(cloned, nullptr);
        // Only the registered row has both labels. For the other two kinds the missing team label
        // makes the left side false, which matches their flag.
        EXPECT_EQ(cloned->GetTableLabel() != nullptr && cloned->GetTeamLabel() != nullptr, c.team)
            << "a copy keeps the positions";
    }
}

TEST_F(PlayerListRows, ModeByRecordTable)
{
    struct Case {
        const char* why;
        RowKind kind;
        int32_t mode;
        g::PlayerInfo record;
        int32_t clubType;
        uint32_t colour;   // of the drawn name; 0: not asserted
        const char16_t* table;
        const char16_t* ranking;
        const char16_t* club;   // <none> where the row has no such label
        const char16_t* team;
        bool icon, status;
    };
    // The rating cases sit on both sides of a bound: 999 is red and 1000 green, 1400 green and
    // 1401 magenta, 2200 cyan and 2201 yellow. Player type 1 overrides the rating, so 2500 is
    // still black.
    const uint32_t red = Argb(1, 0, 0), green = Argb(0, 1, 0), magenta = Argb(1, 0, 1), cyan = Argb(0, 1, 1),
                   yellow = Argb(1, 1, 0), black = Argb(0, 0, 0);
    // The table column counts from one while the record counts from zero, and a set mark adds a
    // star: table 4 with mark 1 reads "5 *". A table of -1 reads "N/A". The mode then decides what
    // is left blank: modes 2 and 8 show no table, mode 8 no ranking either, and modes 1, 2, 6 and
    // 8 hide the status icon.
    const Case cases[] = {
        {"999 is red; table 0 is the first", kPlayerRow, 3, Record(u"ann", 2, u"Red", 999, 0), 0, red, u"1", u"999", u"<none>", u"<none>", true, true},
        {"1000 is green; no table is N/A with the bar icon", kPlayerRow, 3, Record(u"ann", 2, u"Red", 1000, -1), 0, green, u"N/A", u"1000", u"<none>", u"<none>", true, true},
        {"1400 still green", kPlayerRow, 0, Record(u"ann", 3, u"Red", 1400, 1), 0, green, u"2", u"1400", u"<none>", u"<none>", true, true},
        {"1401 magenta, a marked table", kPlayerRow, 0, Record(u"ann", 4, u"Red", 1401, 4, 1), 0, magenta, u"5 *", u"1401", u"<none>", u"<none>", true, true},
        {"1800 magenta", kPlayerRow, 7, Record(u"ann", 2, u"Red", 1800, 2), 0, magenta, u"3", u"1800", u"<none>", u"<none>", true, true},
        {"2200 cyan", kPlayerRow, 3, Record(u"ann", 2, u"Red", 2200, 2), 0, cyan, u"3", u"2200", u"<none>", u"<none>", true, true},
        {"2201 yellow", kPlayerRow, 3, Record(u"ann", 2, u"Red", 2201, 2), 0, yellow, u"3", u"2201", u"<none>", u"<none>", true, true},
        {"a visitor is black whatever the rating", kPlayerRow, 3, Record(u"ann", 1, u"Red", 2500, 2), 0, black, u"3", u"2500", u"<none>", u"<none>", true, true},
        {"the tables screen has no status icon", kPlayerRow, 1, Record(u"ann", 2, u"Red", 1200, 0), 0, green, u"1", u"1200", u"<none>", u"<none>", true, false},
        {"the bar shows no table", kPlayerRow, 2, Record(u"ann", 2, u"Red", 1200, 3), 0, green, u"", u"1200", u"<none>", u"<none>", true, false},
        {"the kick list shows no ranking and no table", kPlayerRow, 8, Record(u"ann", 2, u"Red", 1200, 3), 0, green, u"", u"", u"<none>", u"<none>", true, false},
        {"a club with types ranks by the third integer", kPlayerRow, 3, Record(u"ann", 2, u"Red", 1200, 3, 0, u"", 77), 1, green, u"4", u"77", u"<none>", u"<none>", true, true},
        {"an unknown membership has no icon", kPlayerRow, 3, Record(u"ann", 5, u"Red", 1200, 3), 0, green, u"4", u"1200", u"<none>", u"<none>", false, true},
        {"type 0 is offline without icons", kPlayerRow, 3, Record(u"ann", 0, u"Red", 1200, 3), 0, 0, u"offline", u"", u"<none>", u"<none>", false, false},
        {"no club is offline without icons", kPlayerRow, 3, Record(u"ann", 2, u"", 1200, 3), 0, 0, u"offline", u"", u"<none>", u"<none>", false, false},
        {"a buddy shows the club", kBuddyRow, 5, Record(u"ann", 2, u"Blue", 1200, -1), 0, green, u"N/A", u"1200", u"Blue", u"<none>", true, true},
        {"a buddy row in the bar", kBuddyRow, 2, Record(u"ann", 2, u"Blue", 1200, 1), 0, green, u"", u"1200", u"Blue", u"<none>", true, false},
        {"registered here: the table", kRegRow, 6, Record(u"ann", 2, u"Red", 1200, 0, 1, u"cup"), 0, green, u"1 *", u"1200", u"<none>", u"cup", true, false},
        {"registered elsewhere: offline", kRegRow, 6, Record(u"ann", 2, u"Blue", 1200, 0, 0, u"cup"), 0, green, u"offline", u"1200", u"<none>", u"cup", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The own club is Red in each case. Its type picks the source of the ranking: with type 0
        // the rating 1200 is shown, with type 1 the record's third integer, 77. The registered
        // rows also depend on the club, since a Blue record reads "offline" there although it has
        // a table.
        game->SetClub(u"Red", c.clubType);
        // A new row for each case, so no icon or text from the case before can satisfy a check.
        x::H<g::PlayerListNode> row = NewRow(c.kind);
        ASSERT_NE(row, nullptr);
        row->SetPlayer(c.record, c.mode, kWide);
        EXPECT_EQ(Text(row->GetNameLabel()), u"ann");
        EXPECT_EQ(Text(row->GetTableLabel()), c.table);
        EXPECT_EQ(Text(row->GetRankingLabel()), c.ranking);
        EXPECT_EQ(Text(row->GetClubLabel()), c.club);
        EXPECT_EQ(Text(row->GetTeamLabel()), c.team);
        EXPECT_EQ(Shows(row->GetMembershipIcon()), c.icon);
        EXPECT_EQ(Shows(row->GetStatusIcon()), c.status);
        if (!c.icon)
            EXPECT_EQ(row->GetMembershipIcon()->image, nullptr) << "the picture is released";
        if (c.colour != 0) {
            const std::vector<uint32_t> drawn = DrawnColours(*row->GetNameLabel());
            // The count must be asserted first: with nothing drawn, the loop below would have no
            // colour to compare and would pass.
            ASSERT_EQ(drawn.size(), 3u) << "three letters drawn";
            for (uint32_t colour : drawn)
                EXPECT_EQ(colour, c.colour) << std::hex << colour;
        }
    }
}

TEST_F(PlayerListRows, ALongNameIsCutToTheWidthUnlessTooFewLettersFit)
{
    // The box font is 6 wide per letter, so width / 6 letters fit. A name that is too long keeps
    // that count less three, and the mark takes the three places: 30 / 6 = 5 gives two letters and
    // "...". At 18 three fit, which leaves no letter before the mark. At 17 just two fit, too few
    // for the mark, so the name stays whole.
    struct Case {
        const char16_t* name;
        float width;
        const char16_t* shown;
    } cases[] = {
        {u"abcde", 30, u"abcde"},          // 5 letters of 6 fit exactly
        {u"abcdefgh", 30, u"ab..."},       // 5 fit: two letters and the mark
        {u"abcdefgh", 17, u"abcdefgh"},    // 2 fit: left whole
        {u"abcdefgh", 18, u"..."},         // 3 fit: the mark alone
        {u"", 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.name) + " in " + std::to_string(c.width));
        x::H<g::PlayerListNode> row = NewRow(kPlayerRow);
        ASSERT_NE(row, nullptr);
        // The font has to be in place before SetPlayer, because the name is measured and cut
        // during that call.
        row->GetNameLabel()->text.font = gametest::BoxFonts::BoxFont();
        // The cut follows the width passed here, not the row's own width of 400.
        row->SetPlayer(Record(c.name, 2, u"Red", 1200, 0), 3, c.width);
        EXPECT_EQ(Text(row->GetNameLabel()), c.shown);
    }
}

TEST_F(PlayerListRows, AnOfflineRecordReusesARowThatShowedAPlayer)
{
    x::H<g::PlayerListNode> row = NewRow(kBuddyRow);
    ASSERT_NE(row, nullptr);
    row->SetPlayer(Record(u"ann", 2, u"Red", 1200, 0), 5, kWide);
    // The icon must show first, otherwise finding it hidden after the second fill would prove
    // nothing about reuse.
    ASSERT_TRUE(Shows(row->GetStatusIcon()));
    // Type 0 and an empty club each make a record offline. The refill must replace the name and
    // table texts and also take back both icons that the first record switched on.
    row->SetPlayer(Record(u"zed", 0, u"", 0, -1), 5, kWide);
    EXPECT_EQ(Text(row->GetNameLabel()), u"zed");
    EXPECT_EQ(Text(row->GetTableLabel()), u"offline");
    EXPECT_FALSE(Shows(row->GetMembershipIcon()));
    EXPECT_FALSE(Shows(row->GetStatusIcon()));
    // The status icon ends fully transparent, with its four channels at 0, so the colour of the
    // former player does not stay behind.
    EXPECT_EQ(row->GetStatusIcon()->color.GetValue(), (x::Color4_<float>{0, 0, 0, 0}));
}

} // namespace

#endif
