/*
 * Runs the game server: it takes players' messages from the network host and leads each player
 * through login, lobby, club and table. Receive decodes a message, checks it against the player's
 * state and the guard, and passes it to Handle, whose handlers change players and tables and send
 * the answers. A table moves through its phases by shots, answers and departures, while a ticker
 * thread watches the deadlines. Host callbacks, ticker and public calls share one Impl under one
 * mutex, and Start has to succeed before anything can be sent.
 */
#include "tools/gameserver/server.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xSecrets.h"
#include "engine/net/zoNetClient.h"
#include "engine/net/zoSystemMessages.h"
#include "game/protocol/catalogue.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/peer_text.h"
#include "game/protocol/process_states.h"
#include "game/protocol/wire.h"
#include "platform/dplay/pfDirectPlayHost.h"
#include "platform/os/pfUtf8.h"
#include "game/protocol/msg_tournament.h"
#include "tools/gameserver/players.h"
#include "tools/gameserver/logged_text.h"
#include "tools/gameserver/shot_bounds.h"
#include "tools/gameserver/table_game.h"
#include "tools/gameserver/table_solver.h"
#include "tools/gameserver/tournaments.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <optional>

namespace gs {

namespace {

using Clock = std::chrono::steady_clock;

using enum snMsg::ProcessId;
using enum snMsg::SubStateId;
// Where each of the server's processes starts its client.
constexpr int32_t kEnteredAt[4] = {kSubMain, kSubStateData, kSubStateData, kSubStartFrame};

// What a client may send in each protocol state; anything else is out of state.
struct StateRow {
    int32_t state;
    std::initializer_list<uint32_t> ids;
};
// Receive looks here before a message reaches a handler, so a new client message needs an entry in
// its state's row as well as a case in the handler. Without the entry it is refused as out of
// state, and that counts toward dropping the sender.
const StateRow kClientMessages[] = {
    {kProcessLogin, {snMsg::ResetClientMessage::kId, snMsg::DisconnectMessage::kId, snMsg::LoginMessage::kId}},
    {kProcessLobby, {snMsg::DisconnectMessage::kId, snMsg::LobbyRequestMessage::kId, snMsg::RefreshClubsMessage::kId,
              snMsg::ClubProceedMessage::kId, snMsg::Return2LoginMessage::kId, snMsg::TrnLoginMessage::kId,
              snMsg::InviteConfirmMessage::kId}},
    {kProcessClub, {snMsg::DisconnectMessage::kId, snMsg::Return2LobbyMessage::kId, snMsg::ClubRequestMessage::kId,
             snMsg::RefreshTablesMessage::kId, snMsg::GameSettingsMessage::kId, snMsg::JoinGameMessage::kId,
             snMsg::GSettingsCancelMessage::kId, snMsg::ChatTextMessage::kId, snMsg::NewsRequestMessage::kId,
             snMsg::ObserveGameMessage::kId, snMsg::Top10RequestMessage::kId, snMsg::RefreshTournamentsMessage::kId,
             snMsg::AddBuddyMessage::kId, snMsg::RemoveBuddyMessage::kId, snMsg::FullInfoRequestMessage::kId,
             snMsg::PrivateMessage::kId, snMsg::PageModeratorMessage::kId, snMsg::ReportAbuseMessage::kId,
             snMsg::KickPlayerMessage::kId, snMsg::KickRequestMessage::kId, snMsg::InviteConfirmMessage::kId,
             snMsg::TrnLoginMessage::kId, snMsg::TrnLadderRequestMessage::kId, snMsg::TrnWithdrawMessage::kId,
             snMsg::PlayerDropResponseMessage::kId}},
    {kProcessGame, {snMsg::DisconnectMessage::kId, snMsg::GameStartMessage::kId, snMsg::GameShotDataMessage::kId,
              snMsg::GameExitMessage::kId, snMsg::FinishedPlayshotMessage::kId, snMsg::GameMovedBallMessage::kId,
              snMsg::GameTableTapMessage::kId, snMsg::ChatTextMessage::kId, snMsg::AddBuddyMessage::kId,
              snMsg::RemoveBuddyMessage::kId, snMsg::FullInfoRequestMessage::kId, snMsg::PrivateMessage::kId,
              snMsg::PlayerDropResponseMessage::kId, snMsg::MissedBookedResponseMessage::kId,
              snMsg::PageModeratorMessage::kId, snMsg::ReportAbuseMessage::kId, snMsg::RerackRequestMessage::kId,
              snMsg::RerackResponseMessage::kId, snMsg::KickPlayerMessage::kId, snMsg::KickRequestMessage::kId,
              snMsg::GameInviteMessage::kId, snMsg::InviteConfirmMessage::kId, snMsg::GameShotTimeEndMessage::kId,
              snMsg::GameStandUpMessage::kId, snMsg::CueDataMessage::kId}},
};

// A state without a row takes nothing, so a process added to the server is closed to clients until
// it gets one.
bool SentInState(int32_t state, uint32_t id)
{
    for (const StateRow& row : kClientMessages)
        if (row.state == state)
            return std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end();
    return false;
}

enum Access : uint8_t { kPublic = 1, kProtected = 2, kPrivate = 3, kMembers = 4 };
// The order matters: the access checks ask for type >= kMember, which lets members, directors and
// chairmen through and keeps visitors out. A type added in between is judged by its number.
enum PlayerType : uint8_t { kVisitor = 1, kMember = 2, kDirector = 3, kChairman = 4 };

// The access value comes from the settings a client sent for its table, so a number outside the
// enum is possible; it falls to the default and closes the table to everyone.
bool MayWatch(uint8_t access, uint8_t type)
{
    switch (access) {
    case kPublic:
    case kProtected: return true;
    case kPrivate: return type == kChairman;
    case kMembers: return type >= kMember;
    default: return false;
    }
}

// Differs from MayWatch in the protected table alone, which anyone may watch but only a chairman
// may join. An invitation does not get round this, because OnInvite asks the same question about
// the player invited.
bool MayJoin(uint8_t access, uint8_t type)
{
    switch (access) {
    case kPublic: return true;
    case kProtected:
    case kPrivate: return type == kChairman;
    case kMembers: return type >= kMember;
    default: return false;
    }
}

std::string Narrow(const std::u16string& text) { return pf::Utf16ToUtf8(text); }

// The keys of the server's own system-chat lines.
constexpr char16_t kChatKeys[] = u"UI.Game.SystemChatMessages.";

// A refusal: why the message was not taken. One the player was told of is a person's
// mistake, not a client's: it does not count toward dropping the sender.
struct Refusal {
    std::string reason;
    bool counts = true;
};

} // namespace

struct Server::Impl {
    // One connection's record, made when the host reports a join and erased when it reports the
    // link gone. The fields state, sub and playersSub mirror what the client was last told, so
    // StateChange and SubState set them together with the message; Leave resets the state without
    // one, as the player is going.
    struct Player {
        uint32_t id = 0;
        bool loggedIn = false;
        std::u16string name;
        uint8_t type = kVisitor;
        int32_t state = kProcessLogin;
        int32_t sub = kSubMain;
        int32_t playersSub = kSubStateData;   // the player list's own sub-state
        // An index into options.clubs, -1 outside any club. With the table number it forms the key
        // into the tables map.
        int32_t club = -1;
        int32_t table = -1;
        // Seats 0 and 2 are the two players of team 0, seats 1 and 3 those of team 1: seat 3 is
        // team 1, index 1.
        int32_t seat = -1;        // team + 2 × index; -1 watching
        // Set by OnJoin when the player picks a table nobody has opened, and turned into a real
        // table and seat by OnSettings. Until then no Table exists, and this mark alone keeps
        // others from the same table.
        int32_t pendingTable = -1, pendingSeat = -1;   // a table being set up
        int32_t waitingToWatch = -1;                   // a table whose shot runs
        // Cleared for everybody at the table when a shot is played and set by the client's own
        // report. CheckShotFinished waits until it is set for all who are in the shot.
        bool finishedShot = false;
        // Raised by Refuse and put back to 0 by a message that was taken. A refusal the player was
        // told of in words leaves it as it is.
        int32_t refusedInARow = 0;
        std::u16string tournament;   // the tournament the player is registered for
        uint32_t invitedTo = 0;      // the inviter whose invitation waits for an answer
        bool offered = false;        // the tournament's registration was offered
        std::vector<std::string> transcript;
    };

    // StartFrame leads to Striking and OnShot from there to Shot; Corrections goes back to
    // Striking or on to Ended. A concession or re-rack request turns Striking into Asked, and its
    // answer leads back to Striking or to Ended. A seated player leaving ends the frame from any
    // of the three running phases.
    enum class Phase : uint8_t { Waiting, Striking, Shot, Asked, Ended };

    // A table exists from the moment its settings are accepted until its last seat is empty;
    // LeaveTable then erases it. Pointers and references to it must not be used after a call that
    // can end in LeaveTable.
    struct Table {
        int32_t club = 0, index = 0;
        snMsg::GameRecord settings;
        // Player ids by seat, 0 for a free one. The low bit of the seat number is the team, which
        // is why the code tests seat & 1 for a side.
        std::array<uint32_t, TableGame::kSeats> seats{};
        std::vector<uint32_t> watchers;
        Phase phase = Phase::Waiting;
        std::unique_ptr<TableGame> game;
        std::array<int32_t, 2> frames{};
        // Its parity decides which side breaks, so a re-rack has to take one off before the frame
        // starts again.
        int32_t framesStarted = 0;
        // The rules' judgement of the last shot. OnShot fills it at once, but it is held back
        // until the clients have finished showing the shot, when Corrections sends it out.
        TableGame::Verdict verdict;
        Clock::time_point shotDeadline;
        uint32_t conceder = 0;
        bool matchOver = false;
        bool askedRerack = false;             // the question asked: a re-rack, else a concession
        Clock::time_point turnStarted;
        // Keeps Tick from putting the same question again on every pass while an answer is
        // awaited.
        bool shotTimeAsked = false;
        uint32_t owner = 0;                   // who opened the table

        // playersCount is the number on each side: 2 gives four seats, and any other value counts
        // as one against one with two.
        int32_t SeatsInUse() const { return settings.playersCount == 2 ? 4 : 2; }
        bool Full() const
        {
            for (int32_t s = 0; s < SeatsInUse(); ++s)
                if (seats[static_cast<size_t>(s)] == 0)
                    return false;
            return true;
        }
        // Looks at the seats alone, so a table with nothing but watchers is empty and will be
        // closed.
        bool Empty() const
        {
            return std::all_of(seats.begin(), seats.end(), [](uint32_t p) { return p == 0; });
        }
    };

    // Members are built in the order of their declaration, not of this list: options comes first
    // because tournaments and guard are made from it, and guard comes last, after the log lines
    // its callback writes to.
    explicit Impl(ServerOptions o)
        : options(std::move(o)), tournaments(options.tournaments),
          guard(options.guard, [this](const std::string& line) { Log(line); })
    {
    }

    // --- Log and sending -------------------------------------------------------------------

    // Every line starts with the local date and time, to the millisecond.
    static std::string Stamp()
    {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        // The remainder is the part of a second that the seconds above leave out: 12345 ms since
        // the epoch gives 345.
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm local{};
        localtime_r(&seconds, &local);
        char text[40];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
        return text;
    }

    // HideSecrets works on UTF-16, so the line is widened for it and narrowed again, and what is
    // kept, handed on and printed is the hidden form. A log callback takes the place of stderr;
    // the line is kept for LogLines in either case.
    void Log(const std::string& line)
    {
        const std::string hidden = Stamp() + Narrow(x::HideSecrets(pf::Utf8ToUtf16(line)));
        logLines.push_back(hidden);
        if (options.log)
            options.log(hidden);
        else
            std::fprintf(stderr, "%s\n", hidden.c_str());
    }

    // The pointer stays good until the player is erased, since a map does not move its elements
    // when others come or go. Free seats are looked up here as well, so id 0 has to find nobody.
    Player* Find(uint32_t id)
    {
        const auto found = players.find(id);
        return found != players.end() ? &found->second : nullptr;
    }

    // One line for the transcript: the message's type, its target, then each field as label=value,
    // separated by spaces.
    static std::string TranscriptLine(snMsg::Message& message)
    {
        std::string line = std::to_string(message.GetType()) + " " + std::to_string(message.targetState);
        for (const snMsg::FieldLine& field : snMsg::LogFields(message))
            line += " " + Narrow(field.label) + "=" + Narrow(field.value);
        return line;
    }

    // Sends with the target the message already carries. False means there is no host or the host
    // did not take it; the transcript has the line even then, as it is written first.
    bool SendAsIs(Player& p, snMsg::Message& message)
    {
        p.transcript.push_back(TranscriptLine(message));
        if (options.transcript)
            options.transcript(p.name, p.transcript.back());
        x::mStream stream(64);
        message.Write(stream);
        return host && host->SendTo(p.id, std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size));
    }

    // Target -1 addresses the client's current process; the player list and the chat are addressed
    // by their own process ids. The target is overwritten on every call, so a peer's message that
    // is passed on does not keep the one it came with.
    void Send(Player& p, snMsg::Message& message, int32_t target = -1)
    {
        message.targetState = target;
        SendAsIs(p, message);
    }

    void SendText(Player& p, const std::u16string& text)
    {
        snMsg::TextMessage message;
        message.text = text;
        Send(p, message);
    }

    // The player reads the text and the log gets the reason. Because the refusal does not count,
    // Receive logs it without going through Refuse.
    Refusal Told(Player& p, const std::u16string& text, const std::string& reason)
    {
        SendText(p, text);
        return Refusal{reason, false};
    }

    // The mirror follows the target: -1 changes the player's main sub-state, kProcessPlayers that
    // of the player list. A sub-state sent to another process would be recorded nowhere.
    void SubState(Player& p, int32_t sub, int32_t target = -1)
    {
        snMsg::SubStateChangeMessage message;
        message.value = sub;
        Send(p, message, target);
        if (target == -1)
            p.sub = sub;
        else if (target == kProcessPlayers)
            p.playersSub = sub;
    }

    // The state indexes kEnteredAt, so it has to be one of the four processes listed there. The
    // client's clock is set along with every change of state.
    void StateChange(Player& p, int32_t state)
    {
        snMsg::StateChangeMessage message;
        int16_t hour = 0, minute = 0, second = 0;
        if (options.timeOfDay) {
            options.timeOfDay(hour, minute, second);
        } else {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            hour = static_cast<int16_t>(local.tm_hour);
            minute = static_cast<int16_t>(local.tm_min);
            second = static_cast<int16_t>(local.tm_sec);
        }
        message.hour = hour, message.minute = minute, message.second = second;
        message.procid = state;
        Send(p, message);
        // Logged before the state is overwritten, as the line names the old one and the new one.
        Log("state " + std::to_string(p.id) + " " + Narrow(p.name) + ": " + std::to_string(p.state) + " -> " +
            std::to_string(state));
        p.state = state;
        // No message goes out for this: the client starts in that sub-state by itself, and the
        // record only follows it. The player list's own sub-state is left alone.
        p.sub = kEnteredAt[state];
    }

    // --- Lobby and club ----------------------------------------------------------------------

    std::vector<Player*> InClub(int32_t club)
    {
        // Players at the club's tables belong to it as much as those in the bar; a caller that
        // wants the bar alone tests the state itself.
        std::vector<Player*> out;
        for (auto& [id, p] : players)
            if (p.club == club && (p.state == kProcessClub || p.state == kProcessGame))
                out.push_back(&p);
        return out;
    }

    Table* FindTable(int32_t club, int32_t index)
    {
        const auto found = tables.find({club, index});
        return found != tables.end() ? &found->second : nullptr;
    }

    snMsg::TablesDataMessage TablesData(int32_t club)
    {
        snMsg::TablesDataMessage message;
        // There is a row for every table number, opened or not, so the client's list keeps its
        // length and order.
        for (int32_t i = 0; i < options.tablesPerClub; ++i) {
            snMsg::GameRecord record;
            // A table nobody has opened is one against one and open to all: the client
            // places a row's Join buttons by the players count and enables them by the
            // access, and 0 in either left them stacked or disabled.
            record.access = kPublic;
            record.playersCount = 1;
            if (const Table* t = FindTable(club, i))
                record = t->settings;
            // Set after the settings were copied in, because that copy replaces the whole record,
            // names included.
            record.table = static_cast<uint8_t>(i);
            record.players.assign(4, u"");
            record.watchers.clear();
            if (const Table* t = FindTable(club, i)) {
                // The record groups names by team while seats alternate between teams, so 2 * (s &
                // 1) + (s >> 1) puts seats 0, 1, 2, 3 into places 0, 2, 1, 3. A free seat leaves
                // its place empty.
                for (int32_t s = 0; s < TableGame::kSeats; ++s)
                    if (const Player* p = Find(t->seats[static_cast<size_t>(s)]))
                        record.players[static_cast<size_t>(2 * (s & 1) + (s >> 1))] = p->name;
                for (uint32_t w : t->watchers)
                    if (const Player* p = Find(w))
                        record.watchers.push_back(p->name);
            }
            message.tables.push_back(std::move(record));
        }
        return message;
    }

    void SendTables(Player& p)
    {
        snMsg::TablesDataMessage message = TablesData(p.club);
        Send(p, message);
    }

    // Gives an empty name for -1 and for any index beyond the configured clubs.
    std::u16string ClubName(int32_t club) const
    {
        return club >= 0 && size_t(club) < options.clubs.size() ? options.clubs[size_t(club)] : u"";
    }

    // Every field the client's lists read: the club, the place (the bar or the tables),
    // the table with a mark for one who only watches there, the rating and the
    // tournament entry.
    snMsg::PlayerRecord RecordOf(const Player& p) const
    {
        snMsg::PlayerRecord record;
        // Both conditions are needed: EnterTable changes the state before it sets the table
        // number, and a seat below 0 means watching only when the player really is at a table.
        const bool atTable = p.state == kProcessGame && p.table >= 0;
        const bool watching = atTable && p.seat < 0;
        const SessionStats& stats = ledger.Stats(p.name);
        record.name = p.name;
        record.playerType = p.type;
        record.table = static_cast<int8_t>(atTable ? p.table : -1);
        record.keptFlag = watching ? 1 : 0;
        // The client lists a player in its club only when the record names the club.
        record.keptText = ClubName(p.club);
        record.rating = stats.rating;
        record.tournamentRanking = stats.tournamentScore;
        record.tableStar = watching ? 1 : 0;
        record.keptNumber1 = atTable ? kPlaceTables : kPlaceBar;
        record.keptNumber2 = stats.framesWon;
        record.lastText = p.tournament;
        return record;
    }

    // Everyone in any club: the client picks its club's players by the record, and a
    // buddy or a registered player elsewhere is still online.
    void SendPlayersInfo(Player& to)
    {
        snMsg::PlayersBasicInfoMessage message;
        for (const auto& [id, p] : players)
            if (p.loggedIn && p.club >= 0 && (p.state == kProcessClub || p.state == kProcessGame))
                message.players.push_back(RecordOf(p));
        Send(to, message, kProcessPlayers);
    }

    // Every member of the club sees the change of its tables where the club's list takes
    // it; everyone in a club sees the players.
    void ClubChanged(int32_t club)
    {
        // The club is -1 when somebody goes who was in none, or enters a tournament from the
        // lobby. No tables are sent then, but the player lists below still are.
        if (club >= 0)
            for (Player* p : InClub(club))
                if (p->state == kProcessClub && p->sub == kSubMain)
                    SendTables(*p);
        // Reads the players and tables as they stand, so callers finish their changes first. A
        // client whose player list has not been started yet is left out; MoveIntoClub starts it.
        for (auto& [id, p] : players)
            if (p.loggedIn && p.club >= 0 && (p.state == kProcessClub || p.state == kProcessGame) && p.playersSub == kSubMain)
                SendPlayersInfo(p);
    }

    // A name finds at most one player, because OnLogin refuses an account that is already online.
    // The loggedIn test keeps connections that have not logged in, whose names are empty, from
    // matching.
    Player* Online(const std::u16string& name)
    {
        for (auto& [id, p] : players)
            if (p.loggedIn && p.name == name)
                return &p;
        return nullptr;
    }

    const Account* AccountOf(const std::u16string& name) const
    {
        for (const Account& a : options.accounts)
            if (a.name == name)
                return &a;
        return nullptr;
    }

    // The statistics of a finished frame for everyone seated.
    void RecordFrame(Table& t, int32_t winningTeam)
    {
        // A level frame comes with team -1 and is not recorded for anyone.
        if (!t.game || (winningTeam != 0 && winningTeam != 1))
            return;
        for (int32_t s = 0; s < t.SeatsInUse(); ++s) {
            // The seats are read as they are now: one emptied before the frame was ended is passed
            // over.
            const Player* p = Find(t.seats[static_cast<size_t>(s)]);
            if (!p)
                continue;
            const g::FrameStateHost::PlayerCounters c = t.game->Counters(s);
            FrameCounters counters;
            counters.highestBreak = c.HighestBreak;
            counters.breaks30 = c.NumBreak30_59;
            counters.breaks60 = c.NumBreak60_99;
            counters.centuries = c.NumCenturies;
            counters.maximums = c.Num147;
            ledger.RecordFrame(p->name, (s & 1) == winningTeam, counters, t.settings.rated != 0);
        }
    }

    // The club's state and sub-state without telling the club: a caller still changing a
    // table tells it once that table is settled.
    void MoveIntoClub(Player& p)
    {
        // StateChange puts the sub-state back to where the club process starts, so the step to
        // kSubMain has to come after it. From then on ClubChanged sends this player the tables.
        StateChange(p, kProcessClub);
        SubState(p, kSubMain);
        if (p.playersSub != kSubMain)
            SubState(p, kSubMain, kProcessPlayers);
    }

    void EnterClub(Player& p)
    {
        MoveIntoClub(p);
        ClubChanged(p.club);
    }

    // --- Tables ------------------------------------------------------------------------------

    std::vector<Player*> AtTable(const Table& t)
    {
        // A snapshot, seats first and then watchers, so a caller may change the table's own lists
        // while it walks this one.
        std::vector<Player*> out;
        for (uint32_t id : t.seats)
            if (Player* p = Find(id))
                out.push_back(p);
        for (uint32_t id : t.watchers)
            if (Player* p = Find(id))
                out.push_back(p);
        return out;
    }

    // Splits the seat into team and index, so seat 2 goes out as team 0, index 1. A watcher goes
    // out as -1 and -1.
    void AddPlayerMessage(Player& to, const Player& who)
    {
        snMsg::GameAddPlayerMessage message;
        message.player = who.name;
        message.team = who.seat >= 0 ? who.seat & 1 : -1;
        message.index = who.seat >= 0 ? who.seat >> 1 : -1;
        Send(to, message);
    }

    // The settings go without names; the client gets its players from the clear that follows and
    // one add for each taken seat. That way a client that already showed the table does not keep
    // old names.
    void SendTableMessages(Player& p, Table& t)
    {
        snMsg::GameSettingsMessage settings;
        settings.game = t.settings;
        settings.game.players.clear();
        settings.game.watchers.clear();
        Send(p, settings);
        snMsg::GameClearPlayersMessage clear;
        Send(p, clear);
        for (uint32_t id : t.seats)
            if (const Player* seated = Find(id))
                AddPlayerMessage(p, *seated);
        // A watcher holds no seat, so the loop above has not named him to his own client.
        if (p.seat < 0)
            AddPlayerMessage(p, p);
    }

    // Needs the table's game, as do the senders below that read scores, ball on, striker or break:
    // StartFrame must have made it. The flag is 1 at the start of a frame and with the cue ball in
    // hand, otherwise 0.
    void SendPositions(Player& p, Table& t, uint8_t flag)
    {
        snMsg::CorrectBallsDataMessage balls;
        balls.positions = t.game->Positions();
        balls.flag = flag;
        Send(p, balls);
    }

    void SendScores(Player& p, Table& t)
    {
        snMsg::GameScoreMessage scores;
        scores.scores = t.game->Scores();
        Send(p, scores);
    }

    void SendFrames(Player& p, Table& t)
    {
        snMsg::FramesCountMessage frames;
        frames.score1 = t.frames[0];
        frames.score2 = t.frames[1];
        // Bounded in the same way as FramesToWin, so that the length shown agrees with the one the
        // match is ended by.
        frames.max = std::max<int32_t>(t.settings.raceTo, 1);
        Send(p, frames);
    }

    void SendBallOn(Player& p, Table& t)
    {
        snMsg::GameBallOnTypeMessage ballOn;
        ballOn.ballOnType = t.game->BallOn();
        ballOn.flag = t.game->AnyColour() ? 1 : 0;
        Send(p, ballOn);
    }

    void SendFreeBall(Player& p, Table& t)
    {
        snMsg::GameFreeballMessage freeBall;
        freeBall.value = t.game->FreeBall() ? 1 : 0;
        Send(p, freeBall);
    }

    // A line of the system chat to everyone at the table.
    void TableChat(Table& t, const SystemChatLine& line)
    {
        // Everyone gets the line's key and its arguments, not a finished sentence.
        for (Player* p : AtTable(t)) {
            snMsg::ChatSystemMessage chat;
            chat.ansitext = line.key;
            chat.arguments = line.args;
            Send(*p, chat, kProcessChat);
        }
    }

    void SendActive(Player& p, Table& t)
    {
        snMsg::GameActivePlayerMessage active;
        active.value = static_cast<uint8_t>(t.game->Striker());
        Send(p, active);
    }

    void SendBreak(Player& p, Table& t)
    {
        snMsg::CurrBreakMessage currentBreak;
        currentBreak.value = t.game->Break();
        Send(p, currentBreak);
    }

    // Sends the striker to kSubShotMode and everyone else, watchers included, to kSubWatchMode.
    // OnShot accepts a shot from kSubShotMode alone, so this also decides whose shot counts.
    void ToTurn(Player& p, Table& t) { SubState(p, p.seat == t.game->Striker() && p.seat >= 0 ? kSubShotMode : kSubWatchMode); }

    void StartFrame(Table& t)
    {
        if (t.matchOver) {
            // A new match at the same table.
            t.frames = {};
            t.framesStarted = 0;
            t.matchOver = false;
        }
        // The game is made once for a table and used again for its later frames; StartFrame on it
        // begins the new one.
        if (!t.game)
            t.game = std::make_unique<TableGame>(t.settings.gameType);
        // The sides break in turn, frame by frame.
        const int32_t first = t.framesStarted % 2;
        // The side to break was taken from the count before this line: 0 gives side 0 for the
        // first frame, 1 gives side 1 for the second, 2 gives side 0 again.
        ++t.framesStarted;
        t.game->StartFrame(first, t.SeatsInUse());
        t.turnStarted = Clock::now();
        t.shotTimeAsked = false;
        // All four seats get a name, empty for a free one, so that a name from an earlier frame
        // does not stay behind.
        for (int32_t s = 0; s < TableGame::kSeats; ++s) {
            const Player* seated = Find(t.seats[static_cast<size_t>(s)]);
            t.game->SetName(s, seated ? seated->name : u"");
        }
        t.phase = Phase::Striking;
        Log("frame " + std::to_string(t.framesStarted) + " starts at table " + std::to_string(t.club) + "/" +
            std::to_string(t.index));
        for (Player* p : AtTable(t)) {
            // Sent even to one who sits there already: it is what starts the frame in the
            // client's referee, and a player who took the last seat was never told.
            SubState(*p, kSubStartFrame);
            SendPositions(*p, t, 1);
            SendScores(*p, t);
            SendFrames(*p, t);
            SendBallOn(*p, t);
            SendActive(*p, t);
            snMsg::GameShotStartMessage start;
            Send(*p, start);
            ToTurn(*p, t);
        }
    }

    // The table's game as it stands, for a watcher who comes while no shot runs.
    void CatchUp(Player& p, Table& t)
    {
        // Without a running frame there are no balls to show, so the watcher waits like a player
        // without an opponent. The next StartFrame reaches him through AtTable.
        if (!t.game || t.phase == Phase::Waiting || t.phase == Phase::Ended) {
            SubState(p, kSubWaitOpponent);
            return;
        }
        SendPositions(p, t, t.game->CueBallInHand() ? 1 : 0);
        SendScores(p, t);
        SendFrames(p, t);
        SendBallOn(p, t);
        SendFreeBall(p, t);
        SendActive(p, t);
        SendBreak(p, t);
        SubState(p, kSubWatchMode);
    }

    // The caller has to set p.seat and enter the player in the table's seats or watchers
    // beforehand: the messages and the choice below are made from these. Whoever takes the last
    // free seat starts the frame with this call.
    void EnterTable(Player& p, Table& t)
    {
        StateChange(p, kProcessGame);
        // Comes before the other messages and before ClubChanged, which lists the player at this
        // table.
        p.table = t.index;
        SendTableMessages(p, t);
        for (Player* other : AtTable(t))
            if (other != &p)
                AddPlayerMessage(*other, p);
        if (p.seat < 0) {
            CatchUp(p, t);
        } else if (t.Full() && (t.phase == Phase::Waiting || t.phase == Phase::Ended)) {
            StartFrame(t);
        } else {
            // The newcomer stands in kSubStartFrame after the change of state. With a seat still
            // free no frame can start, so he and any others in that sub-state are told to wait.
            for (Player* q : AtTable(t))
                if (q->sub == kSubStartFrame)
                    SubState(*q, kSubWaitOpponent);
        }
        ClubChanged(t.club);
    }

    // The names of a side's seats, joined for a chat line.
    std::u16string SideNames(const Table& t, int32_t team)
    {
        std::u16string names;
        // Steps by two to stay on one side: team 1 takes seats 1 and 3. Two names are joined as "A
        // & B".
        for (int32_t s = team; s < TableGame::kSeats; s += 2)
            if (const Player* p = Find(t.seats[static_cast<size_t>(s)]))
                names += (names.empty() ? u"" : u" & ") + p->name;
        return names.empty() && t.game ? std::u16string(u"?") : names;
    }

    // A race to 0 or less counts as a race to 1, so every match has an end.
    int32_t FramesToWin(const Table& t) const { return std::max<int32_t>(t.settings.raceTo, 1); }

    // Takes a winning team of 0 or 1; with -1 the frame ends level, so neither side's count rises
    // and no winner is announced. The phase is set before any message goes out.
    void EndFrame(Table& t, int32_t winningTeam, const std::string& why)
    {
        if (winningTeam == 0 || winningTeam == 1)
            ++t.frames[static_cast<size_t>(winningTeam)];
        t.phase = Phase::Ended;
        // In a race to 3 the match is over at 3:1. The flag stays until the next StartFrame, which
        // clears the score for a new match.
        t.matchOver = std::max(t.frames[0], t.frames[1]) >= FramesToWin(t);
        Log("frame ends at table " + std::to_string(t.club) + "/" + std::to_string(t.index) + " (" + why +
            "), frames " + std::to_string(t.frames[0]) + ":" + std::to_string(t.frames[1]) +
            (t.matchOver ? ", the match is over" : ""));
        RecordFrame(t, winningTeam);
        const std::u16string score = pf::Utf8ToUtf16(std::to_string(t.frames[0]) + ":" + std::to_string(t.frames[1]));
        if (winningTeam == 0 || winningTeam == 1) {
            TableChat(t, {std::u16string(kChatKeys) + u"FrameWon", {SideNames(t, winningTeam), score}});
            if (t.matchOver)
                TableChat(t, {std::u16string(kChatKeys) + u"MatchWon", {SideNames(t, winningTeam), score}});
        }
        // A player still in kSubStartFrame or kSubWaitOpponent has no frame to end and is passed
        // over.
        for (Player* p : AtTable(t)) {
            if (p->sub == kSubStartFrame || p->sub == kSubWaitOpponent)
                continue;
            snMsg::FrameEndMessage end;
            Send(*p, end);
            SubState(*p, kSubGameEnd);
            SendFrames(*p, t);
        }
    }

    // Adds up the scores of each side's seats: 40 and 25 against 50 and 10 is 65 to 60, so side 0
    // is ahead. Equal sums give -1, which EndFrame takes as a frame without a winner.
    int32_t TeamAhead(const Table& t) const
    {
        int32_t sides[2] = {};
        for (int32_t s = 0; s < TableGame::kSeats; ++s)
            sides[s & 1] += t.game->Score(s);
        return sides[0] == sides[1] ? -1 : (sides[0] > sides[1] ? 0 : 1);
    }

    // A turn or a frame that starts without a shot: the clients' table leaves the striking
    // and the watching sub-states only through the shot's, which takes every message of
    // the next turn and the way to a new frame.
    void ThroughTheShot(Table& t)
    {
        // Those in other sub-states, such as kSubRerack, are left where they are.
        for (Player* p : AtTable(t))
            if (p->sub == kSubShotMode || p->sub == kSubWatchMode)
                SubState(*p, kSubShotPlayed);
    }

    // The frame as the rules left it, to everyone at the table, and the next turn.
    void NextTurn(Table& t)
    {
        // Starts the shot clock anew and clears the question, so Tick can ask again in this turn.
        t.phase = Phase::Striking;
        t.turnStarted = Clock::now();
        t.shotTimeAsked = false;
        for (Player* p : AtTable(t)) {
            SendPositions(*p, t, t.game->CueBallInHand() ? 1 : 0);
            SendScores(*p, t);
            SendBreak(*p, t);
            SendBallOn(*p, t);
            SendFreeBall(*p, t);
            SendActive(*p, t);
            snMsg::GameShotStartMessage start;
            Send(*p, start);
            // Comes last, after the position, the score and the striker have gone out.
            ToTurn(*p, t);
        }
    }

    // Closes a shot, either when all clients have reported it finished or when its deadline has
    // passed. The chat lines go out first, then the end of the frame or the next turn, and waiting
    // watchers are let in last, so that they see the settled table.
    void Corrections(Table& t)
    {
        const TableGame::Verdict& v = t.verdict;
        for (const SystemChatLine& line : v.chat)
            TableChat(t, line);
        // A limit of 0 or less means none. With a limit of 50, the frame ends after its fiftieth
        // shot and goes to the side that is ahead.
        const bool limit = options.frameShotLimit > 0 && t.game->Shots() >= options.frameShotLimit;
        if (v.finish || limit) {
            EndFrame(t, TeamAhead(t), v.finish ? "the rules' finish" : "the shot limit");
        } else {
            NextTurn(t);
        }
        // Watchers who came while the balls ran join now.
        for (auto& [id, p] : players) {
            if (p.waitingToWatch != t.index || p.club != t.club)
                continue;
            p.waitingToWatch = -1;
            // Listed before EnterTable, which greets the table through AtTable and expects the
            // newcomer to be in it.
            t.watchers.push_back(p.id);
            EnterTable(p, t);
        }
    }

    // The striker's time ran out: the other side may take the turn.
    void AskShotTimeEnd(Table& t)
    {
        // Set before the question goes out. In a game of four both opponents are asked, and the
        // first answer clears the flag, so a second one is refused.
        t.shotTimeAsked = true;
        Log("the shot time runs out at table " + std::to_string(t.club) + "/" + std::to_string(t.index));
        for (Player* p : AtTable(t))
            if (p->seat >= 0 && (p->seat & 1) != (t.game->Striker() & 1)) {
                snMsg::GameShotTimeEndRequestMessage ask;
                Send(*p, ask);
            }
    }

    void CheckShotFinished(Table& t)
    {
        if (t.phase != Phase::Shot)
            return;
        // One client still showing the shot holds up the table, though no longer than the deadline
        // that Tick watches. Players in another sub-state are not waited for.
        for (Player* p : AtTable(t))
            if (p->sub == kSubShotPlayed && !p->finishedShot)
                return;
        Corrections(t);
    }

    // Takes a player from his seat or from the watchers, ends a running frame and closes the table
    // once no seat is taken. The Table may be gone when this returns, so a caller holding a
    // reference must not use it again. With toClub false the player gets no messages, as his link
    // is ending.
    void LeaveTable(Player& p, bool toClub)
    {
        Table* t = FindTable(p.club, p.table);
        if (!t || p.state != kProcessGame)
            return;
        const int32_t seat = p.seat;
        // Copied because the table may be erased before ClubChanged needs the number.
        const int32_t club = t->club;
        if (seat >= 0)
            t->seats[static_cast<size_t>(seat)] = 0;
        std::erase(t->watchers, p.id);
        p.seat = -1;
        p.table = -1;
        // A client that is being asked for a re-rack or a concession goes to the end of the game
        // first, and from there to the club.
        if (toClub && p.sub == kSubRerack)
            SubState(p, kSubGameEnd);
        // The leaver was taken out above, so this reaches those who stay.
        for (Player* other : AtTable(*t)) {
            snMsg::GameRemovePlayerMessage removed;
            removed.text = p.name;
            Send(*other, removed);
        }
        const bool running = t->phase == Phase::Striking || t->phase == Phase::Shot || t->phase == Phase::Asked;
        if (seat >= 0 && running) {
            TableChat(*t, {std::u16string(kChatKeys) + u"FrameAbandoned", {p.name}});
            // The side that stays wins: from seat 2, (2 & 1) ^ 1 is 1. A watcher's going ends
            // nothing.
            EndFrame(*t, (seat & 1) ^ 1, "a player left");
        }
        // Whoever goes back to the club hears of the tables only once the table is settled:
        // a listing sent before the last seat's table closed would show it empty but open.
        std::vector<Player*> entering;
        if (toClub)
            entering.push_back(&p);
        if (t->Empty()) {
            // With all seats free, AtTable gives the watchers alone; they go back to the club
            // because their table is closing.
            for (Player* watcher : AtTable(*t)) {
                watcher->seat = -1;
                watcher->table = -1;
                entering.push_back(watcher);
            }
            tables.erase({t->club, t->index});
        } else {
            // The leaver may have been the last one whose report was missing, so the shot has to
            // be looked at again here.
            CheckShotFinished(*t);
        }
        for (Player* q : entering)
            MoveIntoClub(*q);
        ClubChanged(club);
    }

    // --- Players, buddies, private messages, moderators, tournaments --------------------------

    Tournament* OpenTournament()
    {
        // The first tournament in the list is the one that takes entries; the others are only
        // shown in the schedule.
        return tournaments.empty() ? nullptr : &tournaments.front();
    }

    // Registration is offered once a login, in the lobby, to members who are not entered.
    void OfferTournament(Player& p)
    {
        Tournament* t = OpenTournament();
        if (!t || p.type == kVisitor || p.offered || !p.tournament.empty())
            return;
        p.offered = true;
        // On the first request in the lobby the client is still in the sub-state it started in, so
        // it is moved on before the offer.
        if (p.sub != kSubMain)
            SubState(p, kSubMain);
        snMsg::TrnLoginRequestMessage offer;
        offer.type = static_cast<uint8_t>(t->format);
        // Two against two: no name, so that the client opens its team dialog with the
        // teams that still have a place.
        offer.tournament = t->Full() || t->format == 2 ? u"" : t->name;
        offer.full = t->Full() ? 1 : 0;
        for (const TournamentTeam& team : t->teams)
            if (team.members.size() < kTeamSize)
                offer.teams.push_back(team.name);
        Send(p, offer);
    }

    std::optional<Refusal> OnTournamentLogin(Player& p, const snMsg::TrnLoginMessage& m)
    {
        Tournament* t = OpenTournament();
        if (!t)
            return Refusal{"no tournament"};
        // Tested before the visitor's refusal, so visitors may ask to watch. No entry is made.
        if (m.spectator) {
            SendText(p, u"You may watch " + t->name + u" from its tables");
            return std::nullopt;
        }
        if (p.type == kVisitor)
            return Told(p, u"Visitors may not enter tournaments", "a visitor's tournament entry");
        if (!p.tournament.empty())
            return Told(p, u"You are already registered for " + p.tournament, "a second tournament entry");
        if (t->format == 2) {
            // JoinTeam enters the team by itself; when it refuses nothing, the code goes on to the
            // registration common to both formats.
            if (std::optional<Refusal> refused = JoinTeam(p, *t, m))
                return refused;
        } else if (t->Full()) {
            return Told(p, u"The tournament " + t->name + u" is full", "a full tournament");
        } else {
            t->entrants.push_back(p.name);
            SendText(p, u"You are registered for " + t->name);
        }
        p.tournament = t->name;
        Log(Narrow(p.name) + " registered for the tournament " + Narrow(t->name));
        // From the lobby the club is -1, and this refreshes the player lists alone, where the new
        // entry shows.
        ClubChanged(p.club);
        return std::nullopt;
    }

    // A team founded with its password, or joined with it.
    std::optional<Refusal> JoinTeam(Player& p, Tournament& t, const snMsg::TrnLoginMessage& m)
    {
        if (m.login.empty() || m.login.size() > kMaxTeamName)
            return Told(p, u"A team needs a name of 1 to 32 letters", "a team without a fit name");
        auto team = std::find_if(t.teams.begin(), t.teams.end(), [&](const TournamentTeam& e) { return e.name == m.login; });
        if (m.newTeam) {
            if (team != t.teams.end())
                return Told(p, u"There is a team " + m.login + u" already", "a second team of one name");
            if (t.Full())
                return Told(p, u"The tournament " + t.name + u" is full", "a full tournament");
            // In a team tournament the entrant is the team's name, not the player's. Those who
            // join later are added to its members and leave the entrants as they are.
            t.teams.push_back({m.login, m.password, {p.name}});
            t.entrants.push_back(m.login);
            SendText(p, u"Your team " + m.login + u" is registered for " + t.name);
            return std::nullopt;
        }
        // An unknown team and a wrong password get the same answer, so it does not tell which of
        // the two was wrong.
        if (team == t.teams.end() || team->password != m.password)
            return Told(p, u"Wrong team or password", "a team's wrong name or password");
        if (team->members.size() >= kTeamSize)
            return Told(p, u"The team " + m.login + u" is full", "a full team");
        team->members.push_back(p.name);
        SendText(p, u"You play for " + m.login + u" in " + t.name);
        return std::nullopt;
    }

    std::optional<Refusal> OnTournamentWithdraw(Player& p)
    {
        Tournament* t = OpenTournament();
        if (!t || p.tournament.empty())
            return Refusal{"a withdrawal without an entry"};
        // Covers an entry under the player's own name. A team's entry stands under the team's name
        // and goes below, once its last member has gone.
        std::erase(t->entrants, p.name);
        for (TournamentTeam& team : t->teams)
            std::erase(team.members, p.name);
        // A team nobody plays for is gone.
        std::erase_if(t->teams, [&](const TournamentTeam& team) {
            if (!team.members.empty())
                return false;
            std::erase(t->entrants, team.name);
            return true;
        });
        SendText(p, u"You have withdrawn from " + p.tournament);
        Log(Narrow(p.name) + " withdrew from the tournament " + Narrow(p.tournament));
        // Cleared after the two lines above have used it, and before ClubChanged sends the records
        // that show it.
        p.tournament.clear();
        ClubChanged(p.club);
        return std::nullopt;
    }

    // The messages taken wherever the player is in a club or at a table; false for one
    // of another family.
    bool OnCommunity(Player& p, snMsg::Message& m, std::optional<Refusal>& refusal)
    {
        // True means the message was dealt with, taken or refused, and the refusal tells which.
        // False hands it back to Handle for the state's own messages.
        switch (m.GetType()) {
        case snMsg::FullInfoRequestMessage::kId: {
            const std::u16string& name = static_cast<snMsg::FullInfoRequestMessage&>(m).text;
            if (!AccountOf(name)) {
                refusal = Told(p, u"There is no player " + name, "information on nobody");
                return true;
            }
            snMsg::FullInfoMessage info = ledger.FullInfo(name);
            Send(p, info, kProcessPlayers);
            return true;
        }
        case snMsg::AddBuddyMessage::kId:
        case snMsg::RemoveBuddyMessage::kId: {
            const std::u16string& name = static_cast<snMsg::TextFieldMessage&>(m).text;
            // An account is enough: the buddy need not be online.
            if (!AccountOf(name)) {
                refusal = Told(p, u"There is no player " + name, "a buddy who is nobody");
                return true;
            }
            if (m.GetType() == snMsg::AddBuddyMessage::kId)
                ledger.AddBuddy(p.name, name);
            else
                ledger.RemoveBuddy(p.name, name);
            // The whole list goes back even when nothing changed, so the client's copy always
            // matches the ledger's.
            snMsg::BuddyListMessage list;
            list.names = ledger.Buddies(p.name);
            Send(p, list, kProcessPlayers);
            return true;
        }
        case snMsg::PrivateMessage::kId: {
            const auto& message = static_cast<snMsg::PrivateMessage&>(m);
            Player* to = Online(message.player);
            // Only a player in a club or at a table has the chat that shows it.
            if (!to || to->club < 0 || (to->state != kProcessClub && to->state != kProcessGame)) {
                refusal = Told(p, message.player + u" is not online", "a private message to nobody online");
                return true;
            }
            snMsg::PrivateMessage out;
            out.player = p.name;
            out.message = snMsg::ShownPeerText(message.message, snMsg::PeerControls::Dropped);
            // Tested on the text as it would be shown, not as it came, so a message of which
            // nothing is left is refused.
            if (out.message.empty()) {
                refusal = Refusal{"an empty private message"};
                return true;
            }
            Send(*to, out, kProcessChat);
            // The log names the two players and leaves out what was written.
            Log("private message from " + Narrow(p.name) + " to " + Narrow(to->name));
            return true;
        }
        case snMsg::PageModeratorMessage::kId:
        case snMsg::ReportAbuseMessage::kId:
            Log((m.GetType() == snMsg::PageModeratorMessage::kId ? "moderator paged by " : "abuse reported by ") +
                Narrow(p.name));
            SendText(p, u"The moderators have been told");
            return true;
        case snMsg::PlayerDropResponseMessage::kId: refusal = Refusal{"an answer without a question"}; return true;
        case snMsg::InviteConfirmMessage::kId: refusal = OnInviteAnswer(p, static_cast<snMsg::InviteConfirmMessage&>(m)); return true;
        default: break;
        }
        // What follows belongs to the club. A kick or a kick list sent from a table has to fall
        // through to OnTableMessage, where other rules apply.
        if (p.state != kProcessClub)
            return false;
        switch (m.GetType()) {
        case snMsg::RefreshTournamentsMessage::kId: {
            if (p.sub != kSubMain) {
                refusal = Refusal{"tournaments asked for outside the list"};
                return true;
            }
            snMsg::TournamentsDataMessage data;
            for (const Tournament& t : tournaments)
                data.tournaments.push_back(ScheduleItem(t));
            Send(p, data);
            return true;
        }
        case snMsg::TrnLadderRequestMessage::kId: {
            Tournament* t = OpenTournament();
            if (!t || p.sub != kSubMain) {
                refusal = Told(p, u"There is no tournament", "a ladder without a tournament");
                return true;
            }
            snMsg::TrnLadderMessage ladder = Ladder(*t);
            Send(p, ladder);
            return true;
        }
        case snMsg::TrnLoginMessage::kId: refusal = OnTournamentLogin(p, static_cast<snMsg::TrnLoginMessage&>(m)); return true;
        case snMsg::TrnWithdrawMessage::kId: refusal = OnTournamentWithdraw(p); return true;
        case snMsg::KickPlayerMessage::kId: refusal = OnClubKick(p, static_cast<snMsg::KickPlayerMessage&>(m).text); return true;
        case snMsg::KickRequestMessage::kId:
            refusal = Told(p, u"Players are kicked from a table", "a kick list outside a table");
            return true;
        default: return false;
        }
    }

    // A chairman sends a player of the club back to the lobby.
    std::optional<Refusal> OnClubKick(Player& p, const std::u16string& name)
    {
        Player* target = Online(name);
        if (p.type != kChairman)
            return Told(p, u"Only a chairman may kick a player from the club", "a kick by a player who may not kick");
        if (!target || target == &p || target->club != p.club || (target->state != kProcessClub && target->state != kProcessGame))
            return Told(p, name + u" is not in the club", "a kick of nobody in the club");
        Log(Narrow(p.name) + " kicks " + Narrow(target->name) + " from the club");
        // Kept for ClubChanged, since the target's own club is set to -1 before that call.
        const int32_t club = target->club;
        // From a table through the club: the client's lobby is reached from its club.
        if (target->state == kProcessGame)
            LeaveTable(*target, true);
        SendText(*target, p.name + u" sent you out of the club");
        StateChange(*target, kProcessLobby);
        target->club = -1;
        // A table he was setting up or waiting to watch is given up too; otherwise it would stay
        // blocked, or he would be put at it from the lobby.
        target->pendingTable = target->pendingSeat = target->waitingToWatch = -1;
        ClubChanged(club);
        return std::nullopt;
    }

    // The table's owner or a chairman sends a player at the table back to the club.
    std::optional<Refusal> OnTableKick(Player& p, Table& t, const std::u16string& name)
    {
        if (p.id != t.owner && p.type != kChairman)
            return Told(p, u"Only the table's owner or a chairman may kick", "a kick by a player who may not kick");
        Player* target = Online(name);
        if (!target || target == &p || target->state != kProcessGame || target->club != t.club || target->table != t.index)
            return Told(p, name + u" is not at the table", "a kick of nobody at the table");
        Log(Narrow(p.name) + " kicks " + Narrow(target->name) + " from table " + std::to_string(t.index));
        // Sent while he is still at the table, before LeaveTable changes his state.
        SendText(*target, p.name + u" asked you to leave the table");
        // Nothing may use t after this: when the target held the last taken seat and a chairman
        // was only watching, the table is closed.
        LeaveTable(*target, true);
        return std::nullopt;
    }

    std::optional<Refusal> OnInvite(Player& p, Table& t, const std::u16string& name)
    {
        Player* to = Online(name);
        if (p.seat < 0 || t.Full())
            return Told(p, u"There is no free seat to invite to", "an invitation without a free seat");
        // Being in the club is not enough: a player who is choosing settings or waiting for a shot
        // to end has a table already.
        if (!to || to == &p || to->club != t.club || to->state != kProcessClub || to->sub != kSubMain || Seated(*to))
            return Told(p, name + u" is not free in the club", "an invitation of nobody free");
        if (!MayJoin(t.settings.access, to->type))
            return Told(p, u"The table is not open to " + name, "an invitation to a closed table");
        // There is room for one invitation, so a later one replaces it and an answer to the
        // earlier inviter is refused.
        to->invitedTo = p.id;
        snMsg::InviteRequestMessage invite;
        invite.player = p.name;
        Send(*to, invite);
        Log(Narrow(p.name) + " invites " + Narrow(to->name) + " to table " + std::to_string(t.index));
        return std::nullopt;
    }

    std::optional<Refusal> OnInviteAnswer(Player& p, const snMsg::InviteConfirmMessage& m)
    {
        Player* inviter = Find(p.invitedTo);
        // Cleared whatever the answer is, so that an invitation can be answered once.
        p.invitedTo = 0;
        if (!inviter || inviter->name != m.name)
            return Refusal{"an answer without an invitation"};
        if (!m.ok) {
            SendText(*inviter, p.name + u" declined the invitation");
            return std::nullopt;
        }
        Table* t = inviter->state == kProcessGame ? FindTable(inviter->club, inviter->table) : nullptr;
        int32_t free = -1;
        // Takes the lowest free seat: with the inviter in seat 0 that is seat 1, on the other
        // side. Without a table the loop does not run and free stays -1.
        for (int32_t s = 0; t && free < 0 && s < t->SeatsInUse(); ++s)
            if (t->seats[static_cast<size_t>(s)] == 0)
                free = s;
        // Checked again because time has passed since the invitation: the seat may be taken, the
        // inviter gone or the player busy.
        if (free < 0 || p.state != kProcessClub || p.sub != kSubMain || Seated(p))
            return Told(p, u"The seat is no longer free", "an invitation no longer open");
        t->seats[static_cast<size_t>(free)] = p.id;
        p.seat = free;
        EnterTable(p, *t);
        return std::nullopt;
    }

    // --- Messages from clients ---------------------------------------------------------------

    std::optional<Refusal> OnLogin(Player& p, snMsg::LoginMessage& m)
    {
        const Account* account = nullptr;
        for (const Account& a : options.accounts)
            if (a.name == m.login)
                account = &a;
        // Asked before the password is looked at, so while the guard says wait even the right
        // password is refused.
        if (std::optional<std::string> wait = guard.MayTryLogin(p.id, account ? &account->name : nullptr)) {
            snMsg::DisconnectMessage refused;
            refused.text = u"Too many failed logins: try again later";
            Send(p, refused);
            if (guard.LoginFailed(p.id, nullptr))
                host->Drop(p.id);
            return Refusal{"login: " + *wait};
        }
        bool online = false;
        uint32_t loggedIn = 0;
        // One pass finds out whether the account is in use and how many are logged in; connections
        // still waiting for a login do not count toward the limit.
        for (const auto& [id, other] : players) {
            online = online || (other.loggedIn && other.name == m.login);
            loggedIn += other.loggedIn;
        }
        // An unknown name and a wrong password are treated alike, and the player reads the same
        // words for both.
        const bool wrong = !account || account->password != m.password;
        if (wrong || online || loggedIn >= kMaxPlayers) {
            Log("login refused " + std::to_string(p.id) + ": " + LoggedLogin(m.login, options.accounts) +
                (wrong ? "" : online ? " is already online" : " finds the server full"));
            snMsg::DisconnectMessage refused;
            refused.text = wrong ? u"Wrong name or password" : online ? u"The player is already online" : u"The server is full";
            Send(p, refused);
            // Only a wrong name or password counts as a failed login; an account already online or
            // a full server does not.
            if (wrong && guard.LoginFailed(p.id, account ? &account->name : nullptr))
                host->Drop(p.id);
            // Returned as taken, although the login failed, because failed logins are counted by
            // the guard and not as refused messages.
            return std::nullopt;
        }
        guard.LoggedIn(p.id, account->name);
        p.loggedIn = true;
        p.name = account->name;
        p.type = account->playerType;
        p.tournament.clear();
        // Entries outlive a login, so the player's own is found again here, under his name or as a
        // member of a team.
        for (const Tournament& t : tournaments) {
            bool entered = std::find(t.entrants.begin(), t.entrants.end(), p.name) != t.entrants.end();
            for (const TournamentTeam& team : t.teams)
                entered = entered || std::find(team.members.begin(), team.members.end(), p.name) != team.members.end();
            if (entered)
                p.tournament = t.name;
        }
        Log("login " + std::to_string(p.id) + ": " + Narrow(p.name) + " (player type " + std::to_string(p.type) + ")");
        snMsg::PhysSyncMessage sync;
        // The table's physical constants, worked out once when the server was made. The client
        // gets them before it enters the lobby.
        sync.data = block;
        Send(p, sync);
        snMsg::PlayersNameMessage name;
        name.text = p.name;
        Send(p, name);
        StateChange(p, kProcessLobby);
        return std::nullopt;
    }

    snMsg::ClubsInfoMessage ClubsInfo()
    {
        snMsg::ClubsInfoMessage message;
        for (size_t i = 0; i < options.clubs.size(); ++i) {
            snMsg::ClubRecord record;
            record.name = options.clubs[i];
            // Counts those at the tables as well as those in the bar. The maximum beside it is the
            // whole server's and the same for each club.
            record.players = static_cast<int32_t>(InClub(static_cast<int32_t>(i)).size());
            record.maxPlayers = static_cast<int32_t>(kMaxPlayers);
            message.clubs.push_back(std::move(record));
        }
        return message;
    }

    std::optional<Refusal> OnClubProceed(Player& p, const std::u16string& name)
    {
        const auto found = std::find(options.clubs.begin(), options.clubs.end(), name);
        if (found == options.clubs.end())
            return Told(p, u"There is no club " + name, "no such club");
        if (p.sub == kSubStateData)
            SubState(p, kSubMain);
        snMsg::SummonClubNameMessage summon;
        summon.clubName = name;
        Send(p, summon);
        // Has to be set before EnterClub, which tells this club's members and sends records with
        // its name.
        p.club = static_cast<int32_t>(found - options.clubs.begin());
        EnterClub(p);
        // The buddies kept from an earlier login: the client starts every login without.
        if (std::vector<std::u16string> buddies = ledger.Buddies(p.name); !buddies.empty()) {
            snMsg::BuddyListMessage list;
            list.names = std::move(buddies);
            Send(p, list, kProcessPlayers);
        }
        return std::nullopt;
    }

    std::optional<Refusal> OnChat(Player& p, const std::u16string& said)
    {
        const std::u16string text = snMsg::ShownPeerText(said, snMsg::PeerControls::Dropped);
        if (text.empty())
            return Refusal{"an empty chat line"};
        // The rule holds in the bar alone: a visitor at a table may chat.
        if (p.state == kProcessClub && p.type == kVisitor)
            return Told(p, u"Visitors may not chat in the bar", "a visitor's chat in the bar");
        std::vector<Player*> to;
        if (p.state == kProcessClub) {
            // Bar chat stays in the bar, so members at a table do not get it. The speaker is in
            // the list too and sees the line come back.
            for (Player* q : InClub(p.club))
                if (q->state == kProcessClub)
                    to.push_back(q);
        } else if (Table* t = FindTable(p.club, p.table)) {
            to = AtTable(*t);
        }
        for (Player* q : to) {
            snMsg::ChatTextMessage chat;
            // The name in front comes from the server's record and not from the message.
            chat.text = p.name + u": " + text;
            Send(*q, chat, kProcessChat);
        }
        return std::nullopt;
    }

    // True also for a player who is choosing a table's settings or waiting for a shot to end,
    // although he is still in the club's state.
    bool Seated(const Player& p) const { return p.seat >= 0 || p.pendingTable >= 0 || p.waitingToWatch >= 0; }

    std::optional<Refusal> OnJoin(Player& p, const snMsg::JoinGameMessage& m)
    {
        if (p.sub != kSubMain || Seated(p))
            return Refusal{"join outside the tables list"};
        if (m.table >= options.tablesPerClub || m.team > 1 || m.player > 1)
            return Refusal{"no such seat"};
        // Team 1, player 1 gives 1 + 2 * 1 = seat 3. The range check above keeps the result within
        // the four seats.
        const int32_t seat = m.team + 2 * m.player;
        // A table being set up is not in the map yet, so it has to be looked for among the
        // players.
        for (const auto& [id, other] : players)
            if (other.pendingTable == m.table && other.club == p.club)
                return Told(p, u"The table is being set up", "table being set up");
        Table* t = FindTable(p.club, m.table);
        if (!t) {
            // The first to pick a table sets it up: his choice is noted, the client opens the
            // settings, and OnSettings makes the table from the answer.
            p.pendingTable = m.table;
            p.pendingSeat = seat;
            SubState(p, kSubGameSettings);
            return std::nullopt;
        }
        if (!MayJoin(t->settings.access, p.type))
            return Told(p, u"This table is not open to you", "table access");
        // Seats 2 and 3 do not exist at a table for two and are refused like taken ones. The bound
        // is tested first, before the seat is read.
        if (seat >= t->SeatsInUse() || t->seats[static_cast<size_t>(seat)] != 0)
            return Told(p, u"The seat is taken", "seat taken");
        t->seats[static_cast<size_t>(seat)] = p.id;
        p.seat = seat;
        EnterTable(p, *t);
        return std::nullopt;
    }

    std::optional<Refusal> OnSettings(Player& p, const snMsg::GameSettingsMessage& m)
    {
        if (p.sub != kSubGameSettings || p.pendingTable < 0)
            return Refusal{"settings without a table to set up"};
        Table t;
        t.club = p.club;
        t.index = p.pendingTable;
        // The settings are the client's own, but the table number is the server's and the lists of
        // names are emptied: who sits here is kept in seats and watchers.
        t.settings = m.game;
        t.settings.table = static_cast<uint8_t>(t.index);
        t.settings.players.clear();
        t.settings.watchers.clear();
        // The seat was picked before the size was known. Seat 3 picked and one against one chosen
        // puts the player in seat 0.
        const int32_t seat = p.pendingSeat < t.SeatsInUse() ? p.pendingSeat : 0;
        // Cleared before the table is entered, so that OnJoin finds the table in the map and no
        // longer takes it for one being set up.
        p.pendingTable = p.pendingSeat = -1;
        t.seats[static_cast<size_t>(seat)] = p.id;
        p.seat = seat;
        t.owner = p.id;
        // The local table has been moved from, so the code goes on with the one in the map, whose
        // address stays the same until it is erased.
        Table& made = tables.emplace(std::make_pair(t.club, t.index), std::move(t)).first->second;
        Log("table " + std::to_string(made.club) + "/" + std::to_string(made.index) + " made by " + Narrow(p.name));
        EnterTable(p, made);
        return std::nullopt;
    }

    std::optional<Refusal> OnObserve(Player& p, uint8_t index)
    {
        if (p.sub != kSubMain || Seated(p))
            return Refusal{"watch outside the tables list"};
        Table* t = FindTable(p.club, index);
        if (!t)
            return Refusal{"no game at that table"};
        if (!MayWatch(t->settings.access, p.type))
            return Told(p, u"This table is not open to you", "table access");
        // The server works out a shot at once, so its positions are already those after the shot
        // while the clients still show it. The watcher is noted and let in by Corrections.
        if (t->phase == Phase::Shot) {
            p.waitingToWatch = t->index;
            Log("watcher " + Narrow(p.name) + " waits for the shot at table " + std::to_string(t->index));
            return std::nullopt;
        }
        t->watchers.push_back(p.id);
        EnterTable(p, *t);
        return std::nullopt;
    }

    std::optional<Refusal> OnShot(Player& p, Table& t, snMsg::GameShotDataMessage& m)
    {
        // The phase is tested first: Striking is set only after a frame has started, so the game
        // exists when its striker is asked.
        if (t.phase != Phase::Striking || p.sub != kSubShotMode || p.seat != t.game->Striker())
            return Refusal{"a shot out of turn"};
        if (m.ball != 0)
            return Refusal{"a shot of another ball than the cue ball"};
        if (std::optional<std::string> out =
                ShotOutOfBounds(m.point, m.dir, m.force, t.game->Positions()[0], block.constants.ballRadius))
            return Refusal{*out};
        // Everyone is moved to the shot's sub-state, the striker too, and the others get the
        // striker's message to replay. The finished marks are cleared here, before any client can
        // report this shot.
        for (Player* q : AtTable(t)) {
            q->finishedShot = false;
            SubState(*q, kSubShotPlayed);
            if (q != &p)
                Send(*q, m);
        }
        // The game gets the same values and the same seed that went to the other clients. The
        // verdict waits in the table until the shot has been shown.
        t.verdict = t.game->PlayShot(m.ball, m.point, m.dir, m.force, m.seed, m.ballType);
        // Numbered over the whole server and not by table: the first shot anywhere is 1.
        trace.push_back(t.game->TraceLine(static_cast<int32_t>(trace.size()) + 1));
        if (options.trace)
            options.trace(trace.back());
        Log("shot " + std::to_string(t.game->Shots()) + " at table " + std::to_string(t.club) + "/" +
            std::to_string(t.index) + " by " + Narrow(p.name) + ": points " + std::to_string(t.verdict.points) +
            ", foul " + std::to_string(t.verdict.foul) + (t.verdict.changeTurn ? ", the turn passes" : ", the turn stays") +
            (t.verdict.finish ? ", the frame is over" : ""));
        t.phase = Phase::Shot;
        // The clients have this long to report the shot finished; after that Tick goes on without
        // them.
        t.shotDeadline = Clock::now() + std::chrono::milliseconds(options.finishedShotTimeoutMs);
        return std::nullopt;
    }

    std::optional<Refusal> OnTableMessage(Player& p, snMsg::Message& m)
    {
        Table* found = FindTable(p.club, p.table);
        if (!found)
            return Refusal{"no table"};
        Table& t = *found;
        switch (m.GetType()) {
        case snMsg::CueDataMessage::kId:
        case snMsg::GameMovedBallMessage::kId: {
            if (t.phase != Phase::Striking || p.seat != t.game->Striker() || p.sub != kSubShotMode)
                return Refusal{"aim out of turn"};
            // Aiming data is passed on without being looked at, while a moved ball has to be
            // placed in the server's game as well.
            if (auto* moved = dynamic_cast<snMsg::GameMovedBallMessage*>(&m))
                if (!t.game->PlaceBall(moved->ball, moved->pos))
                    Log("a ball placed by hand was refused at table " + std::to_string(t.index));
            for (Player* q : AtTable(t))
                if (q != &p && q->sub == kSubWatchMode)
                    Send(*q, m);
            return std::nullopt;
        }
        case snMsg::GameShotDataMessage::kId: return OnShot(p, t, static_cast<snMsg::GameShotDataMessage&>(m));
        case snMsg::FinishedPlayshotMessage::kId:
            // A second report for the same shot is refused, as is one from a client that was not
            // taken into the shot.
            if (t.phase != Phase::Shot || p.sub != kSubShotPlayed || p.finishedShot)
                return Refusal{"a finished shot without a shot"};
            p.finishedShot = true;
            CheckShotFinished(t);
            return std::nullopt;
        case snMsg::GameStartMessage::kId:
            // A free seat is something the player can wait out, so he is told. Any other start at
            // the wrong time falls to the test below and counts against him.
            if (t.phase == Phase::Ended && p.seat >= 0 && !t.Full())
                return Told(p, u"The frame starts once every seat is taken", "a start at a table with a free seat");
            if (t.phase != Phase::Ended || p.seat < 0)
                return Refusal{"a start without a finished frame"};
            StartFrame(t);
            return std::nullopt;
        // The practice referee never puts the balls back after a miss, and an online frame
        // is judged as practice judges it: the server asks no such question.
        case snMsg::MissedBookedResponseMessage::kId: return Refusal{"an answer without a question"};
        case snMsg::GameShotTimeEndMessage::kId: {
            // The answer has to come from the side that is not at the table, and only while the
            // question is open.
            if (t.phase != Phase::Striking || !t.shotTimeAsked || p.seat < 0 || (p.seat & 1) == (t.game->Striker() & 1))
                return Refusal{"a shot time's end without a question"};
            t.shotTimeAsked = false;
            if (static_cast<snMsg::GameShotTimeEndMessage&>(m).value == 1) {
                Log("the shot time is over at table " + std::to_string(t.index) + ": " + Narrow(p.name) + " takes the turn");
                t.game->PassTurn(p.seat);
                // No shot was played, so the clients are led through its sub-state first; without
                // that they would not take the messages of the new turn.
                ThroughTheShot(t);
                NextTurn(t);
            }
            return std::nullopt;
        }
        case snMsg::RerackRequestMessage::kId: {
            // 1 concedes the frame, 0 asks for a re-rack; the other side answers.
            const auto& rerack = static_cast<snMsg::RerackRequestMessage&>(m);
            if ((rerack.value != 0 && rerack.value != 1) || t.phase != Phase::Striking || p.seat < 0)
                return Refusal{"a concession or re-rack out of turn"};
            // While the question is open no shot is taken and Tick does not look at the shot time,
            // as both want Striking.
            t.phase = Phase::Asked;
            // Holds the player who asked, for a re-rack just as for a concession; askedRerack
            // tells the two apart.
            t.conceder = p.id;
            t.askedRerack = rerack.value == 0;
            Log(Narrow(p.name) + (t.askedRerack ? " asks for a re-rack" : " concedes") + " at table " +
                std::to_string(t.index));
            for (Player* q : AtTable(t)) {
                // Watchers and the asker's own side are not asked. In a game of four both
                // opponents are, and the first answer settles it.
                if (q->seat < 0 || (q->seat & 1) == (p.seat & 1))
                    continue;
                SubState(*q, kSubRerack);
                snMsg::RerackRequestMessage ask;
                ask.value = t.askedRerack ? 0 : 1;
                Send(*q, ask);
            }
            return std::nullopt;
        }
        case snMsg::RerackResponseMessage::kId: {
            const Player* conceder = Find(t.conceder);
            if (t.phase != Phase::Asked || p.sub != kSubRerack || !conceder)
                return Refusal{"an answer without a question"};
            const auto& answer = static_cast<snMsg::RerackResponseMessage&>(m);
            if (answer.value == 1 && t.askedRerack) {
                // The same frame again, broken off by the same side.
                Log("the frame is re-racked at table " + std::to_string(t.index));
                // StartFrame picks the breaking side from this count. For the third frame it goes
                // from 3 back to 2, 2 % 2 is side 0 again, and the frame is once more number 3.
                --t.framesStarted;
                ThroughTheShot(t);
                StartFrame(t);
                return std::nullopt;
            }
            if (answer.value == 1) {
                TableChat(t, {std::u16string(kChatKeys) + u"FrameConceded", {conceder->name}});
                // The side that did not concede wins: a conceder in seat 1 gives (1 & 1) ^ 1 = 0.
                EndFrame(t, (conceder->seat & 1) ^ 1, "a concession");
                return std::nullopt;
            }
            if (Player* asker = Find(t.conceder))
                SendText(*asker, p.name + (t.askedRerack ? u" declined the re-rack" : u" declined the concession"));
            t.phase = Phase::Striking;
            // Only those who were asked have left their sub-state; the asker and the watchers are
            // still where the turn had put them.
            for (Player* q : AtTable(t))
                if (q->sub == kSubRerack)
                    ToTurn(*q, t);
            return std::nullopt;
        }
        case snMsg::GameExitMessage::kId:
        case snMsg::GameStandUpMessage::kId: LeaveTable(p, true); return std::nullopt;
        case snMsg::KickRequestMessage::kId: {
            // The list is taken only while no shot runs and no question is open.
            if (p.sub != kSubStartFrame && p.sub != kSubWaitOpponent && p.sub != kSubShotMode && p.sub != kSubWatchMode)
                return Told(p, u"Wait until the balls rest", "a kick list while the balls run");
            if (p.id != t.owner && p.type != kChairman)
                return Told(p, u"Only the table's owner or a chairman may kick", "a kick list for a player who may not kick");
            snMsg::KickListMessage list;
            for (Player* q : AtTable(t))
                if (q != &p)
                    list.names.push_back(q->name);
            Send(p, list);
            return std::nullopt;
        }
        case snMsg::KickPlayerMessage::kId: return OnTableKick(p, t, static_cast<snMsg::KickPlayerMessage&>(m).text);
        case snMsg::GameInviteMessage::kId: return OnInvite(p, t, static_cast<snMsg::GameInviteMessage&>(m).text);
        case snMsg::GameTableTapMessage::kId:
            for (Player* q : AtTable(t))
                if (q != &p) {
                    snMsg::TableTapIndexMessage tap;
                    tap.value = p.seat;
                    Send(*q, tap);
                }
            return std::nullopt;
        default: return Refusal{"not taken at a table"};
        }
    }

    // Community messages are tried first in the club and at a table, then those of the player's
    // own state. An empty result means the message was taken, and Receive then clears the count of
    // refusals.
    std::optional<Refusal> Handle(Player& p, snMsg::Message& m)
    {
        const uint32_t id = m.GetType();
        if (id == snMsg::DisconnectMessage::kId) {
            // The record stays in the map after this, logged out; it is erased when the host
            // reports the link gone.
            Leave(p, "disconnected");
            return std::nullopt;
        }
        if (p.state == kProcessClub || p.state == kProcessGame) {
            std::optional<Refusal> refusal;
            if (OnCommunity(p, m, refusal))
                return refusal;
        }
        switch (p.state) {
        case kProcessLogin:
            if (id == snMsg::LoginMessage::kId)
                return OnLogin(p, static_cast<snMsg::LoginMessage&>(m));
            return std::nullopt;   // the reset before the login
        case kProcessLobby:
            if (id == snMsg::ClubProceedMessage::kId)
                return OnClubProceed(p, static_cast<snMsg::ClubProceedMessage&>(m).text);
            if (id == snMsg::TrnLoginMessage::kId)
                return OnTournamentLogin(p, static_cast<snMsg::TrnLoginMessage&>(m));
            if (id == snMsg::InviteConfirmMessage::kId)
                return Refusal{"an answer without an invitation"};
            if (id == snMsg::Return2LoginMessage::kId) {
                if (p.sub == kSubStateData)
                    SubState(p, kSubMain);
                // Comes before the name is cleared, because its log line names the player.
                StateChange(p, kProcessLogin);
                p.loggedIn = false;
                p.name.clear();
                guard.LoggedOut(p.id);
                return std::nullopt;
            } else {
                // The lobby request and the refresh of the clubs end up here; kClientMessages lets
                // no other message through that is not handled above.
                snMsg::ClubsInfoMessage clubs = ClubsInfo();
                Send(p, clubs);
                OfferTournament(p);
            }
            return std::nullopt;
        case kProcessClub:
            switch (id) {
            case snMsg::ClubRequestMessage::kId:
            case snMsg::RefreshTablesMessage::kId:
                if (p.sub != kSubMain)
                    return Refusal{"tables asked for outside the list"};
                SendTables(p);
                SendPlayersInfo(p);
                return std::nullopt;
            case snMsg::ChatTextMessage::kId: return OnChat(p, static_cast<snMsg::ChatTextMessage&>(m).text);
            case snMsg::JoinGameMessage::kId: return OnJoin(p, static_cast<snMsg::JoinGameMessage&>(m));
            case snMsg::GameSettingsMessage::kId: return OnSettings(p, static_cast<snMsg::GameSettingsMessage&>(m));
            case snMsg::GSettingsCancelMessage::kId:
                if (p.sub != kSubGameSettings)
                    return Refusal{"a cancel without settings"};
                // Lets go of the table, so that another player can set it up.
                p.pendingTable = p.pendingSeat = -1;
                SubState(p, kSubMain);
                SendTables(p);
                return std::nullopt;
            case snMsg::ObserveGameMessage::kId:
                return OnObserve(p, static_cast<snMsg::ObserveGameMessage&>(m).value);
            case snMsg::NewsRequestMessage::kId: {
                if (p.sub != kSubMain)
                    return Refusal{"news asked for outside the list"};
                snMsg::NewsTextMessage news;
                news.text = u"Welcome to the local server";
                Send(p, news);
                return std::nullopt;
            }
            case snMsg::Top10RequestMessage::kId: {
                if (p.sub != kSubMain)
                    return Refusal{"the top ten asked for outside the list"};
                snMsg::Top10Message top = ledger.TopTen(options.accounts);
                Send(p, top);
                return std::nullopt;
            }
            case snMsg::Return2LobbyMessage::kId: {
                if (Seated(p))
                    return Told(p, u"Leave the table before the club", "leaving the club while at a table");
                // Kept so that the old club can be told after the player's own number is gone.
                const int32_t club = p.club;
                StateChange(p, kProcessLobby);
                p.club = -1;
                ClubChanged(club);
                return std::nullopt;
            }
            default: return Refusal{"not taken in the club"};
            }
        case kProcessGame:
            if (id == snMsg::ChatTextMessage::kId)
                return OnChat(p, static_cast<snMsg::ChatTextMessage&>(m).text);
            return OnTableMessage(p, m);
        default: return Refusal{"unknown state"};
        }
    }

    // Counts a refusal that is the client's fault and drops the connection at kMaxRefusedInARow.
    // Since a message that was taken resets the count, the limit is for an unbroken run.
    void Refuse(Player& p, uint32_t id, const std::string& reason)
    {
        ++p.refusedInARow;
        Log("message " + std::to_string(id) + " from " + std::to_string(p.id) + " refused: " + reason);
        if (p.refusedInARow >= kMaxRefusedInARow) {
            Log("player " + std::to_string(p.id) + " dropped after " + std::to_string(kMaxRefusedInARow) +
                " refused messages in a row");
            // Null while the host is being destroyed: its last deliveries still come.
            if (host)
                host->Drop(p.id);
        }
    }

    // Checks go from cheap and general to specific: known sender, readable type, a type clients
    // may send, a well-formed body, the right state, the rate. The handlers rely on this order, as
    // they cast by type without checking again.
    void Receive(uint32_t id, const std::vector<uint8_t>& payload)
    {
        Player* p = Find(id);
        if (!p)
            return;
        x::mStream stream(payload.data(), static_cast<uint32_t>(payload.size()), true);
        snMsg::UnscrambleStream(stream);
        if (stream.Remaining() == 0) {
            Refuse(*p, 0, "empty");
            return;
        }
        const uint32_t type = stream.ReadPackedCount();
        const snMsg::CatalogueEntry* entry = snMsg::FindCatalogueEntry(type);
        if (!entry || !(entry->sentBy == snMsg::SentBy::Client || entry->sentBy == snMsg::SentBy::Both)) {
            Refuse(*p, type, "not a client's message");
            return;
        }
        x::H<snMsg::Message> message(entry->make());
        // Stays false when Read throws, so a body that breaks off and one that Read rejects end in
        // the same refusal.
        bool read = false;
        try {
            read = message->Read(stream);
        } catch (const x::Exception&) {
            read = false;
        }
        if (!read) {
            Refuse(*p, type, "malformed");
            return;
        }
        if (!SentInState(p->state, type)) {
            Refuse(*p, type, "out of state " + std::to_string(p->state));
            return;
        }
        // Comes after the state check, so messages refused earlier are not put to the guard.
        if (!guard.Allow(id, KindOfMessage(type))) {
            Refuse(*p, type, "too fast");
            return;
        }
        if (std::optional<Refusal> refusal = Handle(*p, *message)) {
            if (refusal->counts)
                Refuse(*p, type, refusal->reason);
            else
                Log("message " + std::to_string(type) + " from " + std::to_string(id) + " refused: " + refusal->reason);
            return;
        }
        // Looked up again because the handler may have led to the player being dropped, and his
        // record may be gone.
        if (Player* still = Find(id))
            still->refusedInARow = 0;
    }

    void Leave(Player& p, const std::string& why)
    {
        Log("left " + std::to_string(p.id) + " " + Narrow(p.name) + ": " + why);
        // Read before it is reset below, for the call at the end.
        const int32_t club = p.club;
        if (p.state == kProcessGame)
            LeaveTable(p, false);
        // Set directly, because StateChange would send a message to a client that is going. The
        // count of logged-in players and the name are free again from here on.
        p.state = kProcessLogin;
        p.club = -1;
        p.pendingTable = p.waitingToWatch = -1;
        p.loggedIn = false;
        p.name.clear();
        p.invitedTo = 0;
        p.offered = false;
        guard.LoggedOut(p.id);
        ClubChanged(club);
    }

    void Tick()
    {
        // The host exists whenever this runs: the ticker thread is started after the host is
        // stored and joined before it is taken away.
        for (uint32_t overdue : guard.Overdue())
            host->Drop(overdue);
        const Clock::time_point now = Clock::now();
        for (auto& [key, t] : tables)
            if (t.phase == Phase::Striking && t.settings.shotTime > 0 && !t.shotTimeAsked &&
                now >= t.turnStarted + std::chrono::seconds(t.settings.shotTime))
                AskShotTimeEnd(t);
        // Deals with one overdue shot at a time; another table whose deadline has passed waits for
        // the next tick.
        for (auto& [key, t] : tables)
            if (t.phase == Phase::Shot && now >= t.shotDeadline) {
                Log("table " + std::to_string(t.club) + "/" + std::to_string(t.index) +
                    ": the replay of the shot was not finished in time by every client");
                Corrections(t);
                return;   // the map may have changed
            }
    }

    ServerOptions options;
    PlayerLedger ledger;
    std::vector<Tournament> tournaments;
    g::PhysSyncData block;
    // Handlers keep pointers to several players at once, which works because a map does not move
    // its elements.
    std::map<uint32_t, Player> players;
    std::map<std::pair<int32_t, int32_t>, Table> tables;
    std::vector<std::string> trace;
    std::vector<std::string> logLines;
    // Guards all the fields here. It is recursive, so a callback that comes on a thread already
    // holding it can enter instead of blocking for ever.
    std::recursive_mutex mutex;
    std::condition_variable_any tick;
    bool stopping = false;
    std::thread ticker;
    // Null until Start has succeeded and again while the server is being destroyed, so code that a
    // late message can reach has to test it.
    std::unique_ptr<pf::dplay::Host> host;
    Guard guard;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options)))
{
    // Both sets of messages are registered before the host exists, so the catalogue is filled by
    // the time the first message comes.
    zo::RegisterEngineMessages();
    snMsg::RegisterGameMessages();
    // Needed only to work out the constants every client is sent at login; each table makes its
    // own game.
    x::H<g::SnookerSolver> solver(new g::SnookerSolver);
    BuildTableSolver(*solver);
    impl_->block = PhysSyncOf(*solver);
}

Server::~Server()
{
    {
        // Set under the lock, so the ticker cannot miss it between its test and its wait. The lock
        // is given back before the join, since the ticker needs it to finish.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->tick.notify_all();
    if (impl_->ticker.joinable())
        impl_->ticker.join();
    // The host's threads may still hand over what they read: once stopping, the server
    // takes nothing of it, and the host is ended outside the lock they wait on.
    std::unique_ptr<pf::dplay::Host> host;
    {
        std::lock_guard lock(impl_->mutex);
        // Leaves the member null, which SendAsIs and Refuse test for, while the host itself lives
        // on until the reset below.
        host.swap(impl_->host);
    }
    host.reset();
}

bool Server::Start()
{
    pf::dplay::ApplicationDesc desc;
    desc.application = ne::kGameApplication;
    desc.sessionName = u"gameserver";
    desc.maxPlayers = kMaxPlayers;
    // An empty application text, its terminator alone: velkin looks for hosts with an
    // empty name.
    desc.applicationReservedData = {0, 0};
    // Held locally until it listens: when Start fails, the host is destroyed on return and the
    // server's own pointer stays null.
    auto host = std::make_unique<pf::dplay::Host>(desc);
    const ServerOptions& o = impl_->options;
    if (o.keepAliveIntervalMs > 0 || o.silenceTimeoutMs > 0)
        host->SetLiveness(o.keepAliveIntervalMs > 0 ? o.keepAliveIntervalMs : pf::dplay::Host::kKeepAliveIntervalMs,
                          o.silenceTimeoutMs > 0 ? o.silenceTimeoutMs : pf::dplay::Host::kSilenceTimeoutMs);
    // Room for the players and for as many again waiting for their login: those that wait
    // can never lock the players out.
    host->SetAdmission(kMaxPlayers + 2 * static_cast<uint32_t>(std::max(o.guard.maxWaiting, 0)),
                       static_cast<uint32_t>(o.guard.maxJoining), o.guard.joinDeadlineMs);
    // The callbacks use this plain pointer to the host, because a player can join before the host
    // has been stored in the server.
    Impl* impl = impl_.get();
    pf::dplay::Host* raw = host.get();
    host->onJoin = [impl, raw](uint32_t player) {
        std::lock_guard lock(impl->mutex);
        if (impl->stopping)
            return;
        // Creates the player's record with its defaults: not logged in, in the login state, in no
        // club.
        Impl::Player& p = impl->players[player];
        p.id = player;
        impl->Log("connection " + std::to_string(player));
        // The guard may name a connection to be dropped when a new one comes; it is the returned
        // id that is dropped, which need not be the new one.
        if (std::optional<uint32_t> drop = impl->guard.Connected(player))
            raw->Drop(*drop);
    };
    host->onReceive = [impl](uint32_t player, const std::vector<uint8_t>& payload) {
        std::lock_guard lock(impl->mutex);
        if (!impl->stopping)
            impl->Receive(player, payload);
    };
    host->onEnded = [impl](uint32_t player, const std::string& why) {
        std::lock_guard lock(impl->mutex);
        impl->Log("connection " + std::to_string(player) + " ends: " + why);
    };
    host->onLeave = [impl](uint32_t player) {
        std::lock_guard lock(impl->mutex);
        // Told even while the server is stopping, before the test that ends the callback.
        impl->guard.Gone(player);
        if (impl->stopping)
            return;
        if (Impl::Player* p = impl->Find(player)) {
            impl->Leave(*p, "the link is gone");
            // Leave comes first, as it still needs the record to clear the seat and tell the
            // others. No other place erases a player.
            impl->players.erase(player);
        }
    };
    if (!host->Start(impl_->options.port)) {
        impl_->Log("cannot listen on 127.0.0.1:" + std::to_string(impl_->options.port));
        return false;
    }
    {
        // The host is already running, so its callbacks may be at work on the same data.
        std::lock_guard lock(impl_->mutex);
        impl_->host = std::move(host);
        std::string clubs;
        for (const std::u16string& club : o.clubs)
            clubs += (clubs.empty() ? "" : ", ") + Narrow(club);
        impl_->Log("listening on 127.0.0.1:" + std::to_string(impl_->host->Port()) + " with " +
                   std::to_string(o.accounts.size()) + " accounts, clubs: " + clubs + " (" +
                   std::to_string(o.tablesPerClub) + " tables each)" +
                   (impl_->tournaments.empty() ? "" : ", tournament: " + Narrow(impl_->tournaments.front().name)));
    }
    impl_->ticker = std::thread([impl] {
        std::unique_lock lock(impl->mutex);
        while (!impl->stopping) {
            // The wait gives the lock back, so messages are handled between ticks. Deadlines are
            // therefore noticed up to about 50 ms late, and stopping is tested again after waking.
            impl->tick.wait_for(lock, std::chrono::milliseconds(50));
            if (!impl->stopping)
                impl->Tick();
        }
    });
    return true;
}

// Gives 0 before the server has started.
uint16_t Server::Port() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->host ? impl_->host->Port() : 0;
}

// Gives 0 when nobody of that name is logged in.
uint32_t Server::PlayerOf(const std::u16string& name) const
{
    std::lock_guard lock(impl_->mutex);
    for (const auto& [id, p] : impl_->players)
        if (p.loggedIn && p.name == name)
            return id;
    return 0;
}

// Sends the message with the target its caller has set and leaves the player's recorded state and
// sub-state alone, so a pushed change of state is not followed by the server. False for an unknown
// player or when the host does not take it.
bool Server::Push(uint32_t player, snMsg::Message& message)
{
    std::lock_guard lock(impl_->mutex);
    Impl::Player* p = impl_->Find(player);
    return p && impl_->SendAsIs(*p, message);
}

// Returns a copy made under the lock, so the caller can read it while the server goes on writing;
// an unknown player gives an empty one.
std::vector<std::string> Server::Transcript(uint32_t player) const
{
    std::lock_guard lock(impl_->mutex);
    const Impl::Player* p = impl_->Find(player);
    return p ? p->transcript : std::vector<std::string>{};
}

std::vector<std::string> Server::SolverTrace() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->trace;
}

std::vector<std::string> Server::LogLines() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->logLines;
}

} // namespace gs
