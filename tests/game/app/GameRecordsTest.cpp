// The records of players, tables and tournaments: filling from the wire's player record,
// seating, spectators, the one-line description and the dump.
#include "base/xException.h"
#include "base/xLog.h"
#include "game/app/controller/game_records.h"
#include "game/protocol/msg_players.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlayerInfo, FillsFromThePlayerRecordFieldByField)
{
    snMsg::PlayerRecord record;
    record.name = u"Ann";
    record.playerType = 3;
    // The byte 255 read as a signed one is -1, the value the filled record shows for a player at
    // no table.
    record.table = int8_t(uint8_t(255));   // no table, as the wire's byte 255
    // Neither 0 nor 1, to show that a number other than 1 also sets the flag.
    record.keptFlag = 7;
    record.keptText = u"Crucible";
    record.rating = 1510;
    record.tournamentRanking = 12;
    record.tableStar = 9;
    record.keptNumber1 = 2;
    record.keptNumber2 = 44;
    record.lastText = u"Spring Cup";
    g::PlayerInfo info;
    EXPECT_FALSE(info.IsValid());
    EXPECT_EQ(info.fourthInteger, -1);
    info.FillFromRecord(record);
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.name, u"Ann");
    EXPECT_EQ(info.table, -1);
    EXPECT_TRUE(info.flag);
    EXPECT_EQ(info.firstText, u"Crucible");
    EXPECT_EQ(info.secondText, u"Spring Cup");
    EXPECT_EQ(info.playerType, 3);
    EXPECT_EQ(info.rating, 1510);
    // The record and the wire name their fields differently: tableStar lands in smallValue,
    // tournamentRanking in thirdInteger, keptNumber1 and keptNumber2 in fifthInteger and
    // sixthInteger. The numbers all differ, so two swapped fields would fail here.
    EXPECT_EQ(info.smallValue, 9);
    EXPECT_EQ(info.thirdInteger, 12);
    EXPECT_EQ(info.fourthInteger, -1) << "not on the wire: stays as built";
    EXPECT_EQ(info.fifthInteger, 2);
    EXPECT_EQ(info.sixthInteger, 44);

    // Filling a second time replaces the old value: the player who was at no table is now at table
    // 4.
    record.table = 4;
    info.FillFromRecord(record);
    EXPECT_EQ(info.table, 4);
}

// The table list reaction seats the i-th name as player i mod 2 of team i div 2.
TEST(GameInfo, SeatingFollowsThePlayersCountAndRefusesDoublesAndBadSeats)
{
    // playersCount is the number of players in a team, and a seat is 2 * team + player. With a
    // count of 1, B (player 1 of team 0) and D (player 1 of team 1) are refused, while C (player 0
    // of team 1) gets seat 2.
    struct Case {
        const char* why;
        int32_t playersCount;
        std::array<std::u16string, 4> expected;
    } cases[] = {
        {"one against one: list positions 0 and 2 only", 1, {u"A", u"", u"C", u""}},
        {"two against two: every seat", 2, {u"A", u"B", u"C", u"D"}},
        {"no players count: nobody", 0, {u"", u"", u"", u""}},
    };
    const std::u16string names[] = {u"A", u"B", u"C", u"D"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g::GameInfo info;
        info.playersCount = c.playersCount;
        for (int32_t i = 0; i < 4; ++i)
            info.AddPlayer(i % 2, i / 2, names[i]);
        EXPECT_EQ(info.players, c.expected);
    }

    g::GameInfo info;
    // Two a team opens all four seats, so none of the refusals below can come from the count
    // alone.
    info.playersCount = 2;
    info.AddPlayer(0, 0, u"A");
    info.AddPlayer(0, 0, u"B");    // the seat is taken
    info.AddPlayer(1, 1, u"A");    // already seated elsewhere
    info.AddPlayer(1, 0, u"");     // no name
    // Would be seat 2 * 2 + 0 = 4, one past the end of the four.
    info.AddPlayer(0, 2, u"E");    // no such team
    info.AddPlayer(2, 0, u"F");    // no such player, even though 2 * 0 + 2 is a seat
    // 2 * 1 - 1 = 1 is a real and free seat, so checking the computed seat is not enough: the
    // player number must be checked by itself.
    info.AddPlayer(-1, 1, u"G");
    // Refused calls report nothing and leave the seats as they were, unlike an empty watcher name,
    // which throws.
    EXPECT_EQ(info.players, (std::array<std::u16string, 4>{u"A", u"", u"", u""}));
    EXPECT_EQ(info.GetPlayer(0, 0), u"A");
    // A place that doesn't exist reads as an empty name, just like a free seat.
    EXPECT_EQ(info.GetPlayer(2, 0), u"");
    EXPECT_EQ(info.GetPlayer(0, -1), u"");
}

TEST(GameInfo, WatchersKeepTheirPlacesWhenOneLeaves)
{
    g::GameInfo info;
    try {
        info.AddWatcher(u"");
        FAIL() << "an empty watcher was taken";
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"Invalid watcher name.");
    }
    info.AddWatcher(u"Ann");
    info.AddWatcher(u"Bob");
    // A name already in the list is not added again, which is why three places and not four are
    // counted below.
    info.AddWatcher(u"Ann");
    info.AddWatcher(u"Cid");
    EXPECT_EQ(info.GetWatchersText(), u"Ann, Bob, Cid");
    // Leaving blanks the place and does not erase it, so Cid stays at index 2; the text keeps both
    // separators around the gap.
    info.RemoveWatcher(u"Bob");
    info.RemoveWatcher(u"Nobody");
    EXPECT_EQ(info.GetWatchersText(), u"Ann, , Cid");
    // The size counts blank places too, so it is not the number of people watching.
    EXPECT_EQ(info.watchers.size(), 3u);
}

// Without a text table every text is its key, which shows which key was taken.
TEST(GameInfo, DescriptionTable)
{
    // The rows that expect an empty text each have a single value out of order, so one bad value
    // is enough to drop the whole description. A shot time of zero or less is different: it just
    // leaves its own part out.
    struct Case {
        const char* why;
        bool valid;
        int32_t type, difficulty, access, shotTime;
        bool rated;
        const char16_t* expected;
    } cases[] = {
        {"everything", true, 1, 2, 3, 30, true,
         u"UI.Game.Type.Snooker^7, UI.Game.Difficulty.Professional UI.Game.Text.Level^7, UI.Game.Scoring.Rated"
         u"^7, UI.Game.Text.ShotTime^7: 30 UI.Game.Text.Seconds^7, UI.Game.Access.Private"},
        {"no shot time: no shot-time part", true, 3, 1, 4, 0, false,
         u"UI.Game.Type.MiniSnooker^7, UI.Game.Difficulty.Amateur UI.Game.Text.Level^7, UI.Game.Scoring.NonRated"
         u"^7, UI.Game.Access.Member"},
        {"negative shot time", true, 2, 1, 1, -5, false,
         u"UI.Game.Type.ShortSnooker^7, UI.Game.Difficulty.Amateur UI.Game.Text.Level^7, UI.Game.Scoring.NonRated"
         u"^7, UI.Game.Access.Public"},
        {"not filled from a message", false, 1, 1, 1, 0, false, u""},
        {"a practice type", true, 4, 1, 1, 0, false, u""},
        {"difficulty 0", true, 1, 0, 1, 0, false, u""},
        {"access 0", true, 1, 1, 0, 0, false, u""},
        {"access beyond the list", true, 1, 1, 5, 0, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g::GameInfo info;
        // The fields are set by hand here, so the flag has to be set as well; without it the
        // description is empty even when every value is good.
        info.SetValid(c.valid);
        info.gameType = c.type;
        info.difficulty = c.difficulty;
        info.access = c.access;
        info.shotTime = c.shotTime;
        info.rated = c.rated;
        EXPECT_EQ(info.GetDescription(), c.expected);
    }
}

// Turns a log file into text that can be compared: the first two bytes are skipped and carriage
// returns dropped, so the expected text can be written with plain \n. A file of two bytes or fewer
// gives an empty text.
std::u16string ReadUtf16(const test::TempFolder& folder, const std::string& name)
{
    const std::vector<uint8_t> bytes = folder.Read(name);
    std::u16string text;
    // Low byte first: 41 00 becomes 0x0041, "A". The condition looks at i + 1, so an odd byte at
    // the end is left out and never read past.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        if (char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8); unit != u'\r')
            text += unit;
    return text;
}

TEST(GameInfo, DumpAfterTheMiddleOfThreeWatchersLeft)
{
    test::TempFolder folder;
    g::GameInfo info;
    info.table = 3;
    info.gameType = 2;
    info.playersCount = 1;
    info.difficulty = 9;   // outside the list
    info.access = 1;
    info.rated = true;
    info.raceTo = 5;
    info.shotTime = 40;
    info.tableColour = 6;   // never dumped
    info.AddPlayer(0, 0, u"Ann");
    // Player 0 of team 1 sits on seat 2, so the dump shows Bob as Player2 and leaves Player1 and
    // Player3 empty.
    info.AddPlayer(0, 1, u"Bob");
    for (const char16_t* name : {u"Cid", u"Dee", u"Eve"})
        info.AddWatcher(name);
    // The blank place is dumped as well, so Eve stays Watcher2.
    info.RemoveWatcher(u"Dee");
    {
        // The inner block ends the log's life before the file is read back, so nothing it may
        // still hold is missed.
        x::file::Log log(folder.Path(u"info.log"));
        info.Dump(log);
    }
    // Free seats and blank watchers keep their line, with the space after the colon. Difficulty 9
    // has no name and comes out as Unknown.
    EXPECT_EQ(ReadUtf16(folder, "info.log"), u"GameInfo\n"
                                             u"{\n"
                                             u"  Table: 3\n"
                                             u"  Type: EGameType_ShortSnooker\n"
                                             u"  PlayersNum: EGamePlayersCount_1x1\n"
                                             u"  Diff: Unknown\n"
                                             u"  Access: EGameAccess_Public\n"
                                             u"  Rated: 1\n"
                                             u"  RaceTo: 5\n"
                                             u"  ShootTime: 40\n"
                                             u"  Players\n"
                                             u"  {\n"
                                             u"    Player0: Ann\n"
                                             u"    Player1: \n"
                                             u"    Player2: Bob\n"
                                             u"    Player3: \n"
                                             u"  } //Players\n"
                                             u"  Watchers\n"
                                             u"  {\n"
                                             u"    Watcher0: Cid\n"
                                             u"    Watcher1: \n"
                                             u"    Watcher2: Eve\n"
                                             u"  } //Watchers\n"
                                             u"} //GameInfo\n");
}

TEST(GameRecords, CopiesCarryTheValidFlagAndEveryField)
{
    g::TournamentInfo trn;
    trn.name = u"Cup";
    trn.firstCount = 3;
    // 45000.5 has an exact binary form, so comparing the copied double for equality is sound.
    trn.start = 45000.5;
    trn.SetValid(true);
    const g::TournamentInfo copy = trn;
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.name, u"Cup");
    EXPECT_EQ(copy.firstCount, 3);
    EXPECT_EQ(copy.start, 45000.5);
}

} // namespace
