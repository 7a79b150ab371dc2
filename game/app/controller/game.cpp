#include "game/app/controller/game.h"

#include "base/xClock.h"
#include "base/xException.h"
#include "base/xMiniDump.h"
#include "base/xSecrets.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/frame/zoProgram.h"
#include "game/app/club/banners.h"
#include "game/app/controller/game_log.h"
#include "game/app/net/net_session.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"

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

void Game::Sent(const std::u16string& what)
{
    if (onSend)
        onSend(what);
}

} // namespace g
