// What a player reads on the HUD, read back from the layout's windows after each step:
// the status line, the "Next: " line and its icons, the score and join panels, the chalk
// bar and the shot clock.
#include "tests/game/referee/RefereeFixture.h"

#include <gtest/gtest.h>

namespace {

using refereetest::RefereeTest;
using Colour = x::Color4_<float>;

// Drives the referee through its fields and setters, then checks the text, colour and visibility
// of HUD windows looked up by id. The lookup helpers take a window id and, for windows inside a
// panel, the panel's id: 103 for the scores, 106 for joining. Fields such as State or
// shot.BookedBallType are written directly, so a call such as UpdateStatus, SetCurrentPlayer or
// Update has to come between the write and the check. The case tables run against one referee, so
// each round first resets what the round before could have left behind.
TEST_F(RefereeTest, TheStatusLineFollowsStateWatcherAndGameEnd)
{
    struct Case {
        int32_t state;
        const char16_t* text;   // null: the text stays as it was
        bool seated, watcher, seatedAfterEnd, watcherAfterEnd;
    } cases[] = {
        {0,  u"Not created",          true,  false, true,  false},
        {1,  u"Press Start button",   true,  false, true,  false},
        {2,  u"Waiting for Opponent", true,  false, true,  false},
        {3,  u"Select ball",          true,  true,  true,  true},
        {4,  u"Select target",        true,  true,  true,  true},
        {5,  u"Nominate ball",        true,  true,  true,  true},
        {6,  u"Take aim",             true,  true,  true,  true},
        {7,  nullptr,                 false, false, false, false},
        {8,  u"Press Start button",   false, false, true,  false},
        {9,  u"Frame over",           true,  true,  true,  true},
        {10, nullptr,                 false, false, false, false},
        {11, nullptr,                 false, false, false, false},
    };
    for (const Case& c : cases) {
        // The two bits of variant pick the column of the case: bit 0 is the watcher, bit 1 the
        // game's end. State 8 is therefore shown only for variant 2, a seated player after the
        // end.
        for (int variant = 0; variant < 4; ++variant) {
            const bool watcher = variant & 1, gameEnd = variant & 2;
            SCOPED_TRACE(testing::Message() << "state " << c.state << " watcher " << watcher << " end " << gameEnd);
            // A known text and a visible label go in first, so that a state which keeps the text
            // (7, 10 and 11) can be told from one that writes it, and hiding has to be done by
            // UpdateStatus itself.
            Label(9)->SetText(u"before");
            Label(9)->SetVisible(true);
            ref->State = c.state;
            ref->Watcher = watcher;
            ref->GameEnd = gameEnd;
            ref->UpdateStatus();
            EXPECT_EQ(Text(9), c.text ? c.text : u"before");
            const bool shown[4] = {c.seated, c.watcher, c.seatedAfterEnd, c.watcherAfterEnd};
            EXPECT_EQ(Shown(9), shown[variant]);
        }
    }
}

TEST_F(RefereeTest, TheNextLineIsColouredByTheBallOnWithItsIcons)
{
    // A grey that no case expects, so a colour left alone cannot pass for one that was set.
    const Colour before{0.5f, 0.5f, 0.5f, 0.5f};
    struct Case {
        int32_t on;
        bool unchanged;
        Colour colour;
        uint32_t icons;   // bit k: icon 41 + k
    } cases[] = {
        {-1, false, {1.0f, 1.0f, 1.0f, 1.0f}, 0x7E},
        {0,  true,  {},                       0},
        {1,  false, {1.0f, 0.3f, 0.3f, 1.0f}, 0x01},
        {2,  false, {1.0f, 1.0f, 0.3f, 1.0f}, 0x02},
        {3,  false, {0.3f, 1.0f, 0.3f, 1.0f}, 0x04},
        {4,  false, {0.6f, 0.3f, 0.0f, 1.0f}, 0x08},
        {5,  false, {0.3f, 0.3f, 1.0f, 1.0f}, 0x10},
        {6,  false, {1.0f, 0.6f, 0.6f, 1.0f}, 0x20},
        {7,  false, {0.2f, 0.2f, 0.2f, 1.0f}, 0x40},
        {8,  true,  {},                       0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        Label(10)->SetTextColor(before);
        // A ball nominated earlier would override the ball on, so it is cleared before each case.
        ref->shot.BookedBallType = -1;
        ref->SetBallOnType(c.on, false);
        EXPECT_EQ(Text(10), u"Next: ");
        EXPECT_EQ(TextColour(10), c.unchanged ? before : c.colour);
        // The shift binds before the mask. Ball on 3 has icons 0x04, so only k = 2 is set and only
        // icon 43 may show; 0x7E for "any colour" gives icons 42 to 47 without 41.
        for (int32_t k = 0; k < 7; ++k)
            EXPECT_EQ(Shown(41 + k), (c.icons >> k & 1) != 0) << 41 + k;
    }
    // A nominated ball wins over the ball on.
    ref->shot.BallOnType = 1;
    // Both values are set at once and disagree: 1 alone would give the red text and icon 41, 7
    // gives the dark text and icon 47.
    ref->shot.BookedBallType = 7;
    ref->UpdateStatus();
    EXPECT_EQ(TextColour(10), (Colour{0.2f, 0.2f, 0.2f, 1.0f}));
    EXPECT_TRUE(Shown(47));
    EXPECT_FALSE(Shown(41));
    // While a ball is nominated, every colour's icon is there to be clicked.
    ref->shot.BookedBallType = -1;
    ref->State = g::ERefereeState_NominateBall;
    ref->UpdateStatus();
    EXPECT_EQ(Text(9), u"Nominate ball");
    for (int32_t k = 0; k < 7; ++k)
        EXPECT_EQ(Shown(41 + k), k > 0) << 41 + k;
}

// The panel is filled by several setters, and the layout of each text depends on the seat: even
// seats put the name before the score, odd seats the score before the name.
TEST_F(RefereeTest, TheScorePanelShowsTwoOrFourSeatsAndTheChalk)
{
    g::SnookerTable& table = Table();
    SeatPlayers(2);
    EXPECT_FALSE(Shown(2, 103));
    EXPECT_FALSE(Shown(15, 103));
    ref->SetScores(17, 4, 0, 0);
    ref->SetFrames(2, 1, 5);
    ref->SetCurrentBreak(9);
    // Chalk is a plain field, so it is set before SetCurrentPlayer, which carries it to the bar
    // and to the cue. Three units give 0.75 in both.
    ref->players[1].Chalk = 3;
    ref->SetCurrentPlayer(1);
    EXPECT_EQ(Text(0, 103), u" ann  17");
    EXPECT_EQ(Text(1, 103), u" 4  bob");
    EXPECT_EQ(Text(90, 103), u"2  (5)  1");
    EXPECT_EQ(Text(17, 103), u"Current break: 9");
    EXPECT_EQ(Text(14, 103), u"Points on table: 0") << "the frame has not started";
    EXPECT_EQ(Text(11, 103), u"") << "no team score with two seats";
    auto* chalk = x::DynamicCast<ui::GfxProgress>(hud->FindChild(30));
    EXPECT_FLOAT_EQ(chalk->value, 0.75f);
    EXPECT_FLOAT_EQ(table.cue->chalkFactor, 0.75f);

    // The same panel grows from two seats to four, which must bring back the windows that were
    // hidden above.
    SeatPlayers(4);
    ASSERT_TRUE(ref->StartFrame(false));
    for (int32_t id : {2, 3, 11, 15, 16})
        EXPECT_TRUE(Shown(id, 103)) << id;
    ref->SetScores(1, 2, 3, 4);
    ref->SetCurrentPlayer(2);
    EXPECT_EQ(Text(2, 103), u" cid  3");
    EXPECT_EQ(Text(3, 103), u" 4  dan");
    // Partners sit opposite each other: seats 0 and 2 make 1 + 3 = 4, seats 1 and 3 make 2 + 4 =
    // 6.
    EXPECT_EQ(Text(11, 103), u"4 : 6");
    // A full rack: 15 reds, each with a black, is 15 × 8 = 120, and the six colours add 27.
    EXPECT_EQ(Text(14, 103), u"Points on table: 147");
    // Only the player whose turn it is has white text; the other three are dimmed.
    EXPECT_EQ(TextColour(2, 103), (Colour{1, 1, 1, 1}));
    for (int32_t id : {0, 1, 3})
        EXPECT_EQ(TextColour(id, 103), (Colour{0.4f, 0.4f, 0.4f, 1})) << id;
    // The bar follows the current player, so seat 1's 0.75 from the two-seat part must not linger.
    EXPECT_FLOAT_EQ(chalk->value, 0.0f);
}

TEST_F(RefereeTest, TheJoinPanelOffersTheFreeSeats)
{
    Table();
    SeatPlayers(4);
    ref->RemovePlayer(u"bob");
    ref->ShowJoinPanel(true);
    EXPECT_FALSE(Shown(103));
    EXPECT_TRUE(Shown(106));
    for (int32_t seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        // A seat shows either its name or its window 50 + seat, by whether it is taken. Bob's
        // removal freed seat 1.
        EXPECT_EQ(Shown(seat, 106), seat != 1);
        EXPECT_EQ(Shown(50 + seat, 106), seat == 1);
    }
    EXPECT_EQ(Text(3, 106), u"dan");

    SeatPlayers(2);
    ref->RemovePlayer(u"ann");
    // ShowJoinPanel is not called again, so the panel has to follow the change of seats by itself.
    // Seats 2 and 3 show neither window, as a game for two does not offer them.
    for (int32_t seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        EXPECT_EQ(Shown(seat, 106), seat == 1);
        EXPECT_EQ(Shown(50 + seat, 106), seat == 0);
    }
    ASSERT_TRUE(ref->AddPlayer(0, u"eve", EPlayerType_Member, true, u"", u""));
    // Starting the frame swaps the panels back and clears the flag without a call to close the
    // join panel.
    ASSERT_TRUE(ref->StartFrame(false));
    EXPECT_TRUE(Shown(103));
    EXPECT_FALSE(Shown(106));
    EXPECT_FALSE(ref->JoinPanelShow);
}

// The time left is the limit less the elapsed time, cut to whole seconds and never below zero: 60
// - 0.1 = 59.9 reads 00:59, and 30 - 31 reads 00:00. A limit of zero or less gives an empty text,
// and one of 86400 seconds gives 00:00, while 86399 is still counted as 1439 minutes and 59
// seconds.
TEST_F(RefereeTest, TheShotClockCountsDownTheTimeLeft)
{
    struct Case {
        const char* what;
        float limit;
        bool running;
        int64_t startMs;    // the clock's reading when it starts
        int64_t elapsedMs;
        const char16_t* text;
    } cases[] = {
        {"59.9 seconds left",          60.0f,    true,  5000, 100,      u"00:59"},
        {"61 seconds left",            90.0f,    true,  5000, 29000,    u"01:01"},
        {"out of time",                30.0f,    true,  5000, 31000,    u"00:00"},
        {"stopped",                    60.0f,    false, 5000, 0,        u"00:00"},
        {"no timer",                   0.0f,     true,  5000, 0,        u""},
        {"practice",                   -1.0f,    false, 5000, 0,        u""},
        {"a day is no limit",          86400.0f, true,  5000, 0,        u"00:00"},
        {"just below a day",           86399.0f, true,  5000, 0,        u"1439:59"},
        {"the tick count wraps",       60.0f,    true,  0xFFFFFFFFLL - 499, 2500, u"00:57"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake clock takes microseconds while the cases are in milliseconds.
        clock.Set(c.startMs * 1000);
        ref->ShotTimeLimit = c.limit;
        ref->StartShotClock();
        if (!c.running)
            ref->StopShotClock();
        clock.Set((c.startMs + c.elapsedMs) * 1000);
        ref->Update();
        EXPECT_EQ(Text(91, 103), c.text);
        EXPECT_EQ(ref->ShotClockText(), c.text);
        // The start is kept as 32-bit milliseconds, with 0xFFFFFFFF for a stopped clock. In the
        // wrap case it is 499 below that mark; 2500 ms later the count has wrapped to 2000, yet
        // the unsigned difference is still 2500, which leaves 57.5 seconds.
        EXPECT_EQ(ref->StartShotTime, c.running ? uint32_t(c.startMs) : 0xFFFFFFFFu);
    }
}

} // namespace
