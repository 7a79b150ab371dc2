// The server's messages at the game table and what the client makes of them: the game
// log's lines, the referee's calls, the controller's flags, the boxes they close and the
// values from a peer that are refused.
#include "ReactionsFixture.h"

#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundBuffer.h"
#include "game/app/controller/game_records.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/support/WaveBuilder.h"

#include <climits>
#include <filesystem>
#include <functional>

#ifdef VK_CLIENT_DATA_DIR

// Named: the suite's files build as one unit.
namespace reactions_table_test {

using gametest::ReactionsFixture;
using Calls = std::vector<std::string>;

// A field the caller does not set keeps the message's default, and some golden lines below count
// on that, such as "table: 0" for the spectator message, whose table is not set there.
template <class M>
x::H<M> Make()
{
    return x::H<M>(new M);
}

// The defaults are values the settings reaction accepts, so a caller can vary one field and know
// which one caused the outcome. playersCount is players per side, not seats: 1 ends in SetupGame
// with 2 seats, 2 in SetupGame with 4.
x::H<snMsg::GameSettingsMessage> Settings(uint8_t playersCount, uint8_t colour = 3, uint8_t type = 1,
                                          uint8_t difficulty = 2, int32_t shotTime = 30)
{
    auto m = Make<snMsg::GameSettingsMessage>();
    m->game.gameType = type;
    m->game.playersCount = playersCount;
    m->game.difficulty = difficulty;
    m->game.tableColour = colour;
    m->game.shotTime = shotTime;
    return m;
}

// Team and index go in unchecked, so negative numbers and INT_MAX reach the reaction just as a
// peer could send them.
x::H<snMsg::GameAddPlayerMessage> Seat(const char16_t* name, int32_t team, int32_t index)
{
    auto m = Make<snMsg::GameAddPlayerMessage>();
    m->player = name;
    m->team = team;
    m->index = index;
    return m;
}

// Only the ball varies. The other values are fixed, and mostly distinct, so that a swapped or lost
// field shows up when the stored record is compared. The seed 77 is visible only there, as the log
// lines do not print it.
x::H<snMsg::GameShotDataMessage> Shot(int32_t ball)
{
    auto m = Make<snMsg::GameShotDataMessage>();
    m->ball = ball;
    m->ballType = 1;
    m->point = {1, 2, 3};
    m->dir = {-4, 5, 65536};
    m->force = 30000;
    m->seed = 77;
    return m;
}

// M is named by the caller and V is deduced from the argument: Number<...>(uint8_t(255)) hands
// over a byte, a plain 12 an int.
template <class M, class V>
x::H<M> Number(V value)
{
    auto m = Make<M>();
    m->value = value;
    return m;
}

// The payload member is text even where the log labels it otherwise, as GameRemovePlayerMessage
// does with "player:".
template <class M>
x::H<M> Text(const char16_t* text)
{
    auto m = Make<M>();
    m->text = text;
    return m;
}

// Adds a reader for the referee's own log. It is a different file from the game log that NewLines
// and NewBytes read, so a test can tell whether the referee or the reaction turned a value down.
class ReactionsTable : public ReactionsFixture {
protected:
    // Lines of the referee's own log (UTF-16 behind its byte-order mark) that hold the text.
    std::vector<std::string> RefereeLogHolding(const std::string& part) const
    {
        // The whole file is read on each call, so lines from earlier deliveries in the same test
        // are found as well.
        const std::vector<uint8_t> bytes = folder.Read("clientRefferyLog.txt");
        std::string text;
        // Starts behind the two bytes of the mark and takes the low byte of each little-endian
        // unit: FF FE 53 00 65 00 gives "Se". Testing i + 1 keeps an odd last byte, or an empty
        // file, from being read past its end.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char(bytes[i]));   // the lines looked for are ASCII
        std::vector<std::string> out;
        // The match is on any part of a line, so looking for "ball 2" would find "ball 22" too.
        for (const std::string& line : gametest::Lines(text))
            if (line.find(part) != std::string::npos)
                out.push_back(line);
        return out;
    }
};

// Without a referee each reaction writes its lines and nothing else: the golden lines,
// CR LF ended, as the log file holds them.
TEST_F(ReactionsTable, EachReactionWritesItsLinesAndWithoutARefereeNothingMore)
{
    // Only the global pointer is cleared. The recording referee itself lives on, so its empty call
    // list at the end shows that no reaction reached it by another way.
    g::GameReferee = nullptr;
    auto cue = Make<snMsg::CueDataMessage>();
    cue->ball = 0;
    cue->yaw = 0.5f;
    cue->pitch = -1.25f;
    auto balls = Make<snMsg::CorrectBallsDataMessage>();
    // Two positions go in but the golden text has only ball1, which pins that the log shows just
    // the first of the list.
    balls->positions = {{65536, -1, 0}, {7, 8, 9}};
    auto noBalls = Make<snMsg::CorrectBallsDataMessage>();
    auto spectator = Text<snMsg::GameRemoveSpectatorMessage>(u"bob");
    auto frames = Make<snMsg::FramesCountMessage>();
    frames->score1 = 2;
    frames->score2 = 1;
    frames->max = 7;
    // The handles are of the base type so that messages of different classes share one table, and
    // they stay alive for the second round of deliveries below.
    struct Case {
        x::H<snMsg::Message> message;
        const char* lines;
    } cases[] = {
        {Seat(u"ann", 1, 1),
         "* in: 'GameAddPlayerMessage' message received\r\n    player: ann\r\n    team:   1\r\n    index:  1\r\n"},
        // No table list yet: the table number is refused.
        {spectator,
         "* in: 'GameRemoveSpectatorMessage' message received\r\n    text: bob\r\n    table: 0\r\n"
         "table 0 is not in the list\r\n"},
        {Shot(0),
         "* in: 'GameShotDataMessage' message received\r\n    ball:      0\r\n    ball_type: 1\r\n"
         "    point:     (1 2 3)\r\n    dir:       (-4 5 65536)\r\n    force:     30000\r\n"},
        {cue, "* in: 'CueDataMessage' message received\r\n    ball:  0\r\n    yaw:   0.5\r\n    pitch: -1.25\r\n"},
        {balls, "* in: 'CorrectBallsDataMessage' message received\r\n    ball1: (65536 -1 0)\r\n"},
        // An empty list has no first ball to show.
        {noBalls, "* in: 'CorrectBallsDataMessage' message received\r\n"},
        {frames, "* in: 'FramesCountMessage' message received\r\n    score1: 2\r\n    score2: 1\r\n    max:    7\r\n"},
        {Number<snMsg::GameActivePlayerMessage>(uint8_t(1)),
         "* in: 'GameActivePlayerMessage' message received\r\n    player: 1\r\n"},
        {Number<snMsg::GamePlayersNumMessage>(uint8_t(4)),
         "* in: 'GamePlayersNumMessage' message received\r\n    player_count: 4\r\n"},
        {Number<snMsg::CurrBreakMessage>(-3), "* in: 'CurrBreakMessage' message received\r\n    data: -3\r\n"},
        {Number<snMsg::GameFreeballMessage>(uint8_t(1)), "* in: 'GameFreeballMessage' message received\r\n    param: 1\r\n"},
        {Number<snMsg::GameShowJoinPanelMessage>(uint8_t(0)),
         "* in: 'GameShowJoinPanelMessage' message received\r\n    show: 0\r\n"},
        {Number<snMsg::TableTapIndexMessage>(3), "* in: 'TableTapIndexMessage' message received\r\n    data: 3\r\n"},
        {Text<snMsg::GameRemovePlayerMessage>(u"cid"),
         "* in: 'GameRemovePlayerMessage' message received\r\n    player: cid\r\n"},
        {Text<snMsg::GameTableTapMessage>(u"dee"), "* in: 'GameTableTapMessage' message received\r\n    text: dee\r\n"},
        // The start always says so, referee or not.
        {Make<snMsg::GameStartMessage>(), "* in: 'GameStartMessage' message received\r\nstarting game (0)\r\n"},
        {Settings(2), "* in: 'GameSettingsMessage' message received\r\n"},
        {Make<snMsg::GameScoreMessage>(), "* in: 'GameScoreMessage' message received\r\n"},
        {Make<snMsg::GameExitMessage>(), "* in: 'GameExitMessage' message received\r\n"},
        {Make<snMsg::GameClearPlayersMessage>(), "* in: 'GameClearPlayersMessage' message received\r\n"},
        {Make<snMsg::GameBallOnTypeMessage>(), "* in: 'GameBallOnTypeMessage' message received\r\n"},
        {Make<snMsg::GameShotStartMessage>(), "* in: 'GameShotStartMessage' message received\r\n"},
        {Make<snMsg::GameMovedBallMessage>(), "* in: 'GameMovedBallMessage' message received\r\n"},
        {Make<snMsg::PhysSyncMessage>(), "* in: 'PhysSyncMessage' message received\r\n"},
        {Make<snMsg::FrameEndMessage>(), "* in: 'FrameEndMessage' message received\r\n"},
    };
    // The log is read after each single delivery, so a line that one message wrote too many or too
    // few is blamed on that message and not on the next.
    for (Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.message->GetName()));
        Deliver(*c.message);
        EXPECT_EQ(NewBytes(), c.lines);
    }
    // The cases include a GameSettingsMessage, which sets both flags when there is a referee. That
    // they are still false shows the reaction stops before them without one.
    EXPECT_FALSE(game->IsOnlineTable());
    EXPECT_FALSE(game->IsFreeLeave());
    EXPECT_TRUE(referee.calls.empty());

    // Without a controller there is nobody to log to or to act on, and nothing breaks.
    game.reset();
    // Nothing is compared in this round: it passes if each delivery returns without a crash.
    for (Case& c : cases)
        Deliver(*c.message);
}

TEST_F(ReactionsTable, MessagesBecomeTheRefereesCalls)
{
    auto scores = Make<snMsg::GameScoreMessage>();
    scores->scores = {1, 2, 3, -4};
    auto frames = Make<snMsg::FramesCountMessage>();
    frames->score1 = 2;
    frames->score2 = 1;
    frames->max = 7;
    auto ballOn = Make<snMsg::GameBallOnTypeMessage>();
    ballOn->ballOnType = 7;
    ballOn->flag = 1;
    auto cue = Make<snMsg::CueDataMessage>();
    cue->ball = 5;
    cue->yaw = 0.5f;
    cue->pitch = 0.25f;
    auto balls = Make<snMsg::CorrectBallsDataMessage>();
    balls->positions = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    balls->flag = 1;
    auto moved = Make<snMsg::GameMovedBallMessage>();
    // The wire value is divided by 65536: 65536 becomes 1.0, 32768 becomes 0.5 and -65536 becomes
    // -1.0, as the expected SetBallPos call spells out.
    moved->pos = {65536, 32768, -65536};
    moved->ball = 2;
    // The list of calls is compared whole and in order, so an extra call fails as well as a
    // missing one. The two cases with an empty list pin that those messages leave the referee
    // alone. The join panel's 2 must arrive as 1, a plain yes.
    struct Case {
        x::H<snMsg::Message> message;
        Calls calls;
    } cases[] = {
        {scores, {"SetScores 1 2 3 -4"}},
        {frames, {"SetFrames 2 1 7"}},
        {Number<snMsg::GameActivePlayerMessage>(uint8_t(3)), {"SetCurrentPlayer 3"}},
        {ballOn, {"SetBallOnType 7 1"}},
        {Number<snMsg::GameFreeballMessage>(uint8_t(1)), {"SetFreeBall 1"}},
        {Number<snMsg::GameFreeballMessage>(uint8_t(0)), {"SetFreeBall 0"}},
        {Number<snMsg::GameShowJoinPanelMessage>(uint8_t(2)), {"ShowJoinPanel 1"}},
        {cue, {"SetCueData 5 0.500000 0.250000"}},
        // The corrected positions first, then the flag that lets the balls be dragged.
        {balls, {"SetBallsPositions 3", "SetEnableDragBall 1"}},
        // 16.16 on the wire, floats for the referee.
        {moved, {"SetBallPos 2 1.000000 0.500000 -1.000000"}},
        {Text<snMsg::GameTableTapMessage>(u"ann"), {"OnTableTap ann"}},
        {Text<snMsg::GameRemovePlayerMessage>(u"bob"), {"RemovePlayer bob"}},
        {Make<snMsg::GameClearPlayersMessage>(), {"ClearPlayers"}},
        {Make<snMsg::FrameEndMessage>(), {"OnFrameEnd"}},
        {Make<snMsg::GameStartMessage>(), {"StartFrame 0"}},
        {Make<snMsg::GameExitMessage>(), {}},
        {Number<snMsg::GamePlayersNumMessage>(uint8_t(4)), {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.message->GetName()));
        // The recorder keeps adding to its list, so without this each case would also see the
        // calls of those before it.
        referee.calls.clear();
        Deliver(*c.message);
        EXPECT_EQ(referee.calls, c.calls);
    }
}

TEST_F(ReactionsTable, TheRefereesPlainSettersTakeTheBreakTheClockAndTheStart)
{
    // Starts from a value other than the one sent, so that 12 can only have come from the message.
    referee.frame.CurrentBreak = 5;
    Deliver(*Number<snMsg::CurrBreakMessage>(12));
    EXPECT_EQ(referee.frame.CurrentBreak, 12);

    Deliver(*Make<snMsg::GameShotStartMessage>());
    EXPECT_TRUE(referee.CalcShotTime);
    EXPECT_NE(referee.StartShotTime, 0xFFFFFFFFu);

    // The server's start takes back the offer to start and ends practice play.
    referee.GameEnd = true;
    // Both flags are raised by hand first; otherwise finding them false afterwards would prove
    // nothing about the start message.
    referee.Local = true;
    Deliver(*Make<snMsg::GameStartMessage>());
    EXPECT_FALSE(referee.GameEnd);
    EXPECT_FALSE(referee.Local);
    EXPECT_FALSE(game->IsOfflinePractice());
}

TEST_F(ReactionsTable, GameSettingsSetUpTheRefereeForTwoOrFourPlayers)
{
    // The expected colours are read from the loaded configuration instead of being written out, so
    // the test checks which entry is chosen and not its shade.
    const g::ConfigData& colours = *g::g_GlobalData->config;
    // The rows walk the edges of each field. A count of 2 gives four seats, while 0, 1 and 9 give
    // two. Colours 0, 3, 9 and 255 fall back to green. Types 0 and 8 leave the referee's type at
    // 1, while 2, 3 and 7 are taken. Difficulties 0 and 3 lose their SetDifficulty call, yet
    // SetupGame still follows.
    struct Case {
        const char* why;
        uint8_t playersCount, colour, type, difficulty;
        int32_t shotTime;
        Calls calls;
        g::ConfigData::Colour table;
        int32_t gameType;   // the referee's afterwards; it starts at 1
        float shotLimit;
    } cases[] = {
        {"players count 0 is no count: two players", 0, 1, 2, 1, 30, {"SetDifficulty 1", "SetupGame 2 0"}, colours.clrBlue, 2, 30},
        {"one against one", 1, 2, 3, 2, 0, {"SetDifficulty 2", "SetupGame 2 0"}, colours.clrRed, 3, 0},
        {"two against two", 2, 8, 7, 2, 45, {"SetDifficulty 2", "SetupGame 4 0"}, colours.clrDarkGreen, 7, 45},
        {"a count beyond the list is two players", 9, 7, 1, 1, 30, {"SetDifficulty 1", "SetupGame 2 0"}, colours.clrTeal, 1, 30},
        {"colour 0 is green", 1, 0, 1, 1, 30, {"SetDifficulty 1", "SetupGame 2 0"}, colours.clrGreen, 1, 30},
        {"colour 3 is green", 1, 3, 1, 1, 30, {"SetDifficulty 1", "SetupGame 2 0"}, colours.clrGreen, 1, 30},
        {"colour 9 is green", 1, 9, 1, 1, 30, {"SetDifficulty 1", "SetupGame 2 0"}, colours.clrGreen, 1, 30},
        {"colour 255 is green", 1, 255, 1, 1, 30, {"SetDifficulty 1", "SetupGame 2 0"}, colours.clrGreen, 1, 30},
        {"game type 0 is refused", 1, 4, 0, 1, 30, {"SetDifficulty 1", "SetupGame 2 0"}, colours.clrBlack, 1, 30},
        {"game type 8 is refused", 1, 5, 8, 1, 30, {"SetDifficulty 1", "SetupGame 2 0"}, colours.clrYellow, 1, 30},
        {"difficulty 0 is refused", 1, 6, 1, 0, 30, {"SetupGame 2 0"}, colours.clrPurple, 1, 30},
        {"difficulty 3 is refused", 2, 6, 1, 3, 30, {"SetupGame 4 0"}, colours.clrPurple, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        referee.calls.clear();
        // A refused type leaves the old one standing, so each case has to begin from the same
        // known value and not from what the case before it left.
        referee.GameType = 1;
        Deliver(*Settings(c.playersCount, c.colour, c.type, c.difficulty, c.shotTime));
        EXPECT_EQ(referee.calls, c.calls);
        EXPECT_EQ(g::ConfigData::Colour(referee.TableColor[0], referee.TableColor[1], referee.TableColor[2],
                                        referee.TableColor[3]),
                  c.table);
        EXPECT_EQ(referee.GameType, c.gameType);
        EXPECT_EQ(referee.ShotTimeLimit, c.shotLimit);
        // Both flags are expected in the refused cases too: one bad field is skipped, but the rest
        // of the message still takes effect.
        EXPECT_TRUE(game->IsOnlineTable());
        EXPECT_TRUE(game->IsFreeLeave());
    }
}

TEST_F(ReactionsTable, SettingsOutsideTheEnumerationsAreLogged)
{
    // Two bad fields in one message must give two lines, type before difficulty, so the first
    // refusal may not end the handling.
    Deliver(*Settings(1, 3, 9, 7));
    EXPECT_EQ(NewLines(), (Calls{"* in: 'GameSettingsMessage' message received", "game type 9 refused",
                                 "difficulty 7 refused"}));
}

TEST_F(ReactionsTable, SettingsWithoutARefereeChangeNoFlag)
{
    g::GameReferee = nullptr;
    Deliver(*Settings(2));
    EXPECT_FALSE(game->IsOnlineTable());
    EXPECT_FALSE(game->IsFreeLeave());
}

// Seats are team + 2 × index; the own name decides whether leaving needs a question.
TEST_F(ReactionsTable, SeatsAreTeamPlusTwiceTheIndexAndTheOwnNameSetsTheFreeLeave)
{
    game->SetCredentials(u"me", u"");
    g::PlayerInfo ann;
    ann.name = u"ann";
    ann.playerType = 2;
    // Only ann is in the player map, with type 2. That is where the 2 in her AddPlayer call comes
    // from; bob and the own name are not in it and get 0.
    game->SetPlayers({ann});
    // A recorded AddPlayer reads seat, name, type, own seat. For ann with team 1 and index 1 the
    // seat is 1 + 2 × 1 = 3, her type is 2, and the last number is 0 because she is not the own
    // player.
    struct Case {
        const char* why;
        const char16_t* name;
        int32_t team, index;
        Calls calls;
        // For the own name the team alone decides: team -1 keeps the free leave, while team 0 with
        // index -1 takes it away although no seat results. Messages about other names leave it as
        // it was.
        bool freeLeave;   // and the referee's watch-only flag; the settings set it first
    } cases[] = {
        {"own name, team -1: watching, nobody seated", u"me", -1, 0, {}, true},
        {"own name, index -1: no seat, yet no watcher", u"me", 0, -1, {}, false},
        {"own name, team 0 index 1: seat 2, the own seat", u"me", 0, 1, {"AddPlayer 2 me 0 1"}, false},
        {"own name, team 1 index 0: seat 1", u"me", 1, 0, {"AddPlayer 1 me 0 1"}, false},
        {"another, team 1 index 1: seat 3 with the map's type", u"ann", 1, 1, {"AddPlayer 3 ann 2 0"}, true},
        {"another, team 0 index 0: seat 0, type 0 when not in the map", u"bob", 0, 0, {"AddPlayer 0 bob 0 0"}, true},
        {"another, team -1: nothing, the flag stays", u"bob", -1, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Deliver(*Settings(2));
        // Has to come after the settings, which record calls of their own (SetDifficulty and
        // SetupGame) that are not part of the expected lists.
        referee.calls.clear();
        Deliver(*Seat(c.name, c.team, c.index));
        EXPECT_EQ(referee.calls, c.calls);
        EXPECT_EQ(game->IsFreeLeave(), c.freeLeave);
        EXPECT_EQ(referee.Watcher, c.freeLeave);
    }
}

TEST_F(ReactionsTable, SeatsTheRefereeHasNotAreRefusedAndLogged)
{
    // Two stages can refuse. The first four cases never reach the referee: 1 + 2 × 2 is seat 5,
    // and 1 + 2 × 2147483647 would come out as -1 if it wrapped in 32 bits. In the last two the
    // seat number is in range, so AddPlayer is recorded and the referee itself leaves the seat
    // empty.
    struct Case {
        const char* why;
        const char16_t* name;
        int32_t team, index;
        uint8_t playersCount;
        Calls calls;
        const char* line;
    } cases[] = {
        {"seat 5 is beyond four", u"ann", 1, 2, 2, {}, "player 'ann' not seated (team 1, index 2)"},
        {"a team beyond the seats", u"ann", 7, 0, 2, {}, "player 'ann' not seated (team 7, index 0)"},
        {"an index that would wrap", u"ann", 1, INT_MAX, 2, {}, "player 'ann' not seated (team 1, index 2147483647)"},
        {"a team that would wrap", u"ann", INT_MAX, 1, 2, {}, "player 'ann' not seated (team 2147483647, index 1)"},
        {"seat 2 of a two-player game", u"ann", 0, 1, 1, {"AddPlayer 2 ann 0 0"}, "player 'ann' not seated (team 0, index 1)"},
        {"an empty name", u"", 0, 0, 1, {"AddPlayer 0  0 0"}, "player '' not seated (team 0, index 0)"},
    };
    // The last two cases need the referee's real AddPlayer to run behind the recording, since the
    // refusal is its own.
    GiveTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Deliver(*Settings(c.playersCount));
        referee.calls.clear();
        // Throws away the lines the settings wrote, so the count below covers the seat message
        // alone.
        NewLines();
        Deliver(*Seat(c.name, c.team, c.index));
        EXPECT_EQ(referee.calls, c.calls);
        const Calls lines = NewLines();
        // One line for the message received, three for player, team and index, and the refusal as
        // the fifth. The assertion stops the test before lines[4] could be read out of range.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[4], c.line);
        // All seats are searched, not just the one asked for, as a badly computed number could put
        // the name into another seat.
        for (const auto& seat : referee.players)
            EXPECT_TRUE(seat.Name.empty());
    }
}

// The free ball answers only the missed-or-booked question, the shot only the shot-time
// question; any other box stays up.
TEST_F(ReactionsTable, FreeBallAndShotCloseOnlyTheirOwnQuestion)
{
    GiveTable();
    struct Case {
        const char* why;
        // A function rather than a message, so each case builds its own at the moment of delivery.
        std::function<x::H<snMsg::Message>()> message;
        int32_t context;
        bool closes;
    } cases[] = {
        {"free ball, missed-or-booked", [] { return Number<snMsg::GameFreeballMessage>(uint8_t(1)); }, g::kAskMissedBooked, true},
        {"free ball, shot time", [] { return Number<snMsg::GameFreeballMessage>(uint8_t(1)); }, g::kAskShotTimeEnd, false},
        {"free ball, a plain box", [] { return Number<snMsg::GameFreeballMessage>(uint8_t(0)); }, g::kAskNothing, false},
        {"free ball, rerack", [] { return Number<snMsg::GameFreeballMessage>(uint8_t(0)); }, g::kAskRerack, false},
        {"shot, shot time", [] { return Shot(0); }, g::kAskShotTimeEnd, true},
        {"shot, missed-or-booked", [] { return Shot(0); }, g::kAskMissedBooked, false},
        {"shot, game exit", [] { return Shot(0); }, g::kAskGameExit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        game->ShowMessageBox(u"?", g::kBoxYesNo, c.context);
        // Without this check a box that never opened would pass for one that the message closed.
        ASSERT_EQ(BoxContext(), c.context);
        Deliver(*c.message());
        // BoxContext gives -1 when no box is up.
        EXPECT_EQ(BoxContext(), c.closes ? -1 : c.context);
        // Clears away a box that rightly stayed up, so the next case does not open its own on top
        // of it.
        game->CloseMessageBox(c.context);
    }
    // Closing answers nothing: the box's buttons were not pressed.
    EXPECT_TRUE(SentOnly("SendMissedBookedResponse").empty());
    EXPECT_TRUE(SentOnly("SendGameShotTimeEnd").empty());
}

TEST_F(ReactionsTable, AShotStopsTheClockAndIsPlayedWhenTheRefereeTakesIt)
{
    GiveTable();
    // Clock and question are both running before the shot, so that there is something for it to
    // stop and to close.
    referee.StartShotClock();
    game->ShowMessageBox(u"?", g::kBoxYesNo, g::kAskShotTimeEnd);
    // The question is gone and the clock stopped before the record reaches the referee.
    int32_t boxAtShot = 0;
    // Both variables start with the opposite of what is expected, so the test fails if the hook
    // below never runs.
    bool clockAtShot = true;
    // The hook runs in the middle of the delivery, when SetShotData is recorded. Looking only
    // afterwards could not tell whether the box and the clock were dealt with before the record or
    // after it.
    referee.onCall = [&](const std::string& call) {
        if (call == "SetShotData") {
            boxAtShot = BoxContext();
            clockAtShot = referee.CalcShotTime;
        }
    };
    Deliver(*Shot(0));
    // The hook refers to locals of this test, while the referee outlives the test body, so it must
    // be taken off here.
    referee.onCall = nullptr;
    EXPECT_EQ(referee.calls, (Calls{"SetShotData", "SetPlayShotMode"}));
    EXPECT_EQ(boxAtShot, -1);
    EXPECT_FALSE(clockAtShot);
    EXPECT_FALSE(referee.CalcShotTime);
    // The same values as in Shot, in the record's order: ball, ball type, point, direction, force,
    // seed.
    g::SnookerShotData expected{0, 1, {1, 2, 3}, {-4, 5, 65536}, 30000, 77};
    EXPECT_EQ(referee.GetStoredShotData(), expected);

    // A ball the table has not: the referee keeps the last shot, which must not be
    // struck again.
    for (int32_t ball : {22, -1, INT_MIN}) {
        // The 22 balls are numbered 0 to 21, so 22 is the first number past the end; -1 and
        // INT_MIN try the other side.
        SCOPED_TRACE(ball);
        referee.calls.clear();
        NewLines();
        game->ShowMessageBox(u"?", g::kBoxYesNo, g::kAskShotTimeEnd);
        Deliver(*Shot(ball));
        // SetPlayShotMode must be absent: it would strike the stored shot, which is still the one
        // from before.
        EXPECT_EQ(referee.calls, Calls{"SetShotData"});
        EXPECT_EQ(NewLines().back(), "shot of ball " + std::to_string(ball) + " refused");
        EXPECT_EQ(referee.GetStoredShotData(), expected);
        // The question goes even when the shot is refused, because it is closed before the referee
        // is asked.
        EXPECT_EQ(BoxContext(), -1);
    }
}

// What a peer may send that the table cannot take: every one refused, logged, and the
// table as it was.
TEST_F(ReactionsTable, OutOfRangeValuesAreRefusedAndLogged)
{
    g::SnookerTable& t = GiveTable();
    // One player a side makes two seats, 0 and 1, which is what puts seat 2 out of range below.
    Deliver(*Settings(1));
    // Copies the position out of the solver into a vector, so that two readings can be compared
    // with ==.
    auto at = [&t](int32_t ball) {
        float p[3];
        t.solver->GetBallPosition(ball, p);
        return std::vector<float>(p, p + 3);
    };
    // Taken before the first delivery and compared after the last, so none of the cases may have
    // moved the cue ball or passed the turn.
    const std::vector<float> cueBall = at(0);
    const int32_t player = referee.GetCurrentPlayer();
    auto moved = [](int32_t ball) {
        auto m = Make<snMsg::GameMovedBallMessage>();
        m->ball = ball;
        // The position itself is an ordinary one, so only the ball number can be the reason for
        // the refusal.
        m->pos = {65536, 0, 65536};
        return m;
    };
    auto cue = [](int32_t ball) {
        auto m = Make<snMsg::CueDataMessage>();
        m->ball = ball;
        return m;
    };
    // Ball and seat numbers are refused by the referee, in its own log; the ball-on type and the
    // spectator's table by the reaction, in the game log. Each case names one of the two and
    // leaves the other null.
    struct Case {
        const char* why;
        x::H<snMsg::Message> message;
        const char* refereeLog;   // the referee's own line, or null
        const char* gameLog;      // the game log's last line
    } cases[] = {
        {"moved ball 22", moved(22), "SetBallPos dropped: ball 22", nullptr},
        {"moved ball -1", moved(-1), "SetBallPos dropped: ball -1", nullptr},
        {"aim at ball 99", cue(99), "SetCueData dropped: ball 99", nullptr},
        {"aim at ball INT_MIN", cue(INT_MIN), "SetCueData dropped: ball -2147483648", nullptr},
        {"seat 2 of two to play", Number<snMsg::GameActivePlayerMessage>(uint8_t(2)), "SetCurrentPlayer dropped: seat 2",
         nullptr},
        {"seat 255 to play", Number<snMsg::GameActivePlayerMessage>(uint8_t(255)),
         "SetCurrentPlayer dropped: seat 255", nullptr},
        {"ball on 8", [] {
             // The lambda is called on the spot to fill the field inside the table. Type 7 is
             // accepted in the test of the calls above, so 8 is the first value beyond it.
             auto m = Make<snMsg::GameBallOnTypeMessage>();
             m->ballOnType = 8;
             return m;
         }(), nullptr, "ball on type 8 refused"},
        {"ball on -2", [] {
             auto m = Make<snMsg::GameBallOnTypeMessage>();
             m->ballOnType = -2;
             return m;
         }(), nullptr, "ball on type -2 refused"},
        {"a spectator of a table not in the list", Text<snMsg::GameRemoveSpectatorMessage>(u"ann"), nullptr, "table 0 is not in the list"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        NewLines();
        Deliver(*c.message);
        // Exactly one line, although the referee's log keeps growing over the cases, so the order
        // of the cases matters. "seat 2" is also part of "seat 255"; it is found once only because
        // its case runs before the other has been logged.
        if (c.refereeLog)
            EXPECT_EQ(RefereeLogHolding(c.refereeLog).size(), 1u);
        if (c.gameLog)
            EXPECT_EQ(NewLines().back(), c.gameLog);
    }
    EXPECT_EQ(at(0), cueBall);
    EXPECT_EQ(referee.GetCurrentPlayer(), player);
}

TEST_F(ReactionsTable, ASpectatorLeavesOnlyAValidTableOfTheList)
{
    g::GameInfo first, second;
    // ann watches both tables, so only the table number in the message decides which entry goes.
    first.AddWatcher(u"ann");
    first.AddWatcher(u"bob");
    second.AddWatcher(u"ann");
    game->SetTables({first, second});
    // The cases build on each other, since the tables are not filled anew: after "table 0" has
    // blanked ann there, "table 1" still expects that blank and adds its own.
    struct Case {
        const char* why;
        int32_t table;
        std::vector<std::u16string> first, second;
    } cases[] = {
        {"table 2 is beyond the list", 2, {u"ann", u"bob"}, {u"ann"}},
        {"table -1", -1, {u"ann", u"bob"}, {u"ann"}},
        {"table INT_MAX", INT_MAX, {u"ann", u"bob"}, {u"ann"}},
        // A watcher's place never moves: the entry is blanked.
        {"table 0", 0, {u"", u"bob"}, {u"ann"}},
        {"table 1", 1, {u"", u"bob"}, {u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto m = Text<snMsg::GameRemoveSpectatorMessage>(u"ann");
        m->table = c.table;
        Deliver(*m);
        EXPECT_EQ(game->GetTable(0)->watchers, c.first);
        EXPECT_EQ(game->GetTable(1)->watchers, c.second);
    }
}

TEST_F(ReactionsTable, PhysicsSyncReachesTheTablesSolverAndIsRefusedWithoutOne)
{
    auto sync = Make<snMsg::PhysSyncMessage>();
    // No table has been given yet, so the sync has no solver to go to and must end in the refusal
    // line.
    Deliver(*sync);
    EXPECT_EQ(NewLines().back(), "physics sync refused: no table");

    g::SnookerTable& t = GiveTable();
    // Everything sent is the solver's own state except the ball radius, which is 65 larger.
    // Finding that radius in the solver afterwards shows that the message got through.
    sync->data.constants = t.solver->GetConstants();
    sync->data.constants.ballRadius = t.solver->GetConstants().ballRadius + 65;
    sync->data.timeTick = t.solver->GetTimeTickFixed();
    sync->data.inertiaFactor = t.solver->GetInertiaFactor();
    Deliver(*sync);
    EXPECT_EQ(t.solver->GetConstants().ballRadius, sync->data.constants.ballRadius);
}

TEST_F(ReactionsTable, TheTableTapPlaysTheTapSound)
{
    HaveTapSound();
    pf::sound::RecordingSound recording;
    zo::g_Sound = new zo::Sound(nullptr);
    zo::g_Sound->SetCooperativeLevel();
    // The controller from the set-up was built before this sound object existed, so it is dropped
    // and built again. The sound file and zo::g_Sound must both be in place by then.
    game.reset();
    Build();   // the controller loads its sound as it is built
    ASSERT_NE(game->GetTapSound(), nullptr);
    Deliver(*Number<snMsg::TableTapIndexMessage>(1));
    EXPECT_EQ(pf::sound::RecordingSound::Of(game->GetTapSound()->GetInterface())->plays, 1);
    // Without a referee the sound is still the controller's.
    pf::sound::RecordingSound::Of(game->GetTapSound()->GetInterface())->Finish();
    g::GameReferee = nullptr;
    Deliver(*Number<snMsg::TableTapIndexMessage>(2));
    EXPECT_EQ(pf::sound::RecordingSound::Of(game->GetTapSound()->GetInterface())->plays, 2);
    // The controller holds the tap sound's buffer, so it goes before the sound object does. The
    // global is then emptied to keep later tests from finding this one's device.
    game.reset();
    zo::g_Sound.Reset();
}

} // namespace reactions_table_test

#endif
