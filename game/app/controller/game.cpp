#include "game/app/controller/game.h"

#include "base/xClock.h"
#include "base/xException.h"
#include "base/xMiniDump.h"
#include "base/xSecrets.h"
#include "base/xStr.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/frame/zoProgram.h"
#include "game/app/club/banners.h"
#include "game/app/controller/game_log.h"
#include "game/app/net/net_session.h"
#include "game/app/screens/state_club.h"
#include "game/app/screens/state_exit.h"
#include "game/app/screens/state_lobby.h"
#include "game/app/screens/state_login.h"
#include "game/app/screens/state_null.h"
#include "game/app/screens/state_game.h"
#include "game/app/screens/state_start.h"
#include "game/protocol/enums.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/frame_state_host.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"

#include <cmath>

namespace g {

namespace {

Game* theGame = nullptr;

} // namespace

Game* GetGame() { return theGame; }

Game::Game()
{
    clockCounter_ = x::GetTicks();
    // Before the states: the room's banner textures are caught as the game state loads it.
    banners_ = std::make_unique<BannersManager>();
    OpenLog();
    BindGameLog(&logBuffer_);
    LogGameLine(u"*** log started ***");
    LogGameLine(u"");
    // From here on a crash is the game's to report.
    x::EnableMiniDumps(false);
    x::EnableStackReports(false);
    try {
        InitBasicStates();
        SetState(kStateStart);
        BuildDialogs();
    } catch (...) {
        DeleteStates();
        GameLog().rdbuf(nullptr);
        throw;
    }
    theGame = this;
    InstallCallbacks();
    if (zo::Environment* environment = zo::GetEnvironment())
        if (auto* var = environment->FindVar<x::script::BoolVar>(u"misc:selectObjectMode"))
            var->Set(false);
    // The floating-point control word stays as it is: the simulation computes with
    // integers and x86-64 floats round to nearest already.
    try {
        zo::LoadSoundBuffer(tapSound_, kTapSound, false, false);
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1" + std::u16string(kTapSound) + u": " + e.GetText() + u"\n", false);
    }
}

Game::~Game()
{
    // Offline there is nothing to end, and no login screen to return to is needed.
    if (HasClient())
        ShutdownNet();
    if (theGame == this)
        theGame = nullptr;
    DeleteStates();
    LogGameLine(u"");
    LogGameLine(u"*** log end ***");
    // A line written after this is dropped, never sent into a closed buffer.
    GameLog().rdbuf(nullptr);
    banners_.reset();
    tapSound_.Reset();
    logBuffer_.close();
    help_.Reset();
    trnTeamLogin_.Reset();
    moderator_.Reset();
    invite_.Reset();
    kick_.Reset();
    registeredPlayers_.Reset();
    trnRowTemplate_.Reset();
    trnSchedule_.Reset();
    trnLadder_.Reset();
    playerWarnings_.Reset();
    playerInfo_.Reset();
    privateMessage_.Reset();
    buddyList_.Reset();
    playersOnline_.Reset();
    messageBox_.Reset();
    logPackWriter_.Reset();
}

void Game::OpenLog()
{
    // Binary: the line ends are written as they stand on disk, "\r\n".
    if (!logBuffer_.open(std::string(kLogFile, kLogFile + std::char_traits<char16_t>::length(kLogFile)),
                         std::ios::out | std::ios::trunc | std::ios::binary))
        throw x::Exception(u"failed to open log");
}

void Game::InitBasicStates()
{
    LogGameLine(u"initializing basic program states");
    for (auto& state : states_)
        state.reset();
    try {
        LogGameLine(u"    NullState");
        states_[kStateNull] = std::make_unique<NullState>(this);
        LogGameLine(u"    StartState");
        states_[kStateStart] = std::make_unique<StartState>(this);
        states_[current_]->Activate();
    } catch (...) {
        DeleteStates();
        throw;
    }
}

void Game::LoadStates()
{
    LogGameLine(u"loading game states...");
    LogGameLine(u"    ExitState");
    states_[kStateExit] = std::make_unique<ExitState>(this);
    LogGameLine(u"    LoginState");
    states_[kStateLogin] = std::make_unique<LoginState>(this);
    LogGameLine(u"    LobbyState");
    states_[kStateLobby] = std::make_unique<LobbyState>(this);
    LogGameLine(u"    ClubState");
    states_[kStateClub] = std::make_unique<ClubState>(this);
    LogGameLine(u"    GameState");
    states_[kStateGame] = std::make_unique<GameState>(this);
    banners_->Load(BannersManager::kFolder);
}

void Game::DeleteStates()
{
    LogGameLine(u"deleting program states...");
    // Cleared as they go: nothing may reach a state that is gone.
    for (auto& state : states_)
        state.reset();
}

StateObject* Game::GetState(int32_t id) const
{
    return id >= 0 && id < kStateCount ? states_[size_t(id)].get() : nullptr;
}

void Game::SetState(int32_t id)
{
    if (id == current_ && GetState(id)) {
        states_[size_t(id)]->EndWait();
        return;
    }
    if (!GetState(id)) {
        ShowMessageBox(u"Uninitialized state: " + x::IntToStr(id) + u".", kBoxOk, kAskNothing);
        return;
    }
    previous_ = current_;
    current_ = id;
    if (StateObject* old = GetState(previous_))
        old->Leave();
    states_[size_t(id)]->Activate();
    LogGameLine(u"program state changed to " + x::IntToStr(id));
}

void Game::Update()
{
    UpdateNet();
    // The keys are read before the state's frame, where a focused edit box of the screen
    // would take them; the pack is written after it.
    const bool pack = logPackKeys_.Check();
    if (StateObject* state = GetCurrentState())
        state->Frame();
    if (pack)
        WriteLogPack();
}

void Game::BeginWait()
{
    if (StateObject* state = GetCurrentState())
        state->BeginWait();
}

void Game::EndWait()
{
    if (StateObject* state = GetCurrentState())
        state->EndWait();
}

void Game::SetStatusText(const std::u16string& text)
{
    if (StateObject* state = GetCurrentState())
        state->SetStatusText(text);
}

// The club's screen brings its game settings with it; no other state has them.
void Game::ShowClubGameSettings()
{
    if (auto* club = dynamic_cast<ClubState*>(GetCurrentState()))
        club->ShowGameSettings();
}

void Game::SetCredentials(const std::u16string& login, const std::u16string& password)
{
    login_ = login;
    password_ = password;
    // Every log, dump and report masks it from here on, even after our copy is gone.
    hasPassword_ = !password.empty();
    if (hasPassword_)
        x::AddSecret(password);
}

void Game::Dump(x::file::Log& log)
{
    log.BeginBlock(u"Game");
    currentGame_.Dump(log);
    log.BeginBlock(u"Current state");
    if (StateObject* state = GetCurrentState())
        state->Dump(log);
    log.EndBlock(u"//Current state");
    log.EndBlock(u"//Game");
}

void Game::StartOfflineGame(bool offline)
{
    LogGameLine(std::u16string(u"starting game (") + (offline ? u"1" : u"0") + u")");
    if (!GetReferee())
        return;
    if (!offline) {
        SnookerGameReferee* referee = GetReferee();
        referee->StartFrame(false);
        referee->SetGameEnd(false);
        referee->Local = false;
        offlinePractice_ = false;
        return;
    }
    SetState(kStateGame);
    // The switch may have rebuilt nothing, but the referee is read anew all the same.
    SnookerGameReferee* referee = GetReferee();
    if (!referee)
        return;
    referee->SetDifficulty(EGameDifficulty_Amateur);
    referee->SetupGame(2, true);
    referee->AddPlayer(0, u"player1", EPlayerType_Visitor, false, u"", u"");
    referee->AddPlayer(1, u"player2", EPlayerType_Visitor, false, u"", u"");
    referee->StartFrame(false);
    offlinePractice_ = true;
}

void Game::SetClubTime(uint16_t hours, uint16_t minutes, uint16_t seconds)
{
    clockHours_ = hours;
    clockMinutes_ = minutes;
    clockSeconds_ = seconds;
    clockAccumulated_ = 0;
    clockCounter_ = x::GetTicks();
}

snMsg::SystemTime Game::GetClubTime()
{
    const int64_t now = x::GetTicks();
    const int64_t frequency = x::GetTickFrequency();
    if (frequency > 0)
        clockAccumulated_ += double(now - clockCounter_) / double(frequency);
    clockCounter_ = now;
    const double total = clockAccumulated_ + clockHours_ * 3600.0 + clockMinutes_ * 60.0 + clockSeconds_;
    const double hours = std::floor(total / 3600);
    const double minutes = std::floor((total - 3600 * hours) / 60);
    const double seconds = std::floor(total - 3600 * hours - 60 * minutes);
    snMsg::SystemTime time;
    time.hour = uint16_t(hours);
    time.minute = uint16_t(minutes);
    time.second = uint16_t(seconds);
    return time;
}

void Game::SelectBanners(const std::u16string& clubName) { banners_->Select(clubName); }

void Game::Sent(const std::u16string& what)
{
    if (onSend)
        onSend(what);
}

} // namespace g
