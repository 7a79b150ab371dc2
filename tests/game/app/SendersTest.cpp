// Every sender: the message, its target state and fields, the game log's lines, the send
// flag; the throttles of the aiming stream on a clock the test moves; offline nothing.
#include "GameFixture.h"

#include "game/app/net/net_session.h"
#include "game/app/net/senders.h"
#include "game/app/net/sent_labels.h"

#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundBuffer.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/support/WaveBuilder.h"

#include <sstream>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

// Checks what each sender puts on the wire and into the game log. Table() lists the sender calls
// with their expected message, and two tests run that list: once after Online(), comparing the log
// and the messages recorded in front->sent, and once offline, where the log must stay silent. The
// remaining tests cover what a single call cannot show: time throttles, the seat mapping, the tap
// sound, chat formatting and the labels that decide what gets logged. The log is read by taking
// its size as a mark before a call and passing that mark to LogSince afterwards.
class Senders : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The throttles are reset through a free function, so their state is not tied to one game
        // object. Without this, a time kept from an earlier test could hold back the first aim or
        // moved ball of the next.
        g::ResetSendThrottles();
        // Removed before Build, so that the new game cannot pick up a params.xml left in the
        // folder.
        std::filesystem::remove(folder.Native("params.xml"));
        Build();
        game->SetUpToDate(true);
        // Other cases rely on the name "me": adding it as a buddy must send nothing, and the join
        // test finds its own player record by it.
        game->SetCredentials(u"me", u"secret-pw");
    }
    // The game log's lines from the first one written after the mark.
    std::vector<std::string> LogSince(size_t mark) const
    {
        std::vector<std::string> lines;
        // The mark is an offset into the whole log text. It must come from an earlier
        // LogText().size(), since substr throws when the offset lies past the end.
        std::istringstream in(LogText().substr(mark));
        // The log ends its lines with \r\n and getline removes just the \n. The bool subtracted
        // from the size cuts the \r, so "ok: 1\r" becomes "ok: 1". The empty() test comes first
        // because back() on an empty string is undefined.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.size() - (!line.empty() && line.back() == '\r')));
        return lines;
    }
};

// One sender call and what it must leave behind. When the expected log is empty, the id, target
// and fields are not looked at, so those rows carry zeros and an empty string.
struct Case {
    const char* name;
    // Takes the game because many senders are its methods; the free functions in the g namespace
    // ignore the argument.
    std::function<void(g::Game&)> call;
    uint32_t id;
    int32_t target;
    // The recorded fields as one string, each written as a space, the name, an equals sign and the
    // value. A message without values of its own shows " text=".
    std::string fields;
    std::vector<std::string> log;   // empty: nothing sent, nothing logged
};

// Builds the rows afresh for each caller. The lambdas copy shot and settings, because both locals
// are gone by the time a row is called.
std::vector<Case> Table()
{
    using G = g::Game;
    g::SnookerShotData shot;
    // The numbers in this shot all differ, so two swapped fields would show up in the expected
    // string. The seed is sent as 99 but has no line in the expected log.
    shot.ballIndex = 3;
    shot.bookedBallType = 2;
    // Vectors travel as whole numbers with 65536 to the unit. A shot is passed already scaled and
    // goes out unchanged, while the moved ball row passes floats: 1.5 is sent as 98304 and -0.25
    // as -16384, though its log line prints the floats.
    shot.contact[0] = 65536, shot.contact[1] = -2, shot.contact[2] = 7;
    shot.direction[0] = 1, shot.direction[1] = 0, shot.direction[2] = -65536;
    shot.power = 131072;
    shot.seed = 99;
    g::GameInfo settings;
    // The table, players and watchers stay unset here and are expected as 0 in the message.
    settings.gameType = 2, settings.playersCount = 1, settings.difficulty = 2, settings.tableColour = 5;
    settings.access = 3, settings.rated = true, settings.raceTo = 4, settings.shotTime = 30;
    // The rows run in this order on one game, so a row may leave state for the next; the
    // disconnect stands last. Refreshing and query refreshing the tables share id 317 and differ
    // just in the logged name.
    return {
        {"reset", [](G& g) { g.SendResetClient(); }, 301, -1, " text=", {"* out: 'ResetClientMessage' message sent"}},
        {"lobby data", [](G& g) { g.SendStateDataRequest(2); }, 306, -1, " text=", {"* out: 'LobbyRequestMessage' message sent"}},
        {"club data", [](G& g) { g.SendStateDataRequest(3); }, 314, -1, " text=", {"* out: 'ClubRequestMessage' message sent"}},
        {"login data: nothing", [](G& g) { g.SendStateDataRequest(1); }, 0, 0, "", {}},
        {"game data: nothing", [](G& g) { g.SendStateDataRequest(4); }, 0, 0, "", {}},
        {"refresh clubs in the lobby", [](G& g) { g.SendRefreshClubs(2); }, 309, -1, " text=", {"* out: 'RefreshClubsMessage' message sent"}},
        {"refresh clubs elsewhere: nothing", [](G& g) { g.SendRefreshClubs(3); }, 0, 0, "", {}},
        {"refresh tables", [](G& g) { g.SendRefreshTables(); }, 317, -1, " text=", {"* out: 'RefreshTablesMessage' message sent"}},
        {"query refresh tables", [](G& g) { g.SendQueryRefreshTables(); }, 317, -1, " text=",
         {"* out: 'QueryRefreshTablesMessage' message sent"}},
        {"join", [](G& g) { g.SendJoinGame(5, 1, 0); }, 322, -1, " table=5 team=1 player=0",
         {"* out: 'JoinGameMessage' message sent", "    table:  5", "    team:   1", "    player: 0"}},
        {"settings cancel", [](G& g) { g.SendGSettingsCancel(); }, 323, -1, " text=", {"* out: 'GSettingsCancelMessage' message sent"}},
        {"start", [](G& g) { g.SendGameStart(); }, 330, -1, " text=", {"* out: 'GameStartMessage' message sent"}},
        {"stand up", [](G& g) { g.SendGameStandUp(); }, 394, -1, " text=", {"* out: 'GameStandUpMessage' message sent"}},
        {"news", [](G& g) { g.SendNewsRequest(); }, 347, -1, " text=", {"* out: 'NewsRequestMessage' message sent"}},
        {"top ten", [](G& g) { g.SendTop10Request(); }, 355, -1, " text=", {"* out: 'Top10RequestMessage' message sent"}},
        {"game exit", [](G& g) { g.SendGameExit(); }, 335, -1, " text=", {"* out: 'GameExitMessage' message sent"}},
        {"missed or booked", [](G& g) { g.SendMissedBookedResponse(2); }, 367, -1, " responce=2",
         {"* out: 'MissedBookedResponseMessage' message sent", "    responce: 2"}},
        {"rerack answer", [](G& g) { g.SendRerackResponse(1); }, 371, -1, " ok=1",
         {"* out: 'RerackResponseMessage' message sent", "    ok: 1"}},
        {"moderator", [](G& g) { g.SendPageModerator(); }, 368, -1, " text=", {"* out: 'PageModeratorMessage' message sent"}},
        {"tournaments", [](G& g) { g.SendRefreshTournaments(); }, 319, -1, " text=", {"* out: 'RefreshTournamentsMessage' message sent"}},
        {"ladder", [](G& g) { g.SendTrnLadderRequest(); }, 383, -1, " text=", {"* out: 'TrnLadderRequestMessage' message sent"}},
        {"withdraw", [](G& g) { g.SendTrnWithdraw(); }, 384, -1, " text=", {"* out: 'TrnWithdrawMessage' message sent"}},
        {"shot time end", [](G& g) { g.SendGameShotTimeEnd(1); }, 386, -1, " value=1",
         {"* out: 'GameShotTimeEndMessage' message sent", "    value: 1"}},
        {"chat: the text unlogged", [](G& g) { g.SendChatText(u"hello all"); }, 345, 4, " ansitext=hello all",
         {"* out: 'ChatTextMessage' message sent"}},
        {"add buddy", [](G& g) { g.SendAddBuddy(u"Bob"); }, 349, 5, " buddy name=Bob",
         {"* out: 'AddBuddyMessage' message sent", "    buddy name: Bob"}},
        {"add oneself: nothing", [](G& g) { g.SendAddBuddy(u"me"); }, 0, 0, "", {}},
        {"remove buddy", [](G& g) { g.SendRemoveBuddy(u"Bob"); }, 350, 5, " buddy name=Bob",
         {"* out: 'RemoveBuddyMessage' message sent", "    buddy name: Bob"}},
        {"kick list", [](G& g) { g.SendKickRequest(); }, 375, -1, " text=", {"* out: 'KickRequestMessage' message sent"}},
        {"kick", [](G& g) { g.SendKickPlayer(u"Bob"); }, 374, -1, " player=Bob", {"* out: 'KickPlayerMessage' message sent", "    player: Bob"}},
        {"full info", [](G& g) { g.SendFullInfoRequest(u"Bob"); }, 358, 5, " player=Bob",
         {"* out: 'FullInfoRequestMessage' message sent", "    player: Bob"}},
        {"private: the text unlogged", [](G& g) { g.SendPrivateMessage(u"Bob", u"psst"); }, 361, 4, " player=Bob message=psst",
         {"* out: 'PrivateMessage' message sent", "    player: Bob"}},
        {"drop answer", [](G& g) { g.SendPlayerDropResponse(u"Bob", 1); }, 363, -1, " player=Bob answer=1",
         {"* out: 'PlayerDropResponseMessage' message sent", "    player: Bob"}},
        {"invite", [](G& g) { g.SendGameInvite(u"Bob"); }, 377, -1, " player=Bob", {"* out: 'GameInviteMessage' message sent", "    player: Bob"}},
        {"invite answer", [](G& g) { g.SetLastInviter(u"Cid"); g.SendInviteConfirm(1, 0); }, 379, -1, " name=Cid ok=1 moderator=0",
         {"* out: 'InviteConfirmMessage' message sent", "    name: Cid", "    ok:   1", "    moderator: 0"}},
        {"tournament login: the password unlogged", [](G& g) { g.SendTrnLogin(u"team1", u"trn-secret", 1, 0); }, 381, -1, " login=team1 newTeam=1 spectator=0",
         {"* out: 'TrnLoginMessage' message sent", "    login:        team1", "    newTeam:      1", "    spectator:    0"}},
        {"game settings", [settings](G& g) { g.SendGameSettings(settings); }, 321, -1, " table=0 game type=2 players count=1 difficulty=2 table colour=5 access=3 rated=1 race to=4 shot time=30 players=0 watchers=0",
         {"* out: 'GameSettingsMessage' message sent"}},
        {"shot", [shot](G&) { g::SendGameShotData(shot); }, 333, -1, " ball=3 ball_type=2 point=(65536 -2 7) dir=(1 0 -65536) force=131072 seed=99",
         {"* out: 'GameShotDataMessage' message sent", "    ball:      3", "    ball_type: 2", "    point:     (65536 -2 7)",
          "    dir:       (1 0 -65536)", "    force:     131072"}},
        {"finished", [](G&) { g::SendFinishedPlayshot(); }, 340, -1, " text=", {"* out: 'FinishedPlayshotMessage' message sent"}},
        {"moved ball", [](G&) { g::SendGameMovedBall(4, 1.5f, -0.25f, 0.0f); }, 342, -1, " pos=(98304 -16384 0) ball=4",
         {"* out: 'GameMovedBallMessage' message sent", "    ball:  4", "    pos: (1.5 -0.25 0)"}},
        {"rerack", [](G&) { g::SendRerackRequest(2); }, 370, -1, " type=2", {"* out: 'RerackRequestMessage' message sent", "    type: 2"}},
        {"abuse", [](G&) { g::SendReportAbuse(); }, 369, -1, " text=", {"* out: 'ReportAbuseMessage' message sent"}},
        {"tap", [](G&) { g::SendGameTableTap(u"tap"); }, 343, -1, " text=tap", {"* out: 'GameTableTapMessage' message sent", "    text: tap"}},
        {"disconnect", [](G& g) { g.SendDisconnect(); }, 304, -1, " text=", {"* out: 'DisconnectMessage' message sent"}},
    };
}

TEST_F(Senders, EverySenderByTable)
{
    Online();
    for (const Case& c : Table()) {
        SCOPED_TRACE(c.name);
        front->sent.clear();
        // Taken right before the call, so lines from Online() and from earlier rows do not count.
        const size_t mark = LogText().size();
        c.call(*game);
        EXPECT_EQ(LogSince(mark), c.log);
        if (c.log.empty()) {
            EXPECT_TRUE(front->sent.empty());
            continue;
        }
        // ASSERT rather than EXPECT, because the next lines index sent[0], which would be out of
        // bounds on an empty list.
        ASSERT_EQ(front->sent.size(), 1u);
        EXPECT_EQ(front->sent[0].id, c.id);
        EXPECT_EQ(front->sent[0].target, c.target);
        EXPECT_EQ(front->sent[0].flags, 8) << "guaranteed";
        EXPECT_EQ(front->sent[0].fields, c.fields);
    }
}

TEST_F(Senders, OfflineNothingIsLoggedOrSentAndTheGameExitGoesToTheLogin)
{
    game->SetState(g::kStateGame);
    // Marked after the state change, so that anything logged by entering the game state is left
    // out.
    const size_t mark = LogText().size();
    for (const Case& c : Table()) {
        SCOPED_TRACE(c.name);
        // The exit is held back because offline it moves the game to the login state, which would
        // change the ground under the rows after it. The name is wrapped in std::string since
        // comparing two char pointers would compare addresses.
        if (std::string(c.name) != "game exit")
            c.call(*game);
    }
    EXPECT_TRUE(LogSince(mark).empty());
    game->SendGameExit();
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);
}

// Offline no server answers the tap with its sound: the press itself is heard, once a tap.
TEST_F(Senders, OfflineTheTableTapIsHeardAtOnce)
{
    HaveTapSound();
    pf::sound::RecordingSound recording;
    zo::g_Sound = new zo::Sound(nullptr);
    zo::g_Sound->SetCooperativeLevel();
    // SetUp built a game before the sound device existed. It is dropped and built again now that
    // g_Sound is set.
    game.reset();
    Build();   // the controller loads its sound as it is built
    ASSERT_NE(game->GetTapSound(), nullptr);
    auto* tap = pf::sound::RecordingSound::Of(game->GetTapSound()->GetInterface());
    g::SendGameTableTap(u"ann");
    EXPECT_EQ(tap->plays, 1);
    // Ends the first playback, so the second count does not depend on how a tap behaves while the
    // sound is still running.
    tap->Finish();
    g::SendGameTableTap(u"ann");
    EXPECT_EQ(tap->plays, 2);
    // The game holds the tap sound, so it goes before the global sound, and both go while the
    // local recording is still alive.
    game.reset();
    zo::g_Sound.Reset();
}

// The fixture's clock counts a million a second: a quarter is 250000 ticks.
TEST_F(Senders, TheAimAndThePlacedBallGoAtMostFourTimesASecond)
{
    Online();
    // The sent list is not cleared in this test, so both counters give running totals.
    auto cues = [&] {
        return std::count_if(front->sent.begin(), front->sent.end(), [](const auto& s) { return s.id == 395; });
    };
    auto moves = [&] {
        return std::count_if(front->sent.begin(), front->sent.end(), [](const auto& s) { return s.id == 342; });
    };
    const int64_t start = clock.ReadTicks();
    g::SendCueData(1, 0.5f, 0.25f);
    clock.Advance(100000);
    g::SendCueData(1, 0.7f, 0.25f);
    EXPECT_EQ(cues(), 1) << "two in one quarter second send once";
    clock.Advance(150000);
    g::SendCueData(1, 0.7f, 0.25f);
    EXPECT_EQ(cues(), 1) << "exactly a quarter is not more than one";
    clock.Advance(1);
    // The aim is compared with the last one sent, 0.5, not with the 0.7 held back before it:
    // 0.50005 differs by 0.00005 and counts as the same.
    g::SendCueData(1, 0.50005f, 0.25f);
    EXPECT_EQ(cues(), 1) << "the same aim within 0.0001 is not sent again";
    clock.Advance(1);
    // The clock stands at 250002 ticks after the first send. Had the skipped aim restarted the
    // throttle, just 1 tick would have passed and this one would be held.
    g::SendCueData(1, 0.7f, 0.25f);
    EXPECT_EQ(cues(), 2) << "the unchanged aim kept the last time: a new one goes at once";
    clock.Advance(300000);
    g::SendCueData(2, 0.7f, 0.25f);
    EXPECT_EQ(cues(), 3) << "another ball is another aim";

    // Sent at the same tick as the last aim, so a shared throttle would have stopped it.
    g::SendGameMovedBall(0, 1, 2, 3);
    g::SendGameMovedBall(0, 1, 2, 3);
    EXPECT_EQ(moves(), 1) << "a throttle of its own, not the aim's";
    clock.Advance(250001);
    g::SendGameMovedBall(0, 1, 2, 3);
    EXPECT_EQ(moves(), 2) << "the same place again after a quarter: no equality test";
    EXPECT_NE(LogText().find("    time:  " + std::to_string(start) + "\r\n"), std::string::npos)
        << "the counter as read at the start, in decimal";
}

// The index maps to a seat by its remainder and half: 3 gives team 1, player 1, and 2 gives team
// 0, player 1.
TEST_F(Senders, JoinByIndexTakesTheOwnTableAndMapsTheSeat)
{
    Online();
    struct Case {
        int32_t index;
        std::string fields;
    } cases[] = {
        {0, " table=6 team=0 player=0"}, {1, " table=6 team=1 player=0"},
        {2, " table=6 team=0 player=1"}, {3, " table=6 team=1 player=1"},
    };
    g::PlayerInfo own;
    own.name = u"me";
    own.table = 6;
    // Differs from the 6 in the player record, so the sent table number shows which source was
    // used.
    game->SetOwnTable(2);
    game->SetPlayers({own});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        front->sent.clear();
        g::SendJoinGameByIndex(c.index);
        ASSERT_EQ(front->sent.size(), 1u);
        EXPECT_EQ(front->sent[0].fields, c.fields);
    }
    EXPECT_NE(LogText().find("    index: 3\r\n"), std::string::npos);
    own.table = -1;
    game->SetPlayers({own});
    front->sent.clear();
    g::SendJoinGameByIndex(1);
    game->SetPlayers({});
    g::SendJoinGameByIndex(2);
    // Indexes 4 and -1 lie outside 0 to 3 and add no message, which leaves the count below at 2.
    g::SendJoinGameByIndex(4);
    g::SendJoinGameByIndex(-1);
    ASSERT_EQ(front->sent.size(), 2u) << "no seat beyond the panel's four";
    EXPECT_EQ(front->sent[0].fields, " table=2 team=1 player=0") << "seated nowhere: the remembered table";
    EXPECT_EQ(front->sent[1].fields, " table=2 team=0 player=1") << "no own record: the same";
}

TEST_F(Senders, OfflineSystemChatAtTheTableFillsTheArgumentsInOrder)
{
    folder.Write("chat.xml", "<strings><UI><Chat Two=\"%s%s!\" Percent=\"100%% %s\" Many=\"%s, %s and %s\" "
                             "Odd=\"a%xb%\"/></UI></strings>");
    // Holds a reference to the current texts while g_Text is replaced, so they can be put back
    // after the loop.
    const x::H<g::Text> shipped = g::g_Text;
    struct Case {
        const char16_t* key;
        std::vector<std::u16string> args;
        std::u16string line;
    } cases[] = {
        {u"UI.Chat.Two", {u"Ann", u"Bob"}, u"AnnBob!"},
        {u"UI.Chat.Percent", {u"sure"}, u"100% sure"},
        {u"UI.Chat.Many", {u"Ann"}, u"Ann,  and "},
        {u"UI.Chat.Two", {u"%s", u"%d"}, u"%s%d!"},
        {u"UI.Chat.Odd", {}, u"axb"},
    };
    std::vector<std::u16string> chat;
    // Hooked up before the state change, because entering the table already reports the "ClearChat
    // 1" expected first.
    game->onChat = [&chat](const std::u16string& line) { chat.push_back(line); };
    g::PostSystemChat(u"UI.Chat.Two", {u"x", u"y"});
    EXPECT_TRUE(chat.empty()) << "only at the table";
    game->SetState(g::kStateGame);
    g::g_Text = new g::Text(u"chat.xml");
    for (const Case& c : cases)
        g::PostSystemChat(c.key, c.args);
    g::g_Text = shipped;
    std::vector<std::u16string> want{u"ClearChat 1"};   // the table's chat starts empty
    for (const Case& c : cases)
        want.push_back(u"AddChatLine 1 " + c.line);
    EXPECT_EQ(chat, want);
    Online();
    g::PostSystemChat(u"UI.Chat.Two", {u"x", u"y"});
    EXPECT_EQ(chat.size(), want.size()) << "online the server sends the system chat";
}

// The messages that carry a password log everything but it; the texts of chat and
// private messages are never logged either.
TEST(SentLabels, NoSecretOrPrivateTextHasALabel)
{
    // The counts agree with the log lines in Table(): 381 has three labels for login, newTeam and
    // spectator, and 361 has one, for the player.
    struct Case {
        uint32_t id;
        size_t labels;
    } cases[] = {{305, 1}, {381, 3}, {345, 0}, {361, 1}, {301, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::span<const char16_t* const> labels = g::SentLabels(c.id);
        EXPECT_EQ(labels.size(), c.labels);
        for (const char16_t* label : labels)
            EXPECT_EQ(std::u16string(label).find(u"password"), std::u16string::npos);
    }
    // With 1 as the second argument, id 322 has a single label instead of the table, team and
    // player that a plain join logs.
    EXPECT_EQ(g::SentLabels(322, 1).size(), 1u) << "the seat panel's join logs its index";
}

} // namespace

#endif
