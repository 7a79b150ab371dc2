#pragma once
#include "base/xLog.h"
#include "base/xSmartPtr.h"
#include "engine/devices/zoSoundBuffer.h"
#include "game/app/controller/game_records.h"
#include "game/app/controller/log_pack.h"
#include "game/app/screens/state_object.h"
#include "game/protocol/client.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/wire.h"
#include "ui/uiGfxDialog.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace snMsg {
struct GameRecord;
}

namespace g {

class BannersManager;
class SnookerGameReferee;
struct SnookerShotData;

enum MessageBoxType : int32_t { kBoxOk = 0, kBoxOkCancel = 1, kBoxYesNo = 2, kBoxYesNoIgnore = 3 };

// The questions of the message box by the context it carries; the answer's sender is
// chosen by it.
enum MessageBoxContext : int32_t {
    kAskNothing = 0,
    kAskAppExit = 1,
    kAskGameExit = 2,
    kAskMissedBooked = 3,
    kAskDisconnect = 4,
    kAskDropPlayer = 5,
    kAskRerack = 6,
    kAskInvite = 7,
    kAskTrnPlayer1 = 9,
    kAskTrnPlayer2 = 10,
    kAskTrnSpectator1 = 11,
    kAskTrnSpectator2 = 12,
    kAskTrnWithdraw = 13,
    kAskShotTimeEnd = 15,
};

// The one central controller of the client: it owns the program states and switches
// between them, runs the client's frame, owns the dialogs and the message box and writes
// the game log "snooker.log". Until the network session stands it runs without a client:
// a request for another state switches at once and the senders send nothing.
class Game {
public:
    static constexpr char16_t kLogFile[] = u"snooker.log";
    static constexpr char16_t kTapSound[] = u"sounds\\3d\\tap_table.wav";

    Game();
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Update();
    void SetState(int32_t id);
    void InitBasicStates();
    void LoadStates();
    void DeleteStates();
    void BeginWait();
    void EndWait();
    void SetStatusText(const std::u16string& text);
    void ShowClubGameSettings();
    void SetUpToDate(bool upToDate) { upToDate_ = upToDate; }
    void SetCredentials(const std::u16string& login, const std::u16string& password);
    const std::u16string& GetClubName() const { return clubName_; }
    int32_t GetClubType() const { return clubType_; }
    const std::u16string& GetTournamentEntry() const { return tournamentEntry_; }
    void Dump(x::file::Log& log);
    void StartOfflineGame(bool offline);
    // The server's time of day, as the state change sets it; the clock runs on from there.
    void SetClubTime(uint16_t hours, uint16_t minutes, uint16_t seconds);
    snMsg::SystemTime GetClubTime();

    // The network session. Online a request for another state goes to the server and the
    // current state waits for its answer; without a client it switches at once.
    bool HasClient() const;
    snMsg::Client* GetClient() const { return client_.GetPtr(); }
    void RequestState(int32_t id, const StateRequest* request);
    void InitNetwork();
    void UpdateNet();
    void PollConnect();
    void ShutdownNet();
    void DeleteNetClient();
    void RequestNetShutdown(const std::u16string& text);
    void OnConnectionError(const std::u16string& text);
    void OnConnected();
    bool IsShutdownPending() const { return shutdownPending_; }
    float GetConnectTime() const { return connectTime_; }
    // Makes the client a connection starts with; tests put in their own front.
    std::function<x::H<snMsg::Client>()> clientFactory;

    // The senders: without a client nothing goes out; each tells onSend what it would
    // have sent ("SendGameExit", "SendRerackResponse 1"), and so do the connection's calls.
    void SendGameExit();
    void SendMissedBookedResponse(int32_t answer);
    void SendPlayerDropResponse(const std::u16string& name, int32_t answer);
    void SendRerackResponse(int32_t answer);
    void SendInviteConfirm(int32_t ok, int32_t moderator);
    void SendTrnLogin(const std::u16string& login, const std::u16string& password, int32_t newTeam, int32_t spectator);
    void SendTrnWithdraw();
    void SendGameShotTimeEnd(int32_t answer);
    void SendStateDataRequest(int32_t id);
    void SendRefreshClubs(int32_t id);
    void SendResetClient();
    void SendDisconnect();
    void SendRefreshTables();
    void SendQueryRefreshTables();
    void SendJoinGame(int32_t table, int32_t team, int32_t player);
    void SendGSettingsCancel();
    void SendGameStart();
    void SendGameStandUp();
    void SendNewsRequest();
    void SendTop10Request();
    void SendPageModerator();
    void SendRefreshTournaments();
    void SendTrnLadderRequest();
    void SendChatText(const std::u16string& text);
    void SendAddBuddy(const std::u16string& name);
    void SendRemoveBuddy(const std::u16string& name);
    void SendKickRequest();
    void SendKickPlayer(const std::u16string& name);
    void SendFullInfoRequest(const std::u16string& name);
    void SendPrivateMessage(const std::u16string& name, const std::u16string& text);
    void SendGameInvite(const std::u16string& name);
    void SendGameSettings(const GameInfo& info);
    // The common way out: the sent line, a line for each value under its label (the labels
    // are the message's, sent_labels.h), then the message, guaranteed. Nothing at all
    // without a client. A name given stands in the sent line for the class's.
    void Post(snMsg::Message& message, std::initializer_list<std::u16string> values, const char16_t* name = nullptr,
              int32_t variant = 0);
    // The aim last sent, which an unchanged aim is not sent again after.
    struct CueAim {
        int32_t ball = -1;
        float yaw = 0, pitch = 0;
    };
    CueAim lastCue;
    // A line for a chat window (0 the club's, 1 the table's), and the emptying of one.
    void AddChatLine(int32_t window, const std::u16string& line);
    void ClearChat(int32_t window);
    // Told of every chat window's line ("AddChatLine 1 text") and emptying ("ClearChat 0").
    std::function<void(const std::u16string&)> onChat;
    void SetLastInviter(const std::u16string& name) { lastInviter_ = name; }
    std::function<void(const std::u16string&)> onSend;

    // The message box and the confirmations.
    void ShowMessageBox(const std::u16string& text, int32_t type, int32_t context);
    void ConfirmAppExit();
    void ConfirmGameExit();
    void ConfirmDisconnect();
    void ConfirmDropPlayer(const std::u16string& name);
    void ReturnToLogin(const std::u16string& text);
    void ShowHelp();
    void ShowKickDialog();
    void ShowInviteDialog();
    void ShowPlayersOnline();
    void ShowBuddyList();
    // Fills the referee's way to us once; the entries stay after we are gone and then
    // find no controller.
    void InstallCallbacks();
    // Left Ctrl with R: one log pack a press.
    void WriteLogPack();
    // The local time a pack is named by; null: the clock's.
    std::function<std::tm()> logPackTime;
    void ShowModeratorInvitation(const std::u16string& inviter, const std::vector<std::u16string>& lines);

    // --- The player lists' dialogs (game_player_dialogs.cpp) ------------------------------
    void ShowRegisteredPlayers();
    // Only for a player known online.
    void ShowPrivateMessageDialog(const std::u16string& name);
    ui::GfxDialog* GetPlayersOnlineDialog() const { return playersOnline_.GetPtr(); }
    ui::GfxDialog* GetBuddyListDialog() const { return buddyList_.GetPtr(); }
    ui::GfxDialog* GetRegisteredPlayersDialog() const { return registeredPlayers_.GetPtr(); }
    ui::GfxDialog* GetPrivateMessageDialog() const { return privateMessage_.GetPtr(); }
    ui::GfxDialog* GetKickDialog() const { return kick_.GetPtr(); }
    ui::GfxDialog* GetInviteDialog() const { return invite_.GetPtr(); }
    // Players online, buddies, registered players, private message, kick and invite; a
    // layout that does not read ends the construction with the dialog's text.
    void BuildPlayerDialogs();   // players online, buddies, registered players, private message
    void BuildKickAndInvite();
    // --------------------------------------------------------------------------------------

    // The game table's reactions: the server's settings, seats and shots handed to the
    // referee; each does nothing while there is none. Values the referee cannot take are
    // refused with a line in the game log.
    static SnookerGameReferee* GetReferee();
    void ApplyGameSettings(const snMsg::GameRecord& settings);
    void SeatPlayer(const std::u16string& name, int32_t team, int32_t index);
    void PlayShotData(const SnookerShotData& shot);
    // Closes the message box when it is up with this context; true when it was.
    bool CloseMessageBox(int32_t context);
    void PlayTapSound();
    bool IsOnlineTable() const { return onlineTable_; }
    bool IsFreeLeave() const { return freeLeave_; }
    zo::SoundBuffer* GetTapSound() const { return tapSound_.GetPtr(); }

    int32_t GetStateId() const { return current_; }
    int32_t GetPreviousStateId() const { return previous_; }
    StateObject* GetState(int32_t id) const;
    StateObject* GetCurrentState() const { return GetState(current_); }
    bool IsOfflinePractice() const { return offlinePractice_; }
    bool IsUpToDate() const { return upToDate_; }
    const std::u16string& GetLogin() const { return login_; }
    const std::u16string& GetPassword() const { return password_; }
    // Whether the login came with a password; our copy of it is gone once it was sent.
    bool HasPassword() const { return hasPassword_; }
    ui::GfxDialog* GetMessageBox() const { return messageBox_.GetPtr(); }
    ui::GfxDialog* GetHelpDialog() const { return help_.GetPtr(); }
    ui::GfxDialog* GetModeratorDialog() const { return moderator_.GetPtr(); }

    // The lists the server keeps us told of. Pointers handed out stay valid until the
    // list they point into changes.
    std::vector<PlayerInfo*> GetPlayers(int32_t kind, int32_t order);
    PlayerInfo* FindPlayer(const std::u16string& name);
    bool IsBuddy(const std::u16string& name) const;
    void SetPlayers(const std::vector<PlayerInfo>& players);
    GameInfo* GetTable(int32_t index);
    std::vector<GameInfo*> GetTables();
    void SetTables(const std::vector<GameInfo>& tables);
    void RemoveSpectator(const std::u16string& name, int32_t table);
    snMsg::ClubRecord* GetClub(int32_t index);
    std::vector<PlayerInfo>& GetBuddyList() { return buddies_; }
    std::vector<PlayerInfo>& GetKickList() { return kicks_; }
    std::vector<snMsg::ClubRecord>& GetClubList() { return clubs_; }
    GameInfo& GetCurrentGame() { return currentGame_; }
    int32_t GetOwnTable() const { return ownTable_; }
    void SetOwnTable(int32_t table) { ownTable_ = table; }
    void SetClub(const std::u16string& name, int32_t type)
    {
        clubName_ = name;
        clubType_ = type;
    }

    bool stateSwitched = false;

    // --- Called by the reactions to the server's messages --------------------------------
    // The server moves the client between its processes (0 login, 1 lobby, 2 club, 3 game).
    void OnProcessChange(int32_t process);
    void OnSubStateChange(int32_t target, int32_t subState);
    void SetClubs(const std::vector<snMsg::ClubRecord>& clubs);
    void StorePlayer(const PlayerInfo& player);
    void RemovePlayer(const std::u16string& name);
    void SetLoginName(const std::u16string& name) { login_ = name; }
    void SetBuddyList(const std::vector<std::u16string>& names);
    void SetKickList(const std::vector<std::u16string>& names);
    const std::vector<TournamentInfo>& GetTournaments() const { return tournaments_; }
    // Type 1: two names a match; type 2: four. Other types leave the ladder as it was.
    void SetTrnLadder(int32_t type, const std::vector<std::vector<std::u16string>>& columns);
    int32_t GetTrnLadderType() const { return trnLadderType_; }
    const std::vector<std::vector<std::u16string>>& GetTrnLadder() const { return ladderColumns_; }
    // The four top-ten columns, row by row in the message: empty names are left out.
    void SetTop10(const std::array<snMsg::Top10Entry, 40>& entries);
    const std::vector<snMsg::Top10Entry>& GetTop10(int32_t column) const;
    void SetFullInfo(const snMsg::FullInfoMessage& info);
    const snMsg::FullInfoMessage* GetFullInfo() const { return fullInfo_.GetPtr(); }
    void SetNewsText(const std::u16string& text);
    const std::u16string& GetNewsText() const { return newsText_; }
    // The chat line: the current state's hint, and the table's chat window in the game
    // state, else the club's.
    void PostChatLine(const std::u16string& text);
    void PostSystemChatLine(const std::u16string& key, const std::vector<std::u16string>& arguments);
    void ShowPrivateMessage(const std::u16string& sender, const std::u16string& text);
    void ConfirmInvite(const std::u16string& inviter, bool moderator, const std::vector<std::u16string>& lines);
    void ConfirmTournamentLogin(int32_t type, const std::vector<std::u16string>& teams, const std::u16string& team,
                                bool started, bool full);
    // The teams a two-against-two registration may join, kept for the team login dialog.
    const std::vector<std::u16string>& GetTrnTeams() const { return trnTeams_; }
    void ConfirmMissedBooked(int32_t value);
    void ConfirmRerack(int32_t type);
    void ConfirmShotTimeEnd();
    const std::u16string& GetLastInviter() const { return lastInviter_; }

private:
    void OpenLog();
    void BuildDialogs();
    void BuildHelp();
    void BuildMessageBox();
    void BuildModeratorInvitation();
    // Shown modal over the current state's menu, then moved into the screen.
    bool ShowDialog(ui::GfxDialog* dialog, bool centre);
    void OnBoxOk(ui::GfxDialog* box);
    void OnBoxCancel(ui::GfxDialog* box);
    void OnBoxIgnore(ui::GfxDialog* box);
    void OnBoxClose(ui::GfxDialog* box);
    ui::GfxDialog* AskedBox(int32_t context) const;   // the box while it asks that question
    void OnModeratorYes(ui::GfxDialog*) { SendInviteConfirm(1, 1); }
    void OnModeratorNo(ui::GfxDialog*) { SendInviteConfirm(0, 1); }
    void Sent(const std::u16string& what);
    void OnListedLine(const std::u16string& line);

    x::H<x::file::Log> logPackWriter_;
    uint16_t clockHours_ = 0, clockMinutes_ = 0, clockSeconds_ = 0;
    double clockAccumulated_ = 0;
    int64_t clockCounter_ = 0;
    std::array<std::unique_ptr<StateObject>, kStateCount> states_;
    int32_t current_ = kStateNull;
    int32_t previous_ = kStateNull;
    bool offlinePractice_ = false;
    bool onlineTable_ = false;
    bool upToDate_ = false;
    bool freeLeave_ = false;
    std::u16string clubName_;
    int32_t clubType_ = 0;
    std::u16string tournamentEntry_;
    std::u16string lastInviter_;
    std::vector<GameInfo> tables_;
    std::map<std::u16string, PlayerInfo> players_;   // by name, code unit by code unit
    std::vector<PlayerInfo> buddies_;
    std::vector<PlayerInfo> kicks_;
    std::vector<snMsg::ClubRecord> clubs_;
    GameInfo currentGame_;
    x::H<snMsg::Client> client_;
    bool shutdownPending_ = false;
    std::u16string pendingMessage_;
    float connectTime_ = 0;
    float connectTimeout_ = 5.0f;
    float loginWaitTime_ = -1;   // seconds since the login went out; -1: none awaited
    std::u16string login_;
    std::u16string password_;
    bool hasPassword_ = false;
    int32_t ownTable_ = -1;
    std::u16string dropName_;
    float savedMouseSensitivity_ = 1.0f;
    // The dialogs in their order; the player lists', the player information's and the
    // tournaments' come with those windows.
    x::H<ui::GfxDialog> messageBox_;
    x::H<ui::GfxDialog> playersOnline_;
    x::H<ui::GfxDialog> buddyList_;
    x::H<ui::GfxDialog> privateMessage_;
    x::H<ui::GfxDialog> playerInfo_;
    x::H<ui::GfxDialog> playerWarnings_;
    x::H<ui::GfxDialog> trnLadder_;
    x::H<ui::GfxDialog> trnSchedule_;
    x::H<ui::GfxLabel> trnRowTemplate_;
    x::H<ui::GfxDialog> registeredPlayers_;
    x::H<ui::GfxDialog> kick_;
    x::H<ui::GfxDialog> invite_;
    x::H<ui::GfxDialog> moderator_;
    x::H<ui::GfxDialog> trnTeamLogin_;
    x::H<ui::GfxDialog> help_;
    std::filebuf logBuffer_;
    x::H<zo::SoundBuffer> tapSound_;
    LogPackKeys logPackKeys_;
    // What the reactions keep.
    std::vector<TournamentInfo> tournaments_;
    int32_t trnLadderType_ = 0;
    std::vector<std::vector<std::u16string>> ladderColumns_;
    std::array<std::vector<snMsg::Top10Entry>, 4> top10_;
    x::H<snMsg::FullInfoMessage> fullInfo_;
    std::u16string newsText_;
    std::vector<std::u16string> trnTeams_;

    // --- The player information page and the tournament dialogs ---------------------------
public:
    // One tournament of the schedule as its cells show it.
    struct TournamentRow {
        std::u16string name;
        snMsg::SystemTime start;   // year 0: the server's date could not be read
        std::u16string players, level, type;
    };
    static constexpr int32_t kTeamLoginId = 14;

    void BuildPlayerInfo();
    void ShowPlayerInfo(const std::u16string& name);
    void SetPlayerInfo(const snMsg::FullInfoMessage& info, const std::vector<std::u16string>& warnings,
                       int32_t warningsCount, int32_t kicks, int32_t gamesCancelled);
    void UpdatePlayerInfoPage();
    void ShowPlayerWarnings(ui::Button* = nullptr);
    ui::GfxDialog* GetPlayerInfoDialog() const { return playerInfo_.GetPtr(); }
    ui::GfxDialog* GetPlayerWarningsDialog() const { return playerWarnings_.GetPtr(); }

    void BuildTournamentLadder();
    void BuildTournamentSchedule();
    void BuildTeamLogin();
    void ShowTournamentSchedule();
    void ShowTournamentLadder();
    void SetTournaments(const std::vector<TournamentInfo>& tournaments);
    // The sort state lasts for the whole run and is applied to every new list.
    void SortTournaments(int32_t column, bool ascending);
    static int32_t GetTournamentSortColumn();
    static bool IsTournamentSortAscending();
    void FillTournamentSchedule();
    void FillTournamentLadder(int32_t groupSize, const std::vector<std::vector<std::u16string>>& rounds);
    void ShowTeamLogin(const std::vector<std::u16string>& teams);
    void SetTeamLoginMode(bool create);
    void OnTeamLoginAction(ui::Button* = nullptr);
    const std::vector<TournamentRow>& GetTournamentRows() const { return tournamentRows_; }
    ui::GfxDialog* GetTournamentSchedule() const { return trnSchedule_.GetPtr(); }
    ui::GfxDialog* GetTournamentLadder() const { return trnLadder_.GetPtr(); }
    ui::GfxDialog* GetTeamLogin() const { return trnTeamLogin_.GetPtr(); }

private:
    void KeepFullInfo(const snMsg::FullInfoMessage& info);
    void OnTournamentHeader(ui::Button* header);
    void OnRefreshTournaments(ui::Button*) { SendRefreshTournaments(); }
    void OnCreateTeamChoice(ui::Button*) { SetTeamLoginMode(true); }
    void OnJoinTeamChoice(ui::Button*) { SetTeamLoginMode(false); }
    void OnTeamLoginClose(ui::GfxDialog* dialog);

    std::vector<TournamentRow> tournamentRows_;

    // --- The room's banners ---------------------------------------------------------------
public:
    // Every banner of the room shows the club's version, or the scene's own when the club
    // has no folder.
    void SelectBanners(const std::u16string& clubName);
    BannersManager* GetBanners() const { return banners_.get(); }

private:
    std::unique_ptr<BannersManager> banners_;
};

} // namespace g
