// The controller's switching between the program states, the server's clock and the
// start of a game at the table.
#include "GameFixture.h"

#include "game/referee/snooker_game_referee.h"
#include "game/table/frame_state_host.h"

#include <sstream>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;
using gametest::Lines;


using GameController = GameFixture;

// Each row builds a new controller, brings it to `from`, asks for `to`, and then checks the ids,
// the wait, the log and the message box together. A refused id has to leave the current state in
// place and raise the box without a log line.
TEST_F(GameController, SwitchesOnlyToBuiltStatesAndAskingForTheCurrentOneOnlyEndsItsWait)
{
    // `previous` is read only in the row that asks for the current state again; a switch that
    // succeeds is compared with `from` instead.
    struct Case {
        const char* what;
        int32_t from, to;
        bool waiting;   // the state switched from is waiting
        int32_t current, previous;
        const char* line;   // the log's new line, "" for none
        const char* box;    // the message box's text, "" for none
    } cases[] = {
        {"the current state again", 1, 1, true, 1, 5, "", ""},
        {"the exit screen", 1, 6, false, 6, 1, "program state changed to 6", ""},
        {"back from the exit screen", 6, 1, false, 1, 6, "program state changed to 1", ""},
        {"the lobby", 1, 2, false, 2, 1, "program state changed to 2", ""},
        {"the club", 1, 3, false, 3, 1, "program state changed to 3", ""},
        {"beyond the table", 1, 7, false, 1, 5, "", "Uninitialized state: 7."},
        {"below it", 1, -1, false, 1, 5, "", "Uninitialized state: -1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        // Skipped when the new controller is already in `from`, so the first row still sees the
        // previous id its build left, 5.
        if (c.from != game->GetStateId())
            game->SetState(c.from);
        // Taken before the switch, because the wait is checked on the state that was left and not
        // on the one entered.
        g::StateObject* before = game->GetCurrentState();
        if (c.waiting)
            before->BeginWait();
        // Counted after the move to `from`: in the row from 6 back to 1, the line "program state
        // changed to 6" is already in the log and must not count as the new one.
        const size_t lines = Lines(LogText()).size();
        game->SetState(c.to);
        EXPECT_EQ(game->GetStateId(), c.current);
        if (c.from == c.to)
            EXPECT_EQ(game->GetPreviousStateId(), c.previous);
        else if (c.current != c.from)
            EXPECT_EQ(game->GetPreviousStateId(), c.from);
        EXPECT_FALSE(before->IsWaiting());
        const std::vector<std::string> after = Lines(LogText());
        // An empty `line` starts with its terminator, so it adds 0 and the log must not have grown
        // at all.
        EXPECT_EQ(after.size(), lines + (*c.line ? 1 : 0));
        if (*c.line)
            EXPECT_EQ(after.back(), c.line);
        EXPECT_EQ(BoxText(), c.box);
        // A refused switch shows its box under context 0; -1 means that no box is up.
        EXPECT_EQ(BoxContext(), *c.box ? 0 : -1);
        // Destroyed here so that the old controller is gone before the next one is constructed;
        // assigning over it in Build() would construct the new one first.
        game.reset();
    }
}

TEST_F(GameController, TheServersClockRunsOnFromTheTimeItWasGivenPastMidnightUnwrapped)
{
    // The expected seconds are cut, not rounded: 12:30:15 and 59.9 s make 12:31:14.9, read as
    // 12:31:14. Hours pass 23 without a new day: 23:59:50 and 15 s read as 24:00:05.
    struct Case {
        uint16_t h, m, s;
        double later;   // seconds
        uint16_t hour, minute, second;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {12, 30, 15, 59.9, 12, 31, 14},
        {9, 59, 59, 1.0, 10, 0, 0},
        {23, 59, 50, 15, 24, 0, 5},
        {23, 0, 0, 7200.5, 25, 0, 0},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s << " + " << c.later);
        game->SetClubTime(c.h, c.m, c.s);
        // The time passes in two halves with a reading between them, which must not lose the
        // fraction. With 59.9 s the middle is 12:30:44.95; going on from a cut 12:30:44 would end
        // at second 13 instead of 14.
        clock.AdvanceSeconds(c.later / 2);
        game->GetClubTime();   // the readings in between add up
        clock.AdvanceSeconds(c.later / 2);
        snMsg::SystemTime expected;
        expected.hour = c.hour;
        expected.minute = c.minute;
        expected.second = c.second;
        EXPECT_EQ(game->GetClubTime(), expected);
    }
}

// A referee that writes down what the start of a game asks of it.
class RecordingReferee : public g::SnookerGameReferee {
public:
    void SetDifficulty(int32_t difficulty) override { calls.push_back("SetDifficulty " + std::to_string(difficulty)); }
    bool SetupGame(int32_t seats, bool local) override
    {
        calls.push_back("SetupGame " + std::to_string(seats) + " " + std::to_string(local));
        return true;
    }
    // The two unnamed texts are left out of the record, so the test says nothing about them.
    bool AddPlayer(int32_t seat, const std::u16string& name, int32_t type, bool isLocal, const std::u16string&,
                   const std::u16string&) override
    {
        calls.push_back("AddPlayer " + std::to_string(seat) + " " + test::Narrow(name) + " " + std::to_string(type) +
                        " " + std::to_string(isLocal));
        return true;
    }
    bool StartFrame(bool force) override
    {
        calls.push_back("StartFrame " + std::to_string(force));
        return true;
    }
    // In the order of arrival; the tests compare the whole list, so an extra, absent or misplaced
    // call fails them.
    std::vector<std::string> calls;
};

TEST_F(GameController, StartingAGameWithoutARefereeOnlyWritesItsLine)
{
    Build();
    // The referee is a global shared with other tests, so it is put back before the checks below.
    g::FrameStateHost* saved = g::GameReferee;
    g::GameReferee = nullptr;
    game->StartOfflineGame(true);
    g::GameReferee = saved;
    EXPECT_EQ(Lines(LogText()).back(), "starting game (1)");
    // Neither the state nor the practice flag may move, although an offline start was asked for.
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);
    EXPECT_FALSE(game->IsOfflinePractice());
}

TEST_F(GameController, OfflineTheGameStartsAPracticeFrameOfTwoVisitorsAndTheServersStartEndsIt)
{
    Build();
    g::FrameStateHost* saved = g::GameReferee;
    // Lives on the stack while the global points to it, so the saved referee has to be restored
    // before the test returns.
    RecordingReferee referee;
    g::GameReferee = &referee;
    game->StartOfflineGame(true);
    EXPECT_EQ(game->GetStateId(), g::kStateGame);
    EXPECT_TRUE(game->IsOfflinePractice());
    // Both visitors, in seats 0 and 1, are added with type 1 and as not local, and the frame
    // starts only after both are seated, without force.
    EXPECT_EQ(referee.calls, (std::vector<std::string>{"SetDifficulty 1", "SetupGame 2 1", "AddPlayer 0 player1 1 0",
                                                       "AddPlayer 1 player2 1 0", "StartFrame 0"}));
    const std::vector<std::string> lines = Lines(LogText());
    // The start writes its own line before it switches the state, so the two stand in this order
    // at the end of the log.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"starting game (1)", "program state changed to 4"}));

    referee.calls.clear();
    // Set by hand so that the check below shows the start with false clearing it.
    referee.Local = true;
    game->StartOfflineGame(false);
    // This start sets no difficulty, seats or players; it only starts the frame.
    EXPECT_EQ(referee.calls, (std::vector<std::string>{"StartFrame 0"}));
    EXPECT_FALSE(referee.Local);
    EXPECT_FALSE(game->IsOfflinePractice());
    EXPECT_EQ(game->GetStateId(), g::kStateGame);
    // The game state is already current, so no line about a state change follows this one.
    EXPECT_EQ(Lines(LogText()).back(), "starting game (0)");
    g::GameReferee = saved;
}

TEST_F(GameController, TheDumpHoldsTheCurrentStatesBlock)
{
    struct Case {
        int32_t state;
        const char* inside;   // the block the state writes, "" for none
        bool base;            // with the base's block inside it
    } cases[] = {{g::kStateLogin, "LoginState", false}, {g::kStateExit, "", false}, {g::kStateGame, "GameState", true}};
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        game->SetState(c.state);
        // One file for each state, named by a single digit: state 4 gives "dump4.log". Ids above 9
        // would not give a digit here.
        const std::u16string name = u"dump" + std::u16string(1, char16_t(u'0' + c.state)) + u".log";
        x::file::Log log(folder.Path(name));
        game->Dump(log);
        log.Close();
        // UTF-16 text of ASCII: every other byte.
        const std::vector<uint8_t> bytes = folder.Read(test::Narrow(name));
        std::string text;
        for (size_t i = 0; i < bytes.size(); i += 2)
            text += char(bytes[i]);
        // The closing mark contains the opening words as well, so the first match is the opening
        // only because it is written earlier.
        const size_t open = text.find("Current state"), close = text.find("//Current state");
        ASSERT_NE(open, std::string::npos);
        ASSERT_NE(close, std::string::npos);
        EXPECT_NE(text.find("Game"), std::string::npos);
        EXPECT_NE(text.find("//Game"), std::string::npos);
        // 13 is the length of "Current state"; the slice runs from behind it up to the slashes of
        // the closing mark.
        const std::string inside = text.substr(open + 13, close - open - 13);
        if (*c.inside) {
            EXPECT_NE(inside.find(c.inside), std::string::npos) << inside;
            EXPECT_NE(inside.find(std::string("//") + c.inside), std::string::npos) << inside;
        }
        // Compared as two truths, so the base's block must be absent where `base` is false, not
        // merely allowed to be.
        EXPECT_EQ(inside.find("StateObject") != std::string::npos, c.base) << inside;
        // The exit state writes nothing of its own: only white space and braces may stand between
        // the marks.
        if (!*c.inside)
            EXPECT_EQ(inside.find_first_not_of(" \t\r\n{}"), std::string::npos) << inside;
    }
}

} // namespace

#endif
