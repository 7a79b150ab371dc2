// The reactions that move the client between the server's processes and deliver the
// lobby's and the club's lists: message in, effect on the controller, the protocol graph,
// the referee and the senders out, and the game log's lines.
#include "ReactionsFixture.h"

#include <algorithm>

#include "engine/devices/zoSeasonAndDayTextureManager.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/msg_tournament.h"
#include "game/app/club/club_news.h"
#include "game/app/screens/state_club.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxMultilineText.h"
#include "ui/uiGfxLabel.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::ReactionsFixture;
using Strings = std::vector<std::string>;

// Puts the protocol graph and the program into a known state, delivers a message, and checks the
// controller, the graph, the recorded referee calls, the sends and the log. The protocol state and
// the program state are separate and set separately: WalkTo moves the first, the fixture's Enter
// the second. Enter also clears the recordings, so it comes after WalkTo where both are used.
class ReactionsProgram : public ReactionsFixture {
protected:
    // The protocol graph walked from the login state along the server's moves.
    void WalkTo(std::initializer_list<int32_t> path)
    {
        // Building the graph anew puts it back at the login state, 0, so an empty path means a
        // client that has not gone anywhere yet.
        snMsg::BuildProtocolGraph();
        // Each step must be linked from the one before: 1, 2, 3 works, while 3 straight from the
        // login is refused. The ASSERT leaves only this helper, so the test itself goes on after a
        // failed walk.
        for (int32_t state : path)
            ASSERT_TRUE(snMsg::EnterLinkedState(state)) << state;
    }
    // The time of day is the club's clock; cases that do not care leave it at midnight.
    void StateChange(int32_t procid, int16_t hour = 0, int16_t minute = 0, int16_t second = 0)
    {
        auto m = Make<snMsg::StateChangeMessage>();
        m->procid = procid;
        m->hour = hour, m->minute = minute, m->second = second;
        Deliver(*m);
    }
    // A target of -1 means the current protocol state; another number names one of the states
    // below it.
    void SubStateChange(int32_t target, int32_t subState)
    {
        auto m = Make<snMsg::SubStateChangeMessage>();
        m->targetState = target;
        m->value = subState;
        Deliver(*m);
    }
    // A table of -1 is a player without a seat. The entry is the tournament the player is entered
    // for, which the controller takes over from the player's own record.
    static snMsg::PlayerRecord Record(const std::u16string& name, int8_t table, const std::u16string& entry = u"")
    {
        snMsg::PlayerRecord r;
        r.name = name;
        r.table = table;
        r.lastText = entry;
        return r;
    }
    // This is an update, yet it also stores a player the map does not hold, so no add is needed
    // beforehand.
    void StorePlayer(const snMsg::PlayerRecord& record)
    {
        auto m = Make<snMsg::UpdatePlayerMessage>();
        m->player = record;
        Deliver(*m);
    }
    // A screen without the label gives an empty string, so a missing label fails the comparison
    // instead of crashing.
    std::string StatusText() const
    {
        auto* label = ui::FindChildAs<ui::GfxLabel>(game->GetCurrentState()->GetMenu(), g::StateObject::kStatusLabelId);
        return label ? test::Narrow(label->text.str) : "";
    }
};

TEST_F(ReactionsProgram, AStateChangeMovesTheProgramAndTheProtocolToTheServersProcess)
{
    // Each round starts with the program in the game state, so kStateGame in the programState
    // column of the last two rows means that the program did not move. The protocol column
    // likewise shows the state the walk ended in.
    struct Case {
        const char* why;
        std::initializer_list<int32_t> from;   // the protocol states walked before
        int32_t procid;
        int32_t programState;   // from the game state
        int32_t protocolState;
        Strings chat, referee;
        std::vector<uint32_t> sentFirst;   // the first messages sent, in order
    } cases[] = {
        {"login", {1}, 0, g::kStateLogin, 0, {}, {}, {}},
        {"lobby", {}, 1, g::kStateLobby, 1, {}, {}, {}},
        {"club: seats cleared, club chat emptied, tables asked for", {1}, 2, g::kStateClub, 2, {"ClearChat 0"},
         {"ClearPlayers"}, {snMsg::RefreshTablesMessage::kId}},
        {"game: the table's chat emptied", {1, 2}, 3, g::kStateGame, 3, {"ClearChat 1"}, {}, {}},
        {"no such process: nothing, not even the protocol state", {1}, 7, g::kStateGame, 1, {}, {}, {}},
        {"a process not linked to the current one: refused, nothing moves", {}, 3, g::kStateGame, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CloseBox();
        WalkTo(c.from);
        // Entered after the walk, because this clears the chat, the referee's calls, the sends and
        // the log mark.
        ASSERT_TRUE(Enter(g::kStateGame));
        StateChange(c.procid, 23, 59, 58);
        // A screen that is not built counts as reached when the controller's box says that its
        // state is uninitialized.
        ExpectProgramState(c.programState);
        // An unknown process is logged like any other, with no further line about a refusal.
        if (c.procid == 7)
            EXPECT_EQ(LogSince(), (Strings{"* in: 'StateChangeMessage' message received", "    procid: 7"}));
        EXPECT_EQ(ProtocolState(), c.protocolState);
        // Entering a state puts it into its default sub-state. A refused change leaves the state
        // the walk ended in, which is still in its own default.
        EXPECT_EQ(ProtocolSubState(), snMsg::currentState->GetDefaultSubState()->GetId());
        EXPECT_EQ(chat, c.chat);
        EXPECT_EQ(referee.calls, c.referee);
        const std::vector<uint32_t> sent = SentIds();
        // Only the first sends are compared, since a screen may ask for more after them. The size
        // is checked first so that the range below stays inside the list.
        ASSERT_GE(sent.size(), c.sentFirst.size());
        EXPECT_EQ(std::vector<uint32_t>(sent.begin(), sent.begin() + std::ptrdiff_t(c.sentFirst.size())), c.sentFirst);
        const snMsg::SystemTime clock = game->GetClubTime();
        // The three parts are folded into one number, 82800 + 3540 + 58 = 86398 seconds. No frame
        // runs between the message and this check.
        EXPECT_EQ(clock.hour * 3600 + clock.minute * 60 + clock.second, 23 * 3600 + 59 * 60 + 58);
    }
}

TEST_F(ReactionsProgram, AStateChangeIntoTheGameEndsTheOnlineTable)
{
    // The table, 3, is linked from the club, 2, so the walk has to end there for the change to be
    // taken.
    WalkTo({1, 2});
    StateChange(3);
    EXPECT_FALSE(game->IsOnlineTable());
    EXPECT_EQ(ProtocolState(), 3);
    EXPECT_EQ(ProtocolSubState(), 6) << "the table's first sub-state";
}

TEST_F(ReactionsProgram, ASubStateChangeMovesTheNamedStateAndDrivesTheReferee)
{
    // The walk ends in the table's first sub-state, 6, so a 6 in the protocol column means that
    // the graph stayed. The referee's column is separate: sub-state 12 is refused by the graph
    // from 6, yet the referee still goes to watching and the game is marked as ended.
    struct Case {
        int32_t target, subState;
        int32_t protocolSubState;   // of the target afterwards
        Strings referee;
        bool gameEnd;
    } cases[] = {
        {-1, 5, 6, {}, false},   // the club's game settings: only the club screen has them
        {-1, 6, 6, {"StartFrame 1"}, false},   // forced, whatever the referee waits for
        {-1, 7, 7, {"WaitForOpponent"}, false},
        {-1, 8, 8, {"SetShotMode"}, false},
        {-1, 9, 9, {"SetWatchMode"}, false},
        {-1, 12, 6, {"SetWatchMode"}, true},   // not linked from 6: the graph stays, the referee acts
        {-1, 3, 6, {}, false},
        {5, 0, 0, {}, false},   // the players' state below the table
        {4, 2, 0, {}, false},   // the chat has no sub-state 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " " + std::to_string(c.subState));
        // Rebuilt for each row; otherwise the links open to a row would depend on where the last
        // one ended.
        WalkTo({1, 2, 3});
        // No Enter runs here, so the recording is emptied by hand, after the walk. The end flag
        // has to be lowered too, because the row with 12 raises it.
        referee.calls.clear();
        referee.GameEnd = false;
        SubStateChange(c.target, c.subState);
        // Asked of the state the message named, so rows with a target look below the table and not
        // at the table itself.
        EXPECT_EQ(ProtocolSubState(c.target), c.protocolSubState);
        EXPECT_EQ(referee.calls, c.referee);
        EXPECT_EQ(referee.GameEnd, c.gameEnd);
        // The sends are not emptied between rows, so this covers the rows before as well.
        EXPECT_TRUE(SentIds().empty()) << "outside the lobby nothing is asked for";
    }
}

TEST_F(ReactionsProgram, WithoutARefereeASubStateChangeOnlyMovesTheGraph)
{
    // Teardown puts the saved referee back, so the null need not be undone here.
    g::GameReferee = nullptr;
    WalkTo({1, 2, 3});
    // One graph is carried through the whole loop, so each sub-state is tried from where the last
    // one left it. That is why 12 is reached here although it is refused straight from 6.
    for (int32_t sub : {6, 7, 8, 9, 12})
        SubStateChange(-1, sub);
    EXPECT_TRUE(referee.calls.empty());
    EXPECT_EQ(ProtocolSubState(), 12) << "6 stays, then 7, 8; 9 is not linked from 8, 12 is";
}

TEST_F(ReactionsProgram, InTheLobbySubStateTwoAsksForTheLobbysData)
{
    // The protocol is walked to the lobby first; entering the lobby screen then clears whatever
    // was sent up to that point.
    WalkTo({1});
    if (!Enter(g::kStateLobby))
        GTEST_SKIP() << "the lobby screen is not in this tree";
    SubStateChange(-1, 2);
    // Sub-state 3 adds nothing to the list below, so the request belongs to 2 alone.
    SubStateChange(-1, 3);
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{snMsg::LobbyRequestMessage::kId}));
}

TEST_F(ReactionsProgram, TheServersTextEndsTheWaitAndShowsInTheBox)
{
    // Without a wait begun here, the check that it has ended would hold from the start.
    game->BeginWait();
    auto m = Make<snMsg::TextMessage>();
    m->text = u"100%s sure %d";
    Deliver(*m);
    EXPECT_FALSE(game->GetCurrentState()->IsWaiting());
    EXPECT_EQ(BoxContext(), g::kAskNothing);
    EXPECT_EQ(BoxText(), "100%s sure %d") << "shown as sent, never read as a format";
}

TEST_F(ReactionsProgram, ADisconnectLeavesTheTableAndReturnsToTheLogin)
{
    // An empty text returns to the login without a word; any other is shown in a box that asks
    // nothing.
    struct Case {
        std::u16string text;
        int32_t box;
    } cases[] = {{u"", -1}, {u"Server restart", g::kAskNothing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        CloseBox();
        // The row before ended at the login screen, so the game is entered again. That also
        // empties the sends, and the one message expected below is this round's.
        ASSERT_TRUE(Enter(g::kStateGame));
        auto m = Make<snMsg::DisconnectMessage>();
        m->text = c.text;
        Deliver(*m);
        EXPECT_EQ(game->GetStateId(), g::kStateLogin);
        EXPECT_EQ(SentIds(), (std::vector<uint32_t>{snMsg::GameExitMessage::kId}));
        EXPECT_EQ(BoxContext(), c.box);
        if (c.box >= 0)
            EXPECT_EQ(BoxText(), test::Narrow(c.text));
        EXPECT_TRUE(game->IsShutdownPending()) << "the login screen ends the connection";
    }
}

// The server refuses a login by a disconnect while the login screen is current already:
// the connection ends all the same, and the status line no longer says "Connected.".
TEST_F(ReactionsProgram, ARefusedLoginEndsTheConnectionAtTheLoginScreen)
{
    ASSERT_TRUE(Enter(g::kStateLogin));
    ASSERT_NO_FATAL_FAILURE(Online());   // Next: a fresh connection from the login screen
    ASSERT_TRUE(game->HasClient());
    // The connection must not be ending yet, or the check after the refusal would prove nothing.
    ASSERT_FALSE(game->IsShutdownPending());
    auto m = Make<snMsg::DisconnectMessage>();
    m->text = u"Wrong name or password";
    Deliver(*m);
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);
    EXPECT_EQ(BoxText(), "Wrong name or password");
    EXPECT_TRUE(game->IsShutdownPending());
    // The disconnect only marks the connection to be ended; the next frame drops the client. The
    // box must outlive that frame.
    Frame();
    EXPECT_FALSE(game->HasClient());
    EXPECT_EQ(BoxText(), "Wrong name or password") << "the box stays for the player";
}

TEST_F(ReactionsProgram, ASummonTakesThePlayerToTheGameTable)
{
    // A table can be reached only from the club, so the summon is delivered there. It moves the
    // protocol and the program together.
    WalkTo({1, 2});
    Deliver(*Make<snMsg::SummonPlayerMessage>());
    EXPECT_EQ(ProtocolState(), 3);
    EXPECT_EQ(game->GetStateId(), g::kStateGame);
}

TEST_F(ReactionsProgram, BeforeAnyLoginNoClubOrTableScreenOpens)
{
    // Each is a message the login state takes; a server that skips the login gets no screen.
    struct Case {
        const char* why;
        int32_t procid;   // -1: a summon
        std::string refused;
    } cases[] = {
        {"the club straight from the login", 2, "state change to 2 refused"},
        {"a table straight from the login", 3, "state change to 3 refused"},
        {"a summon to a table", -1, "summon refused: no table to go to from here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The empty path leaves the graph at the login state, from which neither the club nor a
        // table is linked.
        WalkTo({});
        ASSERT_TRUE(Enter(g::kStateLogin));
        // A handle to the base class, so that a state change and a summon go through the same
        // dispatch and checks.
        x::H<snMsg::Message> m;
        if (c.procid >= 0) {
            auto change = Make<snMsg::StateChangeMessage>();
            change->procid = c.procid;
            m = change.GetPtr();
        } else {
            // The temporary handle lives to the end of the statement, so m has taken hold of the
            // message before it goes.
            m = Make<snMsg::SummonPlayerMessage>().GetPtr();
        }
        // Addresses the current state, here the login.
        m->targetState = -1;
        // Taking a message and acting on it are two steps. The filter lets it through and the
        // dispatch returns true, and only then does the reaction refuse to move, which it says in
        // the log.
        EXPECT_TRUE(Dispatch(*m)) << "the login state takes it";
        EXPECT_EQ(game->GetStateId(), g::kStateLogin);
        EXPECT_EQ(ProtocolState(), 0);
        EXPECT_TRUE(chat.empty());
        EXPECT_TRUE(front->sent.empty());
        EXPECT_EQ(LogSince().back(), c.refused);
    }
}

TEST_F(ReactionsProgram, TheClubsNameAndTypeAreKept)
{
    auto m = Make<snMsg::SummonClubNameMessage>();
    m->clubName = u"Green Baize";
    m->clubType = 3;
    // Set to something other than 0 first, so that the 0 checked below is a change made by the
    // message.
    zo::SetTextureIndex(2);   // another club's banners
    Deliver(*m);
    EXPECT_EQ(test::Narrow(game->GetClubName()), "Green Baize");
    EXPECT_EQ(game->GetClubType(), 3);
    EXPECT_EQ(zo::GetTextureIndex(), 0) << "a club without a banner folder shows the room's own";
}

TEST_F(ReactionsProgram, TheClubListIsStoredAndSaidUpdated)
{
    auto m = Make<snMsg::ClubsInfoMessage>();
    m->clubs.resize(2);
    m->clubs[0].name = u"One", m->clubs[0].players = 4, m->clubs[0].maxPlayers = 40;
    m->clubs[1].name = u"Two";
    Deliver(*m);
    ASSERT_EQ(game->GetClubList().size(), 2u);
    EXPECT_EQ(test::Narrow(game->GetClub(0)->name), "One");
    EXPECT_EQ(game->GetClub(0)->maxPlayers, 40);
    EXPECT_EQ(StatusText(), test::Narrow(g::Lookup(u"UI.Messages.Updated")));

    // An empty list is a valid answer and replaces the stored one.
    m->clubs.clear();
    Deliver(*m);
    EXPECT_TRUE(game->GetClubList().empty());
}

TEST_F(ReactionsProgram, TablesAreNumberedInOrderWithTheirSeatsAndSpectators)
{
    auto m = Make<snMsg::TablesDataMessage>();
    m->tables.resize(2);
    snMsg::GameRecord& first = m->tables[0];
    first.table = 9;   // the position numbers the table, not this byte
    first.gameType = 1, first.playersCount = 2, first.difficulty = 2, first.tableColour = 5, first.access = 3;
    // Any rating other than zero counts as rated; 7 becomes true.
    first.rated = 7, first.raceTo = 4, first.shotTime = 30;
    // Seats come in pairs, two to a team, so GetPlayer(member, team) is entry 2 * team + member:
    // "a1", entry 2, is the first player of team 1. The fifth name has no seat.
    first.players = {u"a0", u"b0", u"a1", u"b1", u"extra"};
    // The empty name is skipped and the second "w1" dropped, which leaves "w1, w2".
    first.watchers = {u"w1", u"", u"w2", u"w1"};   // an empty name is the server's slip
    m->tables[1].playersCount = 1;
    // The places stay two to a team even with one player a side, so team 1 starts at entry 2,
    // "third", and entry 1, "other", is left out.
    m->tables[1].players = {u"solo", u"other", u"third"};
    Deliver(*m);
    const std::vector<g::GameInfo*> tables = game->GetTables();
    ASSERT_EQ(tables.size(), 2u);
    const g::GameInfo& t0 = *tables[0];
    EXPECT_EQ(t0.table, 0);
    EXPECT_TRUE(t0.IsValid());
    EXPECT_EQ(t0.gameType, 1);
    EXPECT_EQ(t0.difficulty, 2);
    EXPECT_EQ(t0.tableColour, 5);
    EXPECT_EQ(t0.access, 3);
    EXPECT_TRUE(t0.rated);
    EXPECT_EQ(t0.raceTo, 4);
    EXPECT_EQ(t0.shotTime, 30);
    EXPECT_EQ(test::Narrow(t0.GetPlayer(0, 0)), "a0");
    EXPECT_EQ(test::Narrow(t0.GetPlayer(1, 0)), "b0");
    EXPECT_EQ(test::Narrow(t0.GetPlayer(0, 1)), "a1");
    EXPECT_EQ(test::Narrow(t0.GetPlayer(1, 1)), "b1");
    EXPECT_EQ(test::Narrow(t0.GetWatchersText()), "w1, w2");
    EXPECT_EQ(tables[1]->table, 1);
    EXPECT_EQ(test::Narrow(tables[1]->GetPlayer(0, 0)), "solo");
    EXPECT_EQ(tables[1]->GetPlayer(1, 0), u"") << "one against one: only each team's first";
    EXPECT_EQ(test::Narrow(tables[1]->GetPlayer(0, 1)), "third");

    m->tables.clear();
    Deliver(*m);
    EXPECT_TRUE(game->GetTables().empty());
}

TEST_F(ReactionsProgram, APeersListsKeepToTheirBoundsAndShowAsText)
{
    // 60,000 spectators at one table: the first ones are kept, each once, in their order.
    auto tables = Make<snMsg::TablesDataMessage>();
    tables->tables.resize(1);
    tables->tables[0].playersCount = 2;
    // The remainder makes every name come twice, the second time 30,000 places later.
    for (int32_t i = 0; i < 60000; ++i)
        tables->tables[0].watchers.push_back(u"w" + x::IntToStr(i % 30000));
    // Drops its caret and turns its line break into a space, like any peer's text, and still takes
    // up one place in the list.
    tables->tables[0].watchers[1] = u"^1red\nline";
    Deliver(*tables);
    ASSERT_EQ(game->GetTables().size(), 1u);
    const g::GameInfo& t = *game->GetTables()[0];
    ASSERT_EQ(t.watchers.size(), g::kMaxWatchers);
    // The last name kept matches its own position, so the list was cut at the end and nothing
    // before it was lost or moved.
    EXPECT_EQ(t.watchers.back(), u"w" + x::IntToStr(int32_t(g::kMaxWatchers) - 1));
    // 19 characters are the first three names with their separators: 4 + 11 + 4.
    EXPECT_EQ(test::Narrow(t.GetWatchersText()).substr(0, 19), "w0, 1red line, w2, ");

    // 100,000 tables and clubs: the ones a screen can offer.
    tables->tables.assign(100000, snMsg::GameRecord{});
    // The same message is used again with blank records, so only their number matters.
    Deliver(*tables);
    EXPECT_EQ(game->GetTables().size(), g::kMaxTables);
    auto clubs = Make<snMsg::ClubsInfoMessage>();
    clubs->clubs.assign(100000, snMsg::ClubRecord{});
    Deliver(*clubs);
    EXPECT_EQ(game->GetClubList().size(), g::kMaxClubs);

    // 100,000 players, buddies and kick candidates.
    auto all = Make<snMsg::PlayersBasicInfoMessage>();
    auto buddies = Make<snMsg::BuddyListMessage>();
    auto kicks = Make<snMsg::KickListMessage>();
    for (int32_t i = 0; i < 100000; ++i) {
        all->players.push_back(Record(u"p" + x::IntToStr(i), -1, u"cup"));
        buddies->names.push_back(u"b" + x::IntToStr(i));
        kicks->names.push_back(u"k" + x::IntToStr(i));
    }
    Deliver(*all);
    Deliver(*buddies);
    Deliver(*kicks);
    // The first argument chooses the list. All three got 100,000 names and are held to the same
    // bound.
    EXPECT_EQ(game->GetPlayers(8, 0).size(), g::kMaxPlayers);
    EXPECT_EQ(game->GetPlayers(5, 0).size(), g::kMaxPlayers);
    EXPECT_EQ(game->GetPlayers(7, 0).size(), g::kMaxPlayers);
}

// The schedule, the ladder, the top ten and the news of a hostile server: what their
// screens can show is kept in the server's order, and one line of the log says so.
TEST_F(ReactionsProgram, TournamentsLadderTopTenAndNewsKeepToWhatTheirScreensShow)
{
    // Counts the new log lines that report a cut. NewLines moves the mark, so each call sees only
    // what was written since the last one, and a line with both phrases still counts once.
    const auto cutLines = [this] {
        size_t n = 0;
        for (const std::string& line : NewLines())
            n += line.find(" kept") != std::string::npos || line.find(" cut to ") != std::string::npos;
        return n;
    };
    // The first count must not include lines from the set-up.
    MarkLog();

    auto tournaments = Make<snMsg::TournamentsDataMessage>();
    tournaments->tournaments.resize(100000);
    for (size_t i = 0; i < tournaments->tournaments.size(); ++i)
        tournaments->tournaments[i].name = u"t" + x::IntToStr(int32_t(i));
    Deliver(*tournaments);
    ASSERT_EQ(game->GetTournaments().size(), g::kMaxTournaments);
    // Names start at "t0", so "t999" in the last place shows that the first thousand were kept in
    // their order.
    EXPECT_EQ(test::Narrow(game->GetTournaments().back().name), "t999");
    EXPECT_EQ(cutLines(), 1u);

    auto ladder = Make<snMsg::TrnLadderMessage>();
    ladder->type = 1;
    // Too many rounds, each with too many entries, so both bounds are tested at once.
    ladder->columns.assign(100, std::vector<std::u16string>(5000, u"n"));
    // A marked entry in the second round shows that the rounds kept are the first ones, in their
    // places.
    ladder->columns[1][0] = u"first";
    Deliver(*ladder);
    ASSERT_EQ(game->GetTrnLadder().size(), g::kMaxLadderRounds);
    for (const std::vector<std::u16string>& round : game->GetTrnLadder())
        EXPECT_EQ(round.size(), g::kMaxLadderEntries);
    EXPECT_EQ(game->GetTrnLadder()[1][0], u"first");
    // Every round was cut, yet the log gets one line for the message, not one for each round.
    EXPECT_EQ(cutLines(), 1u);

    auto top = Make<snMsg::Top10Message>();
    // Each name is a colour code, a line break and a long tail, so cutting and cleaning are both
    // needed.
    for (snMsg::Top10Entry& entry : top->entries)
        entry = {u"^1ann\n" + std::u16string(100000, u'a'), 7};
    Deliver(*top);
    ASSERT_EQ(game->GetTop10(0).size(), 10u);
    const std::u16string& name = game->GetTop10(0)[0].name;
    // The name is cut to the limit first and cleaned afterwards, so losing the caret leaves it one
    // short. The line break becomes a space and keeps its place.
    EXPECT_EQ(name.size(), g::kMaxTop10Name - 1) << "the colour code's caret dropped after the cut";
    EXPECT_EQ(test::Narrow(name.substr(0, 5)), "1ann ") << "drawn as one line of plain text";
    EXPECT_EQ(cutLines(), 1u);

    struct News {
        // The name is only for the trace. The other columns give what must be left after the cut,
        // in characters and in lines.
        const char* name;
        std::u16string text;
        size_t keptChars, keptLines;
    } news[] = {
        {"a long notice", std::u16string(1 << 20, u'x'), g::kMaxNewsChars, 1},
        {"many short lines", [] {
             // A hundred thousand lines of one letter run into the line limit. Keeping n of them
             // takes n letters and n - 1 breaks, 2n - 1 characters: three lines, "l\nl\nl", are
             // five.
             std::u16string t;
             for (int i = 0; i < 100000; ++i)
                 t += u"l\n";
             return t;
         }(), 2 * g::kMaxNewsLines - 1, g::kMaxNewsLines},
    };
    for (const News& n : news) {
        SCOPED_TRACE(n.name);
        auto m = Make<snMsg::NewsTextMessage>();
        m->text = n.text;
        Deliver(*m);
        EXPECT_EQ(game->GetNewsText().size(), n.keptChars);
        // Breaks separate the lines, so there is one line more than there are breaks.
        EXPECT_EQ(size_t(std::count(game->GetNewsText().begin(), game->GetNewsText().end(), u'\n')) + 1, n.keptLines);
        // What is kept is the beginning of the text, unchanged.
        EXPECT_EQ(game->GetNewsText(), n.text.substr(0, n.keptChars));
        EXPECT_EQ(cutLines(), 1u);
    }

    // Lists within their bounds are kept whole, and nothing is said of them.
    auto few = Make<snMsg::NewsTextMessage>();
    // The line break stays, because the news is shown on several lines, unlike a name.
    few->text = u"Open night\non Friday";
    Deliver(*few);
    tournaments->tournaments.resize(3);
    Deliver(*tournaments);
    EXPECT_EQ(game->GetNewsText(), few->text);
    EXPECT_EQ(game->GetTournaments().size(), 3u);
    // Nothing was cut since the last count, so the log must stay silent.
    EXPECT_EQ(cutLines(), 0u);
}

TEST_F(ReactionsProgram, TheOwnPlayersRecordKeepsTheTableDuringAGame)
{
    // The order of the rows matters for the last one: another player's record must leave the entry
    // alone, so it still expects the "Autumn Cup" set by the row before. The second row clears the
    // entry with an empty one.
    struct Case {
        const char* why;
        int32_t state;
        std::u16string name;
        int8_t table;
        std::u16string recordEntry;
        int32_t ownTable;
        std::string entry;
    } cases[] = {
        {"seatless in the game: the table stays", g::kStateGame, u"me", -1, u"Spring Cup", 5, "Spring Cup"},
        {"seatless outside the game", g::kStateLogin, u"me", -1, u"", -1, ""},
        {"a new table in the game", g::kStateGame, u"me", 2, u"Autumn Cup", 2, "Autumn Cup"},
        {"another player's record", g::kStateLogin, u"you", 3, u"Other Cup", 5, "Autumn Cup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(Enter(c.state));
        // Set again each round, so a 5 below means that the record did not touch the own table.
        game->SetOwnTable(5);
        StorePlayer(Record(c.name, c.table, c.recordEntry));
        EXPECT_EQ(game->GetOwnTable(), c.ownTable);
        EXPECT_EQ(test::Narrow(game->GetTournamentEntry()), c.entry);
        ASSERT_NE(game->FindPlayer(c.name), nullptr);
        // The stored record carries the table the server sent, even where the controller keeps its
        // own table at 5.
        EXPECT_EQ(game->FindPlayer(c.name)->table, c.table);
        // Emptied so that the next round can find only the record it stored itself.
        game->SetPlayers({});
    }
}

TEST_F(ReactionsProgram, ARenamedLoginMakesItsRecordTheOwn)
{
    auto name = Make<snMsg::PlayersNameMessage>();
    name->text = u"Server Name";
    Deliver(*name);
    // The fixture logged in as "me". From here on the server's name decides which record is the
    // player's own.
    EXPECT_EQ(test::Narrow(game->GetLogin()), "Server Name");
    // This record sets the own table only because its name matches the new login.
    StorePlayer(Record(u"Server Name", 4));
    EXPECT_EQ(game->GetOwnTable(), 4);
}

TEST_F(ReactionsProgram, PlayersAreReplacedAddedUpdatedAndRemoved)
{
    auto all = Make<snMsg::PlayersBasicInfoMessage>();
    all->players = {Record(u"ann", 1), Record(u"bob", -1)};
    Deliver(*all);
    EXPECT_NE(game->FindPlayer(u"ann"), nullptr);
    auto add = Make<snMsg::AddPlayerMessage>();
    add->player = Record(u"cid", 2);
    Deliver(*add);
    StorePlayer(Record(u"ann", 3));
    auto remove = Make<snMsg::RemovePlayerMessage>();
    remove->text = u"bob";
    Deliver(*remove);
    // Removing a name that is not there must change nothing; ann and cid are still found below.
    remove->text = u"nobody";
    Deliver(*remove);
    ASSERT_NE(game->FindPlayer(u"ann"), nullptr);
    EXPECT_EQ(game->FindPlayer(u"ann")->table, 3);
    EXPECT_EQ(game->FindPlayer(u"bob"), nullptr);
    EXPECT_NE(game->FindPlayer(u"cid"), nullptr);

    all->players = {Record(u"dee", 0)};
    Deliver(*all);
    EXPECT_EQ(game->FindPlayer(u"ann"), nullptr) << "the whole map is replaced";
    EXPECT_NE(game->FindPlayer(u"dee"), nullptr);
}

TEST_F(ReactionsProgram, BuddiesAndKickCandidatesAreNameOnlyListsInOrder)
{
    auto buddies = Make<snMsg::BuddyListMessage>();
    // Not in alphabetical order, so a sorted list would fail the checks below.
    buddies->names = {u"zed", u"amy"};
    Deliver(*buddies);
    auto kicks = Make<snMsg::KickListMessage>();
    kicks->names = {u"troll"};
    Deliver(*kicks);
    ASSERT_EQ(game->GetBuddyList().size(), 2u);
    EXPECT_EQ(test::Narrow(game->GetBuddyList()[0].name), "zed");
    EXPECT_EQ(test::Narrow(game->GetBuddyList()[1].name), "amy");
    // These messages bring names only, so the record gets the table of a player without a seat.
    EXPECT_EQ(game->GetBuddyList()[1].table, -1);
    ASSERT_EQ(game->GetKickList().size(), 1u);
    EXPECT_EQ(test::Narrow(game->GetKickList()[0].name), "troll");
    buddies->names.clear();
    Deliver(*buddies);
    EXPECT_TRUE(game->GetBuddyList().empty());
}

TEST_F(ReactionsProgram, TopTenLeavesEmptyNamesOutOfTheirColumnOnly)
{
    auto m = Make<snMsg::Top10Message>();
    // Row by row: row r, column c is entry 4 r + c.
    for (int32_t row = 0; row < 10; ++row)
        for (int32_t column = 0; column < 4; ++column)
            m->entries[size_t(4 * row + column)] = {
                u"r" + x::IntToStr(row) + u"c" + x::IntToStr(column), 100 * column + row};
    // An empty name at the top, one at the bottom and a whole row in the middle. The gap closes in
    // its own column and the others keep their rows.
    m->entries[4 * 0 + 1].name.clear();   // the first row of column 1
    m->entries[4 * 9 + 3].name.clear();   // the last row of column 3
    for (int32_t column = 0; column < 4; ++column)
        m->entries[size_t(4 * 5 + column)].name.clear();   // a whole row
    Deliver(*m);
    // The rows left in each column: all lose row 5, column 1 also row 0 and column 3 also row 9.
    const std::vector<int32_t> rows[] = {
        {0, 1, 2, 3, 4, 6, 7, 8, 9}, {1, 2, 3, 4, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 6, 7, 8}};
    for (int32_t column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        Strings want, got;
        for (int32_t row : rows[column])
            want.push_back("r" + std::to_string(row) + "c" + std::to_string(column) + "=" +
                           std::to_string(100 * column + row));
        for (const snMsg::Top10Entry& e : game->GetTop10(column))
            got.push_back(test::Narrow(e.name) + "=" + std::to_string(e.value));
        EXPECT_EQ(got, want);
    }
    // Columns outside 0 to 3 give an empty list rather than a read beyond the columns.
    EXPECT_TRUE(game->GetTop10(4).empty());
    EXPECT_TRUE(game->GetTop10(-1).empty());
}

TEST_F(ReactionsProgram, NewsAndPlayersInTheClubReachThePanelOfItsPlace)
{
    game->SetState(g::kStateClub);
    auto* club = dynamic_cast<g::ClubState*>(game->GetCurrentState());
    ASSERT_NE(club, nullptr);
    // The notice board is opened before the news arrives, so the text has to reach a panel that is
    // already showing.
    club->ChangeMode(g::Mode_NoticeBoard);
    auto* board = dynamic_cast<g::ClubSubState_News*>(club->GetSubState(g::Mode_NoticeBoard));
    ASSERT_NE(board, nullptr);
    auto news = Make<snMsg::NewsTextMessage>();
    news->text = u"Open night on Friday";
    Deliver(*news);
    ASSERT_EQ(board->GetText()->lines.size(), 1u);
    EXPECT_EQ(test::Narrow(board->GetText()->lines[0]), "Open night on Friday");
    // The arrival of the news also leaves the status line at its idle text.
    EXPECT_EQ(StatusText(), "Ready.");
}

TEST_F(ReactionsProgram, NewsTournamentsLadderAndFullInformationAreKept)
{
    auto news = Make<snMsg::NewsTextMessage>();
    news->text = u"Open night on Friday";
    Deliver(*news);
    EXPECT_EQ(test::Narrow(game->GetNewsText()), "Open night on Friday");

    auto tournaments = Make<snMsg::TournamentsDataMessage>();
    tournaments->tournaments.resize(1);
    snMsg::TournamentItem& t = tournaments->tournaments[0];
    // Each field has a value of its own, so a mix-up shows: level ends up as the difficulty and
    // format as the number of players. The start, 45000.5, is exact in binary and can be compared
    // with plain equality.
    t.name = u"Cup", t.firstNumber = 3, t.secondNumber = 16, t.level = 2, t.format = 1, t.start = 45000.5;
    Deliver(*tournaments);
    ASSERT_EQ(game->GetTournaments().size(), 1u);
    const g::TournamentInfo& info = game->GetTournaments()[0];
    EXPECT_EQ(test::Narrow(info.name), "Cup");
    EXPECT_EQ(info.firstCount, 3);
    EXPECT_EQ(info.secondCount, 16);
    EXPECT_EQ(info.difficulty, 2);
    EXPECT_EQ(info.playersCount, 1);
    EXPECT_EQ(info.start, 45000.5);

    // The rows build on each other: types 0 and 3 are refused, so the ladder of type 2 from the
    // row before them stays.
    struct Ladder {
        uint8_t type;
        int32_t keptType;
    } ladders[] = {{1, 1}, {2, 2}, {0, 2}, {3, 2}};   // other types leave the last ladder
    for (const Ladder& l : ladders) {
        SCOPED_TRACE(int(l.type));
        auto ladder = Make<snMsg::TrnLadderMessage>();
        ladder->type = l.type;
        // The first entry of the second column names the type, so the stored ladder tells which
        // message it came from.
        ladder->columns = {{u"a", u"b"}, {u"t" + x::IntToStr(l.type)}};
        Deliver(*ladder);
        EXPECT_EQ(game->GetTrnLadderType(), l.keptType);
        ASSERT_EQ(game->GetTrnLadder().size(), 2u);
        EXPECT_EQ(game->GetTrnLadder()[1][0], u"t" + x::IntToStr(l.keptType));
    }

    auto full = Make<snMsg::FullInfoMessage>();
    full->name = u"ann", full->country = u"Wales", full->kicks = 2;
    full->warningTexts = {u"late"};
    full->amateur[8] = 147;
    Deliver(*full);
    // Changed after the delivery, to show that the stored information does not share the message's
    // data.
    full->name = u"changed";
    ASSERT_NE(game->GetFullInfo(), nullptr);
    EXPECT_EQ(test::Narrow(game->GetFullInfo()->name), "ann") << "a copy, not the message";
    EXPECT_EQ(game->GetFullInfo()->kicks, 2);
    EXPECT_EQ(game->GetFullInfo()->amateur[8], 147);
    EXPECT_EQ(game->GetFullInfo()->warningTexts.size(), 1u);
}

TEST_F(ReactionsProgram, TheReceivedLinesAreWrittenAsTheServerSentThem)
{
    WalkTo({1});
    auto state = Make<snMsg::StateChangeMessage>();
    // A process that does not exist, so the line is logged while the program stays where it is.
    state->procid = 9;
    Deliver(*state);
    // The sub-state's lines are padded to align, hence the three spaces after "procid:" in the
    // expected text.
    SubStateChange(5, 2);
    auto text = Make<snMsg::TextMessage>();
    text->text = u"Hello";
    Deliver(*text);
    CloseBox();
    auto club = Make<snMsg::SummonClubNameMessage>();
    club->clubName = u"Pot Black";
    // A negative type shows that the number is written with its sign.
    club->clubType = -2;
    Deliver(*club);
    auto ladder = Make<snMsg::TrnLadderMessage>();
    ladder->type = 2;
    Deliver(*ladder);
    auto add = Make<snMsg::AddPlayerMessage>();
    add->player = Record(u"ann", 1);
    Deliver(*add);
    auto update = Make<snMsg::UpdatePlayerMessage>();
    update->player = Record(u"bob", 1);
    Deliver(*update);
    auto remove = Make<snMsg::RemovePlayerMessage>();
    remove->text = u"ann";
    Deliver(*remove);
    // These two log nothing but their arrival.
    Deliver(*Make<snMsg::ClubIconMessage>());
    Deliver(*Make<snMsg::Top10Message>());
    EXPECT_EQ(LogBytesSince(), "* in: 'StateChangeMessage' message received\r\n"
                               "    procid: 9\r\n"
                               "* in: 'SubStateChangeMessage' message received\r\n"
                               "    procid:   5\r\n"
                               "    substate: 2\r\n"
                               "* in: 'TextMessage' message received\r\n"
                               "    text: Hello\r\n"
                               "* in: 'SummonClubNameMessage' message received\r\n"
                               "    clubName: Pot Black\r\n"
                               "    clubType: -2\r\n"
                               "* in: 'TrnLadderMessage' message received\r\n"
                               "    type: 2\r\n"
                               "* in: 'AddPlayerMessage' message received\r\n"
                               "    player: ann\r\n"
                               "* in: 'UpdatePlayerMessage' message received\r\n"
                               "    player: bob\r\n"
                               "* in: 'RemovePlayerMessage' message received\r\n"
                               "    player: ann\r\n"
                               "* in: 'ClubIconMessage' message received\r\n"
                               "* in: 'Top10Message' message received\r\n");
}

TEST_F(ReactionsProgram, TheGraphPassesOnlyWhatTheCurrentSubStateAccepts)
{
    // The current state is the lobby, which accepts the list of clubs but not the tables. Dispatch
    // is used because Deliver would run the reaction whatever the filter says.
    WalkTo({1});
    auto clubs = Make<snMsg::ClubsInfoMessage>();
    clubs->clubs.resize(1);
    EXPECT_TRUE(Dispatch(*clubs));
    EXPECT_EQ(game->GetClubList().size(), 1u);
    auto tables = Make<snMsg::TablesDataMessage>();
    tables->tables.resize(1);
    EXPECT_FALSE(Dispatch(*tables)) << "the lobby takes no tables";
    // A message that is turned away must not have run its reaction either.
    EXPECT_TRUE(game->GetTables().empty());
}

TEST_F(ReactionsProgram, WithoutTheControllerAReactionOnlyLogs)
{
    // The controller goes while the reactions stay installed, so each one below must do without
    // it.
    game.reset();
    auto state = Make<snMsg::StateChangeMessage>();
    // With a controller, entering the club would clear the referee's seats. The recording referee
    // is still in place, so an empty list of calls shows that the reaction stopped before that.
    state->procid = 2;
    Deliver(*state);
    auto text = Make<snMsg::TextMessage>();
    Deliver(*text);
    auto players = Make<snMsg::PlayersBasicInfoMessage>();
    players->players.resize(3);
    Deliver(*players);
    EXPECT_TRUE(referee.calls.empty());
}

} // namespace

#endif
