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
#include "game/protocol/wire.h"
#include "platform/dplay/pfDirectPlayHost.h"
#include "platform/os/pfUtf8.h"
#include "tools/gameserver/peer_text.h"
#include "tools/gameserver/shot_bounds.h"
#include "tools/gameserver/table_game.h"
#include "tools/gameserver/table_solver.h"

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

// The protocol states as the client numbers them, and the sub-states the server moves
// the client through.
constexpr int32_t kLogin = 0, kLobby = 1, kClub = 2, kTable = 3, kChat = 4, kPlayers = 5;
constexpr int32_t kClubList = 0, kClubSettings = 5;
constexpr int32_t kAtTable = 6, kWaiting = 7, kStriking = 8, kWatching = 9, kShot = 10, kAsked = 11, kFrameOver = 12;
constexpr int32_t kEnteredAt[4] = {0, 2, 2, 6};   // each state's default sub-state

// What a client may send in each protocol state; anything else is out of state.
struct StateRow {
    int32_t state;
    std::initializer_list<uint32_t> ids;
};
const StateRow kClientMessages[] = {
    {kLogin, {snMsg::ResetClientMessage::kId, snMsg::DisconnectMessage::kId, snMsg::LoginMessage::kId}},
    {kLobby, {snMsg::DisconnectMessage::kId, snMsg::LobbyRequestMessage::kId, snMsg::RefreshClubsMessage::kId,
              snMsg::ClubProceedMessage::kId, snMsg::Return2LoginMessage::kId}},
    {kClub, {snMsg::DisconnectMessage::kId, snMsg::Return2LobbyMessage::kId, snMsg::ClubRequestMessage::kId,
             snMsg::RefreshTablesMessage::kId, snMsg::GameSettingsMessage::kId, snMsg::JoinGameMessage::kId,
             snMsg::GSettingsCancelMessage::kId, snMsg::ChatTextMessage::kId, snMsg::NewsRequestMessage::kId,
             snMsg::ObserveGameMessage::kId, snMsg::Top10RequestMessage::kId}},
    {kTable, {snMsg::DisconnectMessage::kId, snMsg::GameStartMessage::kId, snMsg::GameShotDataMessage::kId,
              snMsg::GameExitMessage::kId, snMsg::FinishedPlayshotMessage::kId, snMsg::GameMovedBallMessage::kId,
              snMsg::ChatTextMessage::kId, snMsg::RerackRequestMessage::kId, snMsg::RerackResponseMessage::kId,
              snMsg::GameStandUpMessage::kId, snMsg::CueDataMessage::kId}},
};

bool SentInState(int32_t state, uint32_t id)
{
    for (const StateRow& row : kClientMessages)
        if (row.state == state)
            return std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end();
    return false;
}

enum Access : uint8_t { kPublic = 1, kProtected = 2, kPrivate = 3, kMembers = 4 };
enum PlayerType : uint8_t { kVisitor = 1, kMember = 2, kDirector = 3, kChairman = 4 };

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

// A refusal: why the message was not taken.
struct Refusal {
    std::string reason;
};

} // namespace

struct Server::Impl {
    struct Player {
        uint32_t id = 0;
        bool loggedIn = false;
        std::u16string name;
        uint8_t type = kVisitor;
        int32_t state = kLogin;
        int32_t sub = 0;
        int32_t playersSub = 2;   // the player list's own sub-state
        int32_t club = -1;
        int32_t table = -1;
        int32_t seat = -1;        // team + 2 × index; -1 watching
        int32_t pendingTable = -1, pendingSeat = -1;   // a table being set up
        int32_t waitingToWatch = -1;                   // a table whose shot runs
        bool finishedShot = false;
        int32_t refusedInARow = 0;
        std::vector<std::string> transcript;
    };

    enum class Phase : uint8_t { Waiting, Striking, Shot, Asked, Ended };

    struct Table {
        int32_t club = 0, index = 0;
        snMsg::GameRecord settings;
        std::array<uint32_t, TableGame::kSeats> seats{};
        std::vector<uint32_t> watchers;
        Phase phase = Phase::Waiting;
        std::unique_ptr<TableGame> game;
        std::array<int32_t, 2> frames{};
        int32_t framesStarted = 0;
        TableGame::Verdict verdict;
        Clock::time_point shotDeadline;
        uint32_t conceder = 0;

        int32_t SeatsInUse() const { return settings.playersCount == 2 ? 4 : 2; }
        bool Full() const
        {
            for (int32_t s = 0; s < SeatsInUse(); ++s)
                if (seats[static_cast<size_t>(s)] == 0)
                    return false;
            return true;
        }
        bool Empty() const
        {
            return std::all_of(seats.begin(), seats.end(), [](uint32_t p) { return p == 0; });
        }
    };

    explicit Impl(ServerOptions o) : options(std::move(o)), guard(options.guard, [this](const std::string& line) { Log(line); })
    {
    }

    // --- Log and sending -------------------------------------------------------------------

    void Log(const std::string& line)
    {
        const std::string hidden = Narrow(x::HideSecrets(pf::Utf8ToUtf16(line)));
        logLines.push_back(hidden);
        if (options.log)
            options.log(hidden);
        else
            std::fprintf(stderr, "%s\n", hidden.c_str());
    }

    Player* Find(uint32_t id)
    {
        const auto found = players.find(id);
        return found != players.end() ? &found->second : nullptr;
    }

    static std::string TranscriptLine(snMsg::Message& message)
    {
        std::string line = std::to_string(message.GetType()) + " " + std::to_string(message.targetState);
        for (const snMsg::FieldLine& field : snMsg::LogFields(message))
            line += " " + Narrow(field.label) + "=" + Narrow(field.value);
        return line;
    }

    bool SendAsIs(Player& p, snMsg::Message& message)
    {
        p.transcript.push_back(TranscriptLine(message));
        if (options.transcript)
            options.transcript(p.name, p.transcript.back());
        x::mStream stream(64);
        message.Write(stream);
        return host && host->SendTo(p.id, std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size));
    }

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

    void SubState(Player& p, int32_t sub, int32_t target = -1)
    {
        snMsg::SubStateChangeMessage message;
        message.value = sub;
        Send(p, message, target);
        if (target == -1)
            p.sub = sub;
        else if (target == kPlayers)
            p.playersSub = sub;
    }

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
        Log("state " + std::to_string(p.id) + " " + Narrow(p.name) + ": " + std::to_string(p.state) + " -> " +
            std::to_string(state));
        p.state = state;
        p.sub = kEnteredAt[state];
    }

    // --- Lobby and club ----------------------------------------------------------------------

    std::vector<Player*> InClub(int32_t club)
    {
        std::vector<Player*> out;
        for (auto& [id, p] : players)
            if (p.club == club && (p.state == kClub || p.state == kTable))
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
        for (int32_t i = 0; i < options.tablesPerClub; ++i) {
            snMsg::GameRecord record;
            // A table nobody has opened is one against one and open to all: the client
            // places a row's Join buttons by the players count and enables them by the
            // access, and 0 in either left them stacked or disabled.
            record.access = kPublic;
            record.playersCount = 1;
            if (const Table* t = FindTable(club, i))
                record = t->settings;
            record.table = static_cast<uint8_t>(i);
            record.players.assign(4, u"");
            record.watchers.clear();
            if (const Table* t = FindTable(club, i)) {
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

    void SendPlayersInfo(Player& to)
    {
        snMsg::PlayersBasicInfoMessage message;
        const std::u16string club =
            to.club >= 0 && size_t(to.club) < options.clubs.size() ? options.clubs[size_t(to.club)] : u"";
        for (Player* p : InClub(to.club)) {
            snMsg::PlayerRecord record;
            record.name = p->name;
            record.playerType = p->type;
            record.table = static_cast<int8_t>(p->state == kTable ? p->table : -1);
            // The client lists a player in its club only when the record names the club.
            record.keptText = club;
            message.players.push_back(std::move(record));
        }
        Send(to, message, kPlayers);
    }

    // Every member of the club sees the change: the tables list where the club's list
    // takes it, the players wherever they are in the club.
    void ClubChanged(int32_t club)
    {
        if (club < 0)
            return;
        for (Player* p : InClub(club)) {
            if (p->state == kClub && p->sub == kClubList)
                SendTables(*p);
            if (p->playersSub == 0)
                SendPlayersInfo(*p);
        }
    }

    // The club's state and sub-state without telling the club: a caller still changing a
    // table tells it once that table is settled.
    void MoveIntoClub(Player& p)
    {
        StateChange(p, kClub);
        SubState(p, kClubList);
        if (p.playersSub != 0)
            SubState(p, 0, kPlayers);
    }

    void EnterClub(Player& p)
    {
        MoveIntoClub(p);
        ClubChanged(p.club);
    }

    // --- Tables ------------------------------------------------------------------------------

    std::vector<Player*> AtTable(const Table& t)
    {
        std::vector<Player*> out;
        for (uint32_t id : t.seats)
            if (Player* p = Find(id))
                out.push_back(p);
        for (uint32_t id : t.watchers)
            if (Player* p = Find(id))
                out.push_back(p);
        return out;
    }

    void AddPlayerMessage(Player& to, const Player& who)
    {
        snMsg::GameAddPlayerMessage message;
        message.player = who.name;
        message.team = who.seat >= 0 ? who.seat & 1 : -1;
        message.index = who.seat >= 0 ? who.seat >> 1 : -1;
        Send(to, message);
    }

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
        if (p.seat < 0)
            AddPlayerMessage(p, p);
    }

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
        frames.max = std::max<int32_t>(t.settings.raceTo, 1);
        Send(p, frames);
    }

    void SendBallOn(Player& p, Table& t)
    {
        snMsg::GameBallOnTypeMessage ballOn;
        ballOn.ballOnType = t.game->BallOn();
        Send(p, ballOn);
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

    void ToTurn(Player& p, Table& t) { SubState(p, p.seat == t.game->Striker() && p.seat >= 0 ? kStriking : kWatching); }

    void StartFrame(Table& t)
    {
        if (!t.game)
            t.game = std::make_unique<TableGame>(t.settings.gameType);
        // The sides break in turn, frame by frame.
        const int32_t first = t.framesStarted % 2;
        ++t.framesStarted;
        t.game->StartFrame(first);
        t.phase = Phase::Striking;
        Log("frame " + std::to_string(t.framesStarted) + " starts at table " + std::to_string(t.club) + "/" +
            std::to_string(t.index));
        for (Player* p : AtTable(t)) {
            // Sent even to one who sits there already: it is what starts the frame in the
            // client's referee, and a player who took the last seat was never told.
            SubState(*p, kAtTable);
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
        if (!t.game || t.phase == Phase::Waiting || t.phase == Phase::Ended) {
            SubState(p, kWaiting);
            return;
        }
        SendPositions(p, t, t.game->CueBallInHand() ? 1 : 0);
        SendScores(p, t);
        SendFrames(p, t);
        SendBallOn(p, t);
        SendActive(p, t);
        SendBreak(p, t);
        SubState(p, kWatching);
    }

    void EnterTable(Player& p, Table& t)
    {
        StateChange(p, kTable);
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
            for (Player* q : AtTable(t))
                if (q->sub == kAtTable)
                    SubState(*q, kWaiting);
        }
        ClubChanged(t.club);
    }

    void EndFrame(Table& t, int32_t winningTeam, const std::string& why)
    {
        if (winningTeam == 0 || winningTeam == 1)
            ++t.frames[static_cast<size_t>(winningTeam)];
        t.phase = Phase::Ended;
        Log("frame ends at table " + std::to_string(t.club) + "/" + std::to_string(t.index) + " (" + why +
            "), frames " + std::to_string(t.frames[0]) + ":" + std::to_string(t.frames[1]));
        for (Player* p : AtTable(t)) {
            if (p->sub == kAtTable || p->sub == kWaiting)
                continue;
            snMsg::FrameEndMessage end;
            Send(*p, end);
            SubState(*p, kFrameOver);
            SendFrames(*p, t);
        }
    }

    int32_t TeamAhead(const Table& t) const
    {
        int32_t sides[2] = {};
        for (int32_t s = 0; s < TableGame::kSeats; ++s)
            sides[s & 1] += t.game->Score(s);
        return sides[0] == sides[1] ? -1 : (sides[0] > sides[1] ? 0 : 1);
    }

    void Corrections(Table& t)
    {
        const TableGame::Verdict& v = t.verdict;
        const bool limit = options.frameShotLimit > 0 && t.game->Shots() >= options.frameShotLimit;
        if (v.finish || limit) {
            EndFrame(t, TeamAhead(t), v.finish ? "the rules' finish" : "the shot limit");
        } else {
            t.phase = Phase::Striking;
            for (Player* p : AtTable(t)) {
                SendPositions(*p, t, v.cueBallInHand ? 1 : 0);
                SendScores(*p, t);
                SendBreak(*p, t);
                SendBallOn(*p, t);
                snMsg::GameFreeballMessage freeBall;
                Send(*p, freeBall);
                SendActive(*p, t);
                snMsg::GameShotStartMessage start;
                Send(*p, start);
                ToTurn(*p, t);
            }
        }
        // Watchers who came while the balls ran join now.
        for (auto& [id, p] : players) {
            if (p.waitingToWatch != t.index || p.club != t.club)
                continue;
            p.waitingToWatch = -1;
            t.watchers.push_back(p.id);
            EnterTable(p, t);
        }
    }

    void CheckShotFinished(Table& t)
    {
        if (t.phase != Phase::Shot)
            return;
        for (Player* p : AtTable(t))
            if (p->sub == kShot && !p->finishedShot)
                return;
        Corrections(t);
    }

    void LeaveTable(Player& p, bool toClub)
    {
        Table* t = FindTable(p.club, p.table);
        if (!t || p.state != kTable)
            return;
        const int32_t seat = p.seat;
        const int32_t club = t->club;
        if (seat >= 0)
            t->seats[static_cast<size_t>(seat)] = 0;
        std::erase(t->watchers, p.id);
        p.seat = -1;
        p.table = -1;
        if (toClub && p.sub == kAsked)
            SubState(p, kFrameOver);
        for (Player* other : AtTable(*t)) {
            snMsg::GameRemovePlayerMessage removed;
            removed.text = p.name;
            Send(*other, removed);
        }
        const bool running = t->phase == Phase::Striking || t->phase == Phase::Shot || t->phase == Phase::Asked;
        if (seat >= 0 && running)
            EndFrame(*t, (seat & 1) ^ 1, "a player left");
        // Whoever goes back to the club hears of the tables only once the table is settled:
        // a listing sent before the last seat's table closed would show it empty but open.
        std::vector<Player*> entering;
        if (toClub)
            entering.push_back(&p);
        if (t->Empty()) {
            for (Player* watcher : AtTable(*t)) {
                watcher->seat = -1;
                watcher->table = -1;
                entering.push_back(watcher);
            }
            tables.erase({t->club, t->index});
        } else {
            CheckShotFinished(*t);
        }
        for (Player* q : entering)
            MoveIntoClub(*q);
        ClubChanged(club);
    }

    // --- Messages from clients ---------------------------------------------------------------

    std::optional<Refusal> OnLogin(Player& p, snMsg::LoginMessage& m)
    {
        const Account* account = nullptr;
        for (const Account& a : options.accounts)
            if (a.name == m.login)
                account = &a;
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
        for (const auto& [id, other] : players) {
            online = online || (other.loggedIn && other.name == m.login);
            loggedIn += other.loggedIn;
        }
        const bool wrong = !account || account->password != m.password;
        if (wrong || online || loggedIn >= kMaxPlayers) {
            Log("login refused " + std::to_string(p.id) + ": " + LoggedLogin(m.login, options.accounts) +
                (wrong ? "" : online ? " is already online" : " finds the server full"));
            snMsg::DisconnectMessage refused;
            refused.text = wrong ? u"Wrong name or password" : online ? u"The player is already online" : u"The server is full";
            Send(p, refused);
            if (wrong && guard.LoginFailed(p.id, account ? &account->name : nullptr))
                host->Drop(p.id);
            return std::nullopt;
        }
        guard.LoggedIn(p.id, account->name);
        p.loggedIn = true;
        p.name = account->name;
        p.type = account->playerType;
        Log("login " + std::to_string(p.id) + ": " + Narrow(p.name) + " (player type " + std::to_string(p.type) + ")");
        snMsg::PhysSyncMessage sync;
        sync.data = block;
        Send(p, sync);
        snMsg::PlayersNameMessage name;
        name.text = p.name;
        Send(p, name);
        StateChange(p, kLobby);
        return std::nullopt;
    }

    snMsg::ClubsInfoMessage ClubsInfo()
    {
        snMsg::ClubsInfoMessage message;
        for (size_t i = 0; i < options.clubs.size(); ++i) {
            snMsg::ClubRecord record;
            record.name = options.clubs[i];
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
            return Refusal{"no such club"};
        if (p.sub == 2)
            SubState(p, 0);
        snMsg::SummonClubNameMessage summon;
        summon.clubName = name;
        Send(p, summon);
        p.club = static_cast<int32_t>(found - options.clubs.begin());
        EnterClub(p);
        return std::nullopt;
    }

    std::optional<Refusal> OnChat(Player& p, const std::u16string& said)
    {
        const std::u16string text = ShownPeerText(said);
        if (text.empty())
            return Refusal{"an empty chat line"};
        if (p.state == kClub && p.type == kVisitor) {
            SendText(p, u"Visitors may not chat in the bar");
            return Refusal{"a visitor's chat in the bar"};
        }
        std::vector<Player*> to;
        if (p.state == kClub) {
            for (Player* q : InClub(p.club))
                if (q->state == kClub)
                    to.push_back(q);
        } else if (Table* t = FindTable(p.club, p.table)) {
            to = AtTable(*t);
        }
        for (Player* q : to) {
            snMsg::ChatTextMessage chat;
            chat.text = p.name + u": " + text;
            Send(*q, chat, kChat);
        }
        return std::nullopt;
    }

    bool Seated(const Player& p) const { return p.seat >= 0 || p.pendingTable >= 0 || p.waitingToWatch >= 0; }

    std::optional<Refusal> OnJoin(Player& p, const snMsg::JoinGameMessage& m)
    {
        if (p.sub != kClubList || Seated(p))
            return Refusal{"join outside the tables list"};
        if (m.table >= options.tablesPerClub || m.team > 1 || m.player > 1)
            return Refusal{"no such seat"};
        const int32_t seat = m.team + 2 * m.player;
        for (const auto& [id, other] : players)
            if (other.pendingTable == m.table && other.club == p.club) {
                SendText(p, u"The table is being set up");
                return Refusal{"table being set up"};
            }
        Table* t = FindTable(p.club, m.table);
        if (!t) {
            p.pendingTable = m.table;
            p.pendingSeat = seat;
            SubState(p, kClubSettings);
            return std::nullopt;
        }
        if (!MayJoin(t->settings.access, p.type)) {
            SendText(p, u"This table is not open to you");
            return Refusal{"table access"};
        }
        if (seat >= t->SeatsInUse() || t->seats[static_cast<size_t>(seat)] != 0) {
            SendText(p, u"The seat is taken");
            return Refusal{"seat taken"};
        }
        t->seats[static_cast<size_t>(seat)] = p.id;
        p.seat = seat;
        EnterTable(p, *t);
        return std::nullopt;
    }

    std::optional<Refusal> OnSettings(Player& p, const snMsg::GameSettingsMessage& m)
    {
        if (p.sub != kClubSettings || p.pendingTable < 0)
            return Refusal{"settings without a table to set up"};
        Table t;
        t.club = p.club;
        t.index = p.pendingTable;
        t.settings = m.game;
        t.settings.table = static_cast<uint8_t>(t.index);
        t.settings.players.clear();
        t.settings.watchers.clear();
        const int32_t seat = p.pendingSeat < t.SeatsInUse() ? p.pendingSeat : 0;
        p.pendingTable = p.pendingSeat = -1;
        t.seats[static_cast<size_t>(seat)] = p.id;
        p.seat = seat;
        Table& made = tables.emplace(std::make_pair(t.club, t.index), std::move(t)).first->second;
        Log("table " + std::to_string(made.club) + "/" + std::to_string(made.index) + " made by " + Narrow(p.name));
        EnterTable(p, made);
        return std::nullopt;
    }

    std::optional<Refusal> OnObserve(Player& p, uint8_t index)
    {
        if (p.sub != kClubList || Seated(p))
            return Refusal{"watch outside the tables list"};
        Table* t = FindTable(p.club, index);
        if (!t)
            return Refusal{"no game at that table"};
        if (!MayWatch(t->settings.access, p.type)) {
            SendText(p, u"This table is not open to you");
            return Refusal{"table access"};
        }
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
        if (t.phase != Phase::Striking || p.sub != kStriking || p.seat != t.game->Striker())
            return Refusal{"a shot out of turn"};
        if (m.ball != 0)
            return Refusal{"a shot of another ball than the cue ball"};
        if (std::optional<std::string> out = ShotOutOfBounds(m.point, m.dir, m.force, t.game->Positions()[0], block.constants.ballRadius))
            return Refusal{*out};
        const int32_t next = (t.game->Striker() + 1) % t.SeatsInUse();
        for (Player* q : AtTable(t)) {
            q->finishedShot = false;
            SubState(*q, kShot);
            if (q != &p)
                Send(*q, m);
        }
        t.verdict = t.game->PlayShot(m.ball, m.point, m.dir, m.force, m.seed, next);
        trace.push_back(t.game->TraceLine(static_cast<int32_t>(trace.size()) + 1));
        if (options.trace)
            options.trace(trace.back());
        Log("shot " + std::to_string(t.game->Shots()) + " at table " + std::to_string(t.club) + "/" +
            std::to_string(t.index) + " by " + Narrow(p.name) + ": points " + std::to_string(t.verdict.points) +
            ", foul " + std::to_string(t.verdict.foul) + (t.verdict.changeTurn ? ", the turn passes" : ", the turn stays") +
            (t.verdict.finish ? ", the frame is over" : ""));
        t.phase = Phase::Shot;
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
            if (t.phase != Phase::Striking || p.seat != t.game->Striker() || p.sub != kStriking)
                return Refusal{"aim out of turn"};
            if (auto* moved = dynamic_cast<snMsg::GameMovedBallMessage*>(&m))
                if (!t.game->PlaceBall(moved->ball, moved->pos))
                    Log("a ball placed by hand was refused at table " + std::to_string(t.index));
            for (Player* q : AtTable(t))
                if (q != &p && q->sub == kWatching)
                    Send(*q, m);
            return std::nullopt;
        }
        case snMsg::GameShotDataMessage::kId: return OnShot(p, t, static_cast<snMsg::GameShotDataMessage&>(m));
        case snMsg::FinishedPlayshotMessage::kId:
            if (t.phase != Phase::Shot || p.sub != kShot || p.finishedShot)
                return Refusal{"a finished shot without a shot"};
            p.finishedShot = true;
            CheckShotFinished(t);
            return std::nullopt;
        case snMsg::GameStartMessage::kId:
            if (t.phase != Phase::Ended || p.seat < 0 || !t.Full())
                return Refusal{"a start without a finished frame"};
            StartFrame(t);
            return std::nullopt;
        case snMsg::RerackRequestMessage::kId: {
            const auto& rerack = static_cast<snMsg::RerackRequestMessage&>(m);
            if (rerack.value != 1 || t.phase != Phase::Striking || p.seat < 0)
                return Refusal{"a concession out of turn"};
            t.phase = Phase::Asked;
            t.conceder = p.id;
            Log(Narrow(p.name) + " concedes at table " + std::to_string(t.index));
            for (Player* q : AtTable(t)) {
                if (q->seat < 0 || (q->seat & 1) == (p.seat & 1))
                    continue;
                SubState(*q, kAsked);
                snMsg::RerackRequestMessage ask;
                ask.value = 1;
                Send(*q, ask);
            }
            return std::nullopt;
        }
        case snMsg::RerackResponseMessage::kId: {
            const Player* conceder = Find(t.conceder);
            if (t.phase != Phase::Asked || p.sub != kAsked || !conceder)
                return Refusal{"an answer without a question"};
            const auto& answer = static_cast<snMsg::RerackResponseMessage&>(m);
            if (answer.value == 1) {
                EndFrame(t, (conceder->seat & 1) ^ 1, "a concession");
                return std::nullopt;
            }
            t.phase = Phase::Striking;
            for (Player* q : AtTable(t))
                if (q->sub == kAsked)
                    ToTurn(*q, t);
            return std::nullopt;
        }
        case snMsg::GameExitMessage::kId:
        case snMsg::GameStandUpMessage::kId: LeaveTable(p, true); return std::nullopt;
        default: return Refusal{"not taken at a table"};
        }
    }

    std::optional<Refusal> Handle(Player& p, snMsg::Message& m)
    {
        const uint32_t id = m.GetType();
        if (id == snMsg::DisconnectMessage::kId) {
            Leave(p, "disconnected");
            return std::nullopt;
        }
        switch (p.state) {
        case kLogin:
            if (id == snMsg::LoginMessage::kId)
                return OnLogin(p, static_cast<snMsg::LoginMessage&>(m));
            return std::nullopt;   // the reset before the login
        case kLobby:
            if (id == snMsg::ClubProceedMessage::kId)
                return OnClubProceed(p, static_cast<snMsg::ClubProceedMessage&>(m).text);
            if (id == snMsg::Return2LoginMessage::kId) {
                if (p.sub == 2)
                    SubState(p, 0);
                StateChange(p, kLogin);
                p.loggedIn = false;
                p.name.clear();
                guard.LoggedOut(p.id);
                return std::nullopt;
            } else {
                snMsg::ClubsInfoMessage clubs = ClubsInfo();
                Send(p, clubs);
            }
            return std::nullopt;
        case kClub:
            switch (id) {
            case snMsg::ClubRequestMessage::kId:
            case snMsg::RefreshTablesMessage::kId:
                if (p.sub != kClubList)
                    return Refusal{"tables asked for outside the list"};
                SendTables(p);
                SendPlayersInfo(p);
                return std::nullopt;
            case snMsg::ChatTextMessage::kId: return OnChat(p, static_cast<snMsg::ChatTextMessage&>(m).text);
            case snMsg::JoinGameMessage::kId: return OnJoin(p, static_cast<snMsg::JoinGameMessage&>(m));
            case snMsg::GameSettingsMessage::kId: return OnSettings(p, static_cast<snMsg::GameSettingsMessage&>(m));
            case snMsg::GSettingsCancelMessage::kId:
                if (p.sub != kClubSettings)
                    return Refusal{"a cancel without settings"};
                p.pendingTable = p.pendingSeat = -1;
                SubState(p, kClubList);
                SendTables(p);
                return std::nullopt;
            case snMsg::ObserveGameMessage::kId:
                return OnObserve(p, static_cast<snMsg::ObserveGameMessage&>(m).value);
            case snMsg::NewsRequestMessage::kId: {
                if (p.sub != kClubList)
                    return Refusal{"news asked for outside the list"};
                snMsg::NewsTextMessage news;
                news.text = u"Welcome to the local server";
                Send(p, news);
                return std::nullopt;
            }
            case snMsg::Top10RequestMessage::kId: {
                if (p.sub != kClubList)
                    return Refusal{"the top ten asked for outside the list"};
                snMsg::Top10Message top;
                for (size_t i = 0; i < options.accounts.size() && i < 10; ++i)
                    top.entries[i * 4].name = options.accounts[i].name;
                Send(p, top);
                return std::nullopt;
            }
            case snMsg::Return2LobbyMessage::kId: {
                if (Seated(p))
                    return Refusal{"leaving the club while at a table"};
                const int32_t club = p.club;
                StateChange(p, kLobby);
                p.club = -1;
                ClubChanged(club);
                return std::nullopt;
            }
            default: return Refusal{"not taken in the club"};
            }
        case kTable:
            if (id == snMsg::ChatTextMessage::kId)
                return OnChat(p, static_cast<snMsg::ChatTextMessage&>(m).text);
            return OnTableMessage(p, m);
        default: return Refusal{"unknown state"};
        }
    }

    void Refuse(Player& p, uint32_t id, const std::string& reason)
    {
        ++p.refusedInARow;
        Log("message " + std::to_string(id) + " from " + std::to_string(p.id) + " refused: " + reason);
        if (p.refusedInARow >= kMaxRefusedInARow) {
            Log("player " + std::to_string(p.id) + " dropped after " + std::to_string(kMaxRefusedInARow) +
                " refused messages in a row");
            host->Drop(p.id);
        }
    }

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
        if (!guard.Allow(id, KindOfMessage(type))) {
            Refuse(*p, type, "too fast");
            return;
        }
        if (std::optional<Refusal> refusal = Handle(*p, *message)) {
            Refuse(*p, type, refusal->reason);
            return;
        }
        if (Player* still = Find(id))
            still->refusedInARow = 0;
    }

    void Leave(Player& p, const std::string& why)
    {
        Log("left " + std::to_string(p.id) + " " + Narrow(p.name) + ": " + why);
        const int32_t club = p.club;
        if (p.state == kTable)
            LeaveTable(p, false);
        p.state = kLogin;
        p.club = -1;
        p.pendingTable = p.waitingToWatch = -1;
        p.loggedIn = false;
        p.name.clear();
        guard.LoggedOut(p.id);
        ClubChanged(club);
    }

    void Tick()
    {
        for (uint32_t overdue : guard.Overdue())
            host->Drop(overdue);
        const Clock::time_point now = Clock::now();
        for (auto& [key, t] : tables)
            if (t.phase == Phase::Shot && now >= t.shotDeadline) {
                Log("table " + std::to_string(t.club) + "/" + std::to_string(t.index) +
                    ": the replay of the shot was not finished in time by every client");
                Corrections(t);
                return;   // the map may have changed
            }
    }

    ServerOptions options;
    g::PhysSyncData block;
    std::map<uint32_t, Player> players;
    std::map<std::pair<int32_t, int32_t>, Table> tables;
    std::vector<std::string> trace;
    std::vector<std::string> logLines;
    std::recursive_mutex mutex;
    std::condition_variable_any tick;
    bool stopping = false;
    std::thread ticker;
    std::unique_ptr<pf::dplay::Host> host;
    Guard guard;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options)))
{
    zo::RegisterEngineMessages();
    snMsg::RegisterGameMessages();
    x::H<g::SnookerSolver> solver(new g::SnookerSolver);
    BuildTableSolver(*solver);
    impl_->block = PhysSyncOf(*solver);
}

Server::~Server()
{
    {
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
    auto host = std::make_unique<pf::dplay::Host>(desc);
    const ServerOptions& o = impl_->options;
    if (o.keepAliveIntervalMs > 0 || o.silenceTimeoutMs > 0)
        host->SetLiveness(o.keepAliveIntervalMs > 0 ? o.keepAliveIntervalMs : pf::dplay::Host::kKeepAliveIntervalMs,
                          o.silenceTimeoutMs > 0 ? o.silenceTimeoutMs : pf::dplay::Host::kSilenceTimeoutMs);
    // Room for the players and for as many again waiting for their login: those that wait
    // can never lock the players out.
    host->SetAdmission(kMaxPlayers + 2 * static_cast<uint32_t>(std::max(o.guard.maxWaiting, 0)),
                       static_cast<uint32_t>(o.guard.maxJoining), o.guard.joinDeadlineMs);
    Impl* impl = impl_.get();
    pf::dplay::Host* raw = host.get();
    host->onJoin = [impl, raw](uint32_t player) {
        std::lock_guard lock(impl->mutex);
        if (impl->stopping)
            return;
        Impl::Player& p = impl->players[player];
        p.id = player;
        impl->Log("connection " + std::to_string(player));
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
        impl->guard.Gone(player);
        if (impl->stopping)
            return;
        if (Impl::Player* p = impl->Find(player)) {
            impl->Leave(*p, "the link is gone");
            impl->players.erase(player);
        }
    };
    if (!host->Start(impl_->options.port)) {
        impl_->Log("cannot listen on 127.0.0.1:" + std::to_string(impl_->options.port));
        return false;
    }
    {
        std::lock_guard lock(impl_->mutex);
        impl_->host = std::move(host);
        impl_->Log("listening on 127.0.0.1:" + std::to_string(impl_->host->Port()));
    }
    impl_->ticker = std::thread([impl] {
        std::unique_lock lock(impl->mutex);
        while (!impl->stopping) {
            impl->tick.wait_for(lock, std::chrono::milliseconds(50));
            if (!impl->stopping)
                impl->Tick();
        }
    });
    return true;
}

uint16_t Server::Port() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->host ? impl_->host->Port() : 0;
}

uint32_t Server::PlayerOf(const std::u16string& name) const
{
    std::lock_guard lock(impl_->mutex);
    for (const auto& [id, p] : impl_->players)
        if (p.loggedIn && p.name == name)
            return id;
    return 0;
}

bool Server::Push(uint32_t player, snMsg::Message& message)
{
    std::lock_guard lock(impl_->mutex);
    Impl::Player* p = impl_->Find(player);
    return p && impl_->SendAsIs(*p, message);
}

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
