/*
 * Carries the client's connection from reading the settings to taking it down. InitNetwork makes
 * the client and starts it; UpdateNet then looks for a server, watches the time limits and lets
 * the client work. OnNetMessage passes what arrives to the protocol graph first and then tells the
 * controller of connection events: success leads through OnConnected to the login message, failure
 * to a shutdown request. Such a request only sets a flag, and the next UpdateNet does the work, so
 * the client is not deleted from within its own receive callback.
 */
#include "game/app/net/net_session.h"
#include "game/app/net/reactions.h"

#include "base/xClassBuilder.h"
#include "base/xException.h"
#include "base/xFile.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "base/xStr.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/net/zoSystemMessages.h"
#include "game/app/controller/game.h"
#include "game/app/controller/game_log.h"
#include "game/app/net/sent_labels.h"
#include "game/protocol/catalogue.h"
#include "game/protocol/machine_id.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/process_states.h"
#include "game/protocol/state_graph.h"
#include "platform/dplay/pfDirectPlay.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"

#include <iostream>

namespace g {

void NetParams::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"NetParams", &x::NewObject<NetParams>);
    cls.AddPublicProperty(u"netEnabled", &NetParams::netEnabled, u"");
    cls.AddPublicProperty(u"IP", &NetParams::IP, u"");
    cls.AddPublicProperty(u"connectTimeout", &NetParams::connectTimeout, u"");
}

x::H<NetParams> LoadNetParams(const std::u16string& fileName) { return x::LoadObject<NetParams>(fileName); }

std::vector<x::H<ne::ServerInfo>>& ServerList()
{
    static std::vector<x::H<ne::ServerInfo>> servers;
    return servers;
}

int32_t& NetExitCode()
{
    static int32_t code = 0;
    return code;
}

namespace {

// A connection event that outlives the controller: nobody is left to tell, so the run ends.
void QuitWithoutController()
{
    NetExitCode() = 1;
    if (zo::Program* program = zo::GetProgram())
        program->Quit();
}

} // namespace

int32_t OnNetMessage(zo::NetMsg::Message* message)
{
    const int32_t id = int32_t(message->GetType());
    std::cout << "Recieved message " << id << std::endl;
    // The id was read beforehand, and nothing after the dispatch touches the message again. The
    // state is null once DeleteNetClient has run.
    if (snMsg::currentState)
        snMsg::currentState->Dispatch(message);
    Game* game = GetGame();
    switch (id) {
    case zo::NetMsg::kConnectionLost:
        if (game)
            game->OnConnectionError(Lookup(u"UI.Messages.ConnectionLost"));
        else
            QuitWithoutController();
        break;
    case zo::NetMsg::kClientConnectComplete:
        if (game)
            game->OnConnected();
        break;
    case zo::NetMsg::kClientConnectError:
    case zo::NetMsg::kServerIsFull:
        if (game)
            game->OnConnectionError(Lookup(u"UI.Messages.ConnectionError"));
        else
            QuitWithoutController();
        break;
    default:
        break;
    }
    return id;
}

bool Game::HasClient() const { return bool(client_); }

void Game::InitNetwork()
{
    Sent(u"InitNetwork");
    // An earlier client goes first, so each early return below leaves the controller with no
    // client at all.
    DeleteNetClient();
    LogGameLine(u"initializing net...");
    x::H<NetParams> params;
    if (x::file::Exists(NetParams::kFileName)) {
        try {
            params = LoadNetParams(NetParams::kFileName);
            // A file of another class is no settings at all: the defaults hold.
            if (!params)
                LogGameLine(u"params.xml holds no NetParams, defaults used");
        } catch (const x::Exception& e) {
            x::LogOutput(std::u16string(u"^1") + NetParams::kFileName + u": " + e.GetText() + u", defaults used\n");
            SetStatusText(Lookup(u"UI.Messages.NetParamsLoadFailed"));
        } catch (const std::exception&) {
            x::LogOutput(std::u16string(u"^1") + NetParams::kFileName + u": does not load, defaults used\n");
            SetStatusText(Lookup(u"UI.Messages.NetParamsLoadFailed"));
        }
    }
    if (!params)
        params = new NetParams;
    // An outdated program may not go online: with the network enabled it stops here without a
    // client, with it disabled it still gets the offline lobby.
    if (!upToDate_) {
        ShowMessageBox(Lookup(u"UI.Messages.AppIsNotUpToDate"), kBoxOk, kAskNothing);
        if (params->netEnabled) {
            LogGameLine(u"program version is not up-to-date");
            return;
        }
        RequestState(kStateLobby, nullptr);
        return;
    }
    if (!params->netEnabled) {
        // With no client RequestState switches at once and sends nothing.
        RequestState(kStateLobby, nullptr);
        return;
    }
    LogGameLine(u"creating DirectPlay client...");
    client_ = clientFactory ? clientFactory() : x::H<snMsg::Client>(new snMsg::Client);
    // The graph, the callback, the message classes and the reactions are all set up before
    // Connect, so an event it causes finds them in place.
    snMsg::BuildProtocolGraph();
    client_->receiveCallback = &OnNetMessage;
    snMsg::RegisterGameMessages();
    InstallReactions();
    if (zo::Environment* environment = zo::GetEnvironment())
        if (auto* var = environment->FindVar<x::script::StringVar>(u"net:ipAddress"))
            var->Set(params->IP);
    connectTimeout_ = params->connectTimeout;
    static const std::u16string kNoName;
    ne::ConnectSettings settings;
    settings.name = &kNoName;
    // Success here is not yet a server found: PollConnect does the search, while the current state
    // shows the wait.
    if (client_->Connect(settings)) {
        BeginWait();
        connectTime_ = 0;
        return;
    }
    LogGameLine(u"client failed to initialize...");
    DeleteNetClient();
    ShowMessageBox(Lookup(u"UI.Messages.ConnectionError"), kBoxOk, kAskNothing);
}

void Game::UpdateNet()
{
    if (!client_)
        return;
    try {
        // A shutdown asked for since the last update takes the place of polling, so the client is
        // not updated again before it goes.
        if (shutdownPending_)
            ShutdownNet();
        else
            PollConnect();
    } catch (...) {
        LogGameLine(u"unhandled exception while updating net client");
        ShutdownNet();
        ShowMessageBox(Lookup(u"UI.Messages.ConnectionError"), kBoxOk, kAskNothing);
    }
}

void Game::PollConnect()
{
    std::vector<x::H<ne::ServerInfo>>& servers = ServerList();
    if (!client_->IsConnected() && servers.empty()) {
        client_->RefreshServerList(servers);
        if (!servers.empty()) {
            client_->ConnectToServer(0);
            LogGameLine(u"connected to remote host");
        } else {
            SetStatusText(Lookup(u"UI.Messages.Connecting") + u"...");
        }
        // Only the search is timed: once a server is listed the transport's event decides.
        connectTime_ += zo::FrameTime;
        // The limit itself is still allowed: at 5 seconds and frames of 0.5, ten frames make 5.0
        // and go on, the eleventh makes 5.5 and ends the search.
        if (connectTime_ > connectTimeout_) {
            LogGameLine(u"connect timeout elapsed");
            ShutdownNet();
            // Set after ShutdownNet, which ends by writing the Ready text over any earlier status.
            SetStatusText(Lookup(u"UI.Messages.ConnectTimeout"));
            return;
        }
    }
    // A server that takes the login and never answers it ends as one that is never found,
    // not in a wait without end.
    if (loginWaitTime_ >= 0) {
        // loginWaitTime_ is -1 when no login is pending and counts up from 0 once RequestState has
        // sent one. The graph leaving its login state stops the count; a null graph state does
        // not.
        if (snMsg::currentState && snMsg::currentState->GetId() != snMsg::kProcessLogin) {
            loginWaitTime_ = -1;
        } else {
            loginWaitTime_ += zo::FrameTime;
            if (loginWaitTime_ > connectTimeout_) {
                LogGameLine(u"login answer timeout elapsed");
                ShutdownNet();
                SetStatusText(Lookup(u"UI.Messages.ConnectTimeout"));
                // ShutdownNet has released client_, so going on to Update() below would use a null
                // pointer.
                return;
            }
        }
    }
    client_->Update();
}

// Goes to the login state by SetState, not RequestState, which with a client present would ask the
// server or begin a wait instead of simply switching.
void Game::ShutdownNet()
{
    SetState(kStateLogin);
    if (client_) {
        LogGameLine(u"deinitializing net...");
        // Must come before the client is deleted, since Post drops everything without one.
        SendDisconnect();
        DeleteNetClient();
    }
    EndWait();
    // The text RequestNetShutdown left is shown once and then cleared; an empty one closes the
    // connection without a box.
    if (!pendingMessage_.empty()) {
        ShowMessageBox(pendingMessage_, kBoxOk, kAskNothing);
        pendingMessage_.clear();
    }
    SetStatusText(Lookup(u"UI.Messages.Ready"));
}

// Puts all connection state back to its start, including the shutdown flag and both timers.
// pendingMessage_ is left alone, because ShutdownNet shows it after this call.
void Game::DeleteNetClient()
{
    LogGameLine(u"deleting DirectPlay client...");
    snMsg::currentState = nullptr;
    shutdownPending_ = false;
    client_.Reset();
    connectTime_ = 0;
    loginWaitTime_ = -1;
    ServerList().clear();
    ServerList().shrink_to_fit();
}

void Game::RequestNetShutdown(const std::u16string& text)
{
    Sent(u"RequestNetShutdown '" + text + u"'");
    // The first reason wins: a second error before the next update does not replace the text
    // already waiting to be shown.
    if (!client_ || shutdownPending_)
        return;
    shutdownPending_ = true;
    pendingMessage_ = text;
}

void Game::OnConnectionError(const std::u16string& text)
{
    LogGameLine(u"connection error: " + text);
    RequestNetShutdown(text);
}

void Game::OnConnected()
{
    SetStatusText(Lookup(u"UI.Messages.Connected") + u".");
    StateRequest request;
    request.text = login_;
    request.text2 = password_;
    RequestState(kStateLobby, &request);
}

// With a client, the listed moves are a matter for the server: the message goes out and only a
// wait begins, while current_ stays as it is. A move not listed, such as one to the exit state, is
// made at once by SetState and starts no wait.
void Game::RequestState(int32_t id, const StateRequest* request)
{
    if (!client_) {
        SetState(id);
        return;
    }
    static const StateRequest kNone;
    const StateRequest& r = request ? *request : kNone;
    if (id == kStateLobby && current_ == kStateLogin) {
        SendResetClient();
        x::H<snMsg::LoginMessage> login(new snMsg::LoginMessage);
        login->login = r.text;
        login->password = r.text2;
        login->machineId = x::UIntToString(snMsg::ComputeMachineId());
        login->first = 0;
        login->second = 1020;
        Post(*login, {r.text});
        // Starts the login time limit that PollConnect checks.
        loginWaitTime_ = 0;
        // Sent: our copy of the password goes; the secrets list still masks it in logs.
        std::fill(password_.begin(), password_.end(), u'\0');
        // Overwritten first, since clear() alone sets the length to zero and need not erase the
        // characters.
        password_.clear();
    } else if (id == kStateLobby && current_ == kStateClub) {
        x::H<snMsg::Return2LobbyMessage> message(new snMsg::Return2LobbyMessage);
        Post(*message, {});
    } else if (id == kStateLogin && current_ == kStateLobby) {
        x::H<snMsg::Return2LoginMessage> message(new snMsg::Return2LoginMessage);
        Post(*message, {});
    } else if (id == kStateClub && current_ == kStateLobby) {
        // The club is noted before the request goes out, so it is already set when an answer
        // arrives.
        SetClub(r.text, r.number);
        x::H<snMsg::ClubProceedMessage> message(new snMsg::ClubProceedMessage);
        message->text = r.text;
        Post(*message, {r.text});
    } else if ((id == kStateClub && current_ == kStateGame) || (id == kStateGame && current_ == kStateClub)) {
        // The request already went out as another message.
    } else {
        SetState(id);
        return;
    }
    BeginWait();
}

void Game::Post(snMsg::Message& message, std::initializer_list<std::u16string> values, const char16_t* name,
                int32_t variant)
{
    // Without a client nothing is logged either, so the log does not show messages that were not
    // sent.
    if (!client_)
        return;
    LogGameLine(name ? u"* out: '" + std::u16string(name) + u"' message sent" : snMsg::SentLine(message));
    const std::span<const char16_t* const> labels = SentLabels(message.GetType(), variant);
    size_t i = 0;
    // Values meet their labels in order, and those past the last label are left out of the log: of
    // three values with two labels, the third is not written. The message itself is sent
    // regardless.
    for (const std::u16string& value : values)
        if (i < labels.size())
            LogGameLine(labels[i++] + value);
    ne::SendOptions options;
    options.flags = int32_t(pf::dplay::kSendGuaranteed);
    client_->Send(&message, &options);
}

void Game::SendResetClient()
{
    x::H<snMsg::ResetClientMessage> message(new snMsg::ResetClientMessage);
    Post(*message, {});
}

void Game::SendDisconnect()
{
    x::H<snMsg::DisconnectMessage> message(new snMsg::DisconnectMessage);
    Post(*message, {});
}

} // namespace g
