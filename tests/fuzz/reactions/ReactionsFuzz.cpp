// Random bytes as the server's messages, decoded as the receive path decodes them (or the
// class the first byte picks reading the rest), then handed to every sub-state of the
// real protocol graph, each in turn the current one, into every installed reaction. The
// controller stands over the client's default data, online through a scripted client, with
// a referee that only writes its calls down; the first byte also picks the program state. No
// reaction may throw on what the server sends: one that does aborts the run.
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xMemoryStream.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoInput.h"
#include "engine/frame/zoProgram.h"
#include "game/app/controller/game.h"
#include "game/app/program/global_data.h"
#include "game/app/net/reactions.h"
#include "game/app/program/text_table.h"
#include "game/protocol/catalogue.h"
#include "game/protocol/state_graph.h"
#include "game/table/frame_state_host.h"
#include "platform/gfx/pfGfxRecording.h"
#include "platform/os/pfFiles.h"
#include "script/console/zoEnvironment.h"
#include "tests/fuzz/FuzzReceive.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/RecordingInputHost.h"
#include "tests/support/RecordingReferee.h"
#include "tests/support/ScriptedGameClient.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#ifndef VK_CLIENT_DATA_DIR
#define VK_CLIENT_DATA_DIR ""
#endif

namespace {

// Bigger inputs only repeat what smaller ones reach.
constexpr size_t kMaxInput = 1 << 16;

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

struct World {
    x::H<zo::Program> program;
    x::H<zo::Environment> environment;
    test::RecordingInputHost host;
    std::unique_ptr<g::Game> game;
    test::ScriptedGameClient* front = nullptr;
    test::RecordingReferee referee;
    std::vector<snMsg::State*> states;   // every state of the graph, each once
};

// A scratch copy of the client's data in the harness's folder: the layouts, texts,
// scenes and pictures the controller reads. What the controller writes (its settings, its
// caches) lands in the copy, never in the installation named. Programs are left out.
// Without the data the reactions run without a controller and only log.
void CopyClientData()
{
    const char* root = std::getenv("VK_CLIENT_DATA");
    const std::filesystem::path data = root && *root ? root : VK_CLIENT_DATA_DIR;
    std::error_code failure;
    if (data.empty() || !std::filesystem::is_directory(data, failure))
        return;
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(data, failure)) {
        const std::filesystem::path to = fuzz::DataFolder() + entry.path().filename().string();
        std::error_code ignored;
        if (entry.is_symlink(ignored))
            continue;
        if (entry.is_directory(ignored))
            std::filesystem::copy(entry.path(), to, options, ignored);
        else if (entry.is_regular_file(ignored) &&
                 (entry.status(ignored).permissions() & std::filesystem::perms::owner_exec) == std::filesystem::perms::none)
            std::filesystem::copy_file(entry.path(), to, std::filesystem::copy_options::overwrite_existing, ignored);
    }
}

void CollectStates(snMsg::State* state, std::set<snMsg::State*>& seen, std::vector<snMsg::State*>& out)
{
    if (!state || !seen.insert(state).second)
        return;
    out.push_back(state);
    for (const auto& [id, linked] : state->GetLinked())
        CollectStates(linked, seen, out);
    for (const auto& [id, child] : state->GetChildren())
        CollectStates(child, seen, out);
}

World& Build()
{
    static World* world = [] {
        fuzz::DataFolder();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);   // no sound device is any reaction's business
        setenv("XDG_DATA_HOME", (fuzz::DataFolder() + "home").c_str(), 1);
        x::LogOutput = &x::NoLogOutput;
        auto* w = new World;
        w->program = new zo::Program(u"fuzz");
        w->program->windowed = true;
        w->program->CreateMainWindow(u"fuzz", 0, 640, 480);
        w->environment = new zo::Environment;
        zo::SetEnvironment(w->environment.GetPtr());
        w->environment->Init();
        zo::SetGfx(new zo::Gfx(pf::MakeRecordingDirect3D(pf::MakeDefaultRecordingScript())));
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
        w->host.hasDevice = true;
        w->host.backBuffer = {0, 0, 640, 480};
        CopyClientData();
        // The program's start moves to its own folder; the data lie in the harness's.
        pf::SetCurrentFolder(fuzz::DataFolder());
        fuzz::UseDataPack();
        zo::CreateInput(false, false);
        try {
            g::g_Text = new g::Text(u"language\\english\\strings.xml");
            g::g_GlobalData = new g::GlobalData(*w->program);
            g::g_GlobalData->Load();
            w->game = std::make_unique<g::Game>();
            w->game->SetUpToDate(true);
            w->game->clientFactory = [w] {
                w->front = new test::ScriptedGameClient;
                return x::H<snMsg::Client>(w->front);
            };
            w->game->InitNetwork();
            if (w->front)
                w->front->connected = true;
            std::fprintf(stderr, "controller present\n");
        } catch (const x::Exception& e) {
            std::fprintf(stderr, "no controller (%s): the reactions only log\n",
                         Narrow(e.GetText()).c_str());
            w->game.reset();
        }
        // Without a controller the graph and the reactions are still the session's own.
        if (!snMsg::currentState) {
            snMsg::RegisterGameMessages();
            snMsg::BuildProtocolGraph();
            g::InstallReactions();
        }
        g::GameReferee = &w->referee;
        std::set<snMsg::State*> seen;
        CollectStates(snMsg::currentState, seen, w->states);
        return w;
    }();
    return *world;
}

// The player answers whatever was asked, so the next question can come; with no frame in
// between, as when the answer and the next messages fall in one frame.
void CloseBox(g::Game& game)
{
    if (ui::GfxDialog* box = game.GetMessageBox(); box && box->IsActiveModal())
        box->Close();
    for (ui::GfxDialog* dialog : {game.GetModeratorDialog(), game.GetPlayerWarningsDialog(), game.GetPlayerInfoDialog(),
                                  game.GetTournamentSchedule(), game.GetTournamentLadder(), game.GetTeamLogin()})
        if (dialog && dialog->IsActiveModal())
            dialog->Close();
}

// Every state's every sub-state handles the message as the current one: its filter
// decides whether the reaction runs. Each state also takes it as the receive path hands it
// on, routed by the message's target to itself or a child at its current sub-state.
void DispatchEverywhere(World& w, snMsg::Message& message)
{
    snMsg::State* const home = snMsg::currentState;
    for (snMsg::State* state : w.states) {
        std::vector<std::function<void()>> runs;
        for (const auto& [id, subState] : state->GetSubStates())
            if (subState && subState->GetHandler())
                runs.push_back([&message, handler = subState->GetHandler()] { handler->Process(message); });
        runs.push_back([&message, state] { state->Dispatch(&message); });
        for (const std::function<void()>& run : runs) {
            snMsg::currentState = state;
            try {
                run();
            } catch (const x::Exception& e) {
                std::fprintf(stderr, "a reaction to %u threw: %s\n", message.GetType(),
                             Narrow(e.GetText()).c_str());
                std::abort();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "a reaction to %u threw: %s\n", message.GetType(), e.what());
                std::abort();
            } catch (...) {
                std::fprintf(stderr, "a reaction to %u threw\n", message.GetType());
                std::abort();
            }
            if (w.game)
                CloseBox(*w.game);
            // The graph may have moved; the next sub-state starts from where it was.
            state->ResetToDefaultSubState();
        }
    }
    snMsg::currentState = home;
}

void Dispatch(World& w, zo::NetMsg::Message& message)
{
    if (auto* game = dynamic_cast<snMsg::Message*>(&message))
        DispatchEverywhere(w, *game);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = Build();
    if (size < 1 || size > kMaxInput)
        return 0;
    const auto catalogue = snMsg::Catalogue();
    if (w.game) {
        const int32_t programStates[] = {g::kStateLogin, g::kStateGame};
        w.game->SetState(programStates[(data[0] / catalogue.size()) % 2]);
        CloseBox(*w.game);
    }
    std::vector<uint8_t> bytes(data, data + size);
    fuzz::Receive(bytes, [&w](zo::NetMsg::Message& message) { Dispatch(w, message); });
    // The first byte picks a class (and the program state); the rest is its header and body.
    const size_t pick = bytes[0] % catalogue.size();
    x::mStream body(bytes.data() + 1, static_cast<uint32_t>(bytes.size() - 1), false);
    x::H<snMsg::Message> m(catalogue[pick].make());
    if (fuzz::ReadMessage(*m, body))
        Dispatch(w, *m);
    // The player's own ways through what the server filled in: every column of the
    // schedule either way, the other level of the information page, the team login's action.
    if (w.game) {
        w.game->SortTournaments(bytes[0] % 7, (bytes[0] & 0x80) != 0);
        w.game->FillTournamentSchedule();
        w.game->UpdatePlayerInfoPage();
        if (ui::GfxDialog* login = w.game->GetTeamLogin(); login && login->IsActiveModal())
            w.game->OnTeamLoginAction();
        CloseBox(*w.game);
    }
    // What a message may leave behind stays bounded by the messages themselves.
    if (w.front)
        w.front->sent.clear();
    w.referee.calls.clear();
    return 0;
}
