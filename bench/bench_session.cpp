// The client's receive path at a busy table: payloads as the transport hands them over
// (unscrambled and decoded by the game's DirectPlay handler, as its network thread does),
// then snMsg::Client::Update, the protocol graph and the reactions (g::InstallReactions)
// on the controller, which sits at a table of two as a watcher. Three bursts: the
// opponent's aim (CueData), table chat, and the club's whole player list of 100
// (PlayersBasicInfo). The game log "snooker.log" and the referee's log are written to a
// scratch folder and the receive trace on stdout goes to /dev/null, as a client started
// without a terminal has them.
//
// Counter "messages_per_s": messages through the whole path a second. Goal: at least
// 20,000, so that a busy club never costs a frame.
//   build/bench/bench/bench_session
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "bench/BenchRecordingDevice.h"
#include "bench/BenchScratch.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/net/zoCustomDPClient.h"
#include "engine/net/zoSystemMessages.h"
#include "game/app/controller/game.h"
#include "game/app/program/global_data.h"
#include "game/app/net/net_session.h"
#include "game/app/net/reactions.h"
#include "game/app/program/text_table.h"
#include "game/protocol/catalogue.h"
#include "game/protocol/client.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/state_graph.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/frame_state_host.h"
#include "game/table/snooker_table.h"
#include "platform/input/pfInput.h"
#include "platform/os/pfFiles.h"
#include "tests/support/BareTable.h"
#include "tests/support/ClientData.h"
#include "tests/support/RecordingInputHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBurst = 64;          // messages handed over between two client frames
constexpr int kListPlayers = 100;   // the player list of a full club

std::vector<uint8_t> Payload(snMsg::Message& message)
{
    x::mStream stream(64);
    message.Write(stream);   // scrambled as the server sends it
    return std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size);
}

// The game's client over a transport that no socket feeds: the benchmark hands the
// payloads to the DirectPlay handler itself.
class BenchClient : public snMsg::Client {
public:
    void Use(zo::Client* transport) { transport_ = transport; }
};

// The controller over the client's data at the table, the graph in the watcher's
// sub-state with the table's chat and player list open.
struct Session {
    Session()
    {
        host.hasDevice = true;
        host.backBuffer = {0, 0, 640, 480};
        test::LinkClientData(VK_CLIENT_DATA_DIR, folder.Path());
        // The club the server moves us through reads its settings from the generated scene
        // folder.
        const std::filesystem::path scene = std::filesystem::path(VK_CLIENT_DATA_DIR) / "scene";
        if (std::filesystem::exists(scene))
            std::filesystem::create_directory_symlink(scene, std::filesystem::path(folder.Path()) / "scene");
        pf::SetCurrentFolder(folder.Path());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        pf::GetInputHub().Reset();
        zo::CreateInput(false, false);
        zo::UpdateInput();
        g::g_Text = new g::Text(u"language\\english\\strings.xml");
        g::g_GlobalData = new g::GlobalData(*device.program);
        g::g_GlobalData->Load();
        game = std::make_unique<g::Game>();
        game->SetCredentials(u"me", u"");

        referee = std::make_unique<g::SnookerGameReferee>();
        table = test::MakeBareTable();
        referee->SetTable(table.GetPtr());
        g::GameReferee = referee.get();

        zo::RegisterEngineMessages();
        snMsg::RegisterGameMessages();
        g::InstallReactions();
        snMsg::BuildProtocolGraph();
        for (int32_t state : {1, 2, 3})
            snMsg::EnterLinkedState(state);
        transport = new zo::CustomDPClient;
        client = new BenchClient;
        client->Use(transport.GetPtr());
        client->receiveCallback = &g::OnNetMessage;

        // The server seats two players and moves us to the watchers' sub-state.
        x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
        settings->game.gameType = 1;
        settings->game.playersCount = 1;
        settings->game.difficulty = 1;
        std::vector<std::vector<uint8_t>> start = {Payload(*settings)};
        for (int32_t team = 0; team < 2; ++team) {
            x::H<snMsg::GameAddPlayerMessage> seat(new snMsg::GameAddPlayerMessage);
            seat->player = team == 0 ? u"ann" : u"bob";
            seat->team = team;
            start.push_back(Payload(*seat));
        }
        Deliver(start);
        snMsg::ChangeSubStateOf(-1, 9);
        snMsg::ChangeSubStateOf(5, 0);
    }
    ~Session()
    {
        client.Reset();
        transport.Reset();
        snMsg::ClearReactions();
        game.reset();
        g::GameReferee = nullptr;
        referee.reset();
        table.Reset();
        g::g_GlobalData.Reset();
        g::g_Text.Reset();
        zo::DestroyInput();
        x::g_PackManager.Reset();
    }
    // One client frame's worth: every payload through the handler, then one update.
    void Deliver(const std::vector<std::vector<uint8_t>>& payloads)
    {
        // The receive trace, not the benchmark's report, goes to /dev/null.
        struct Trace {
            explicit Trace(std::ostream& to) : report(std::cout.rdbuf(to.rdbuf())) {}
            ~Trace() { std::cout.rdbuf(report); }
            std::streambuf* report;
        } trace(devNull);
        for (const std::vector<uint8_t>& payload : payloads) {
            pf::dplay::ReceiveMessage event{payload.data(), uint32_t(payload.size())};
            snMsg::DirectPlayMessageHandler(transport.GetPtr(), pf::dplay::kMsgReceive, &event);
        }
        client->Update();
    }
    bool Seated() const { return referee->players[0].Name == u"ann" && referee->players[1].Name == u"bob"; }

    std::ofstream devNull{"/dev/null"};
    benchstage::RecordingDevice device;
    bench::ScratchFolder folder{"session"};
    test::RecordingInputHost host;
    std::unique_ptr<g::Game> game;
    std::unique_ptr<g::SnookerGameReferee> referee;
    x::H<g::SnookerTable> table;
    x::H<zo::CustomDPClient> transport;
    x::H<BenchClient> client;
};

Session& TheSession()
{
    static Session session;
    return session;
}

void Run(benchmark::State& state, const std::vector<std::vector<uint8_t>>& burst)
{
    Session& session = TheSession();
    if (!session.Seated()) {
        state.SkipWithError("the table's seats did not reach the referee");
        return;
    }
    for (auto _ : state)
        session.Deliver(burst);
    state.counters["messages_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(burst.size()), benchmark::Counter::kIsRate);
}

void BM_CueDataBurst(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> burst;
    for (int i = 0; i < kBurst; ++i) {
        x::H<snMsg::CueDataMessage> cue(new snMsg::CueDataMessage);
        cue->ball = 0;
        cue->yaw = 0.01f * float(i);
        cue->pitch = 0.1f;
        burst.push_back(Payload(*cue));
    }
    Run(state, burst);
}
BENCHMARK(BM_CueDataBurst);

void BM_ChatBurst(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> burst;
    for (int i = 0; i < kBurst; ++i) {
        x::H<snMsg::ChatTextMessage> chat(new snMsg::ChatTextMessage);
        chat->targetState = 4;
        chat->text = u"^3ann^0: nice pot, that red was thin " + std::u16string(1, char16_t(u'a' + i % 26));
        burst.push_back(Payload(*chat));
    }
    Run(state, burst);
}
BENCHMARK(BM_ChatBurst);

void BM_PlayersBasicInfo(benchmark::State& state)
{
    x::H<snMsg::PlayersBasicInfoMessage> list(new snMsg::PlayersBasicInfoMessage);
    list->targetState = 5;
    for (int i = 0; i < kListPlayers; ++i) {
        snMsg::PlayerRecord player;
        player.name = u"player" + std::u16string(1, char16_t(u'0' + i / 10)) + char16_t(u'0' + i % 10);
        player.table = int8_t(i % 12 - 1);
        player.keptText = u"Blue Bar";
        player.rating = 1000 + 7 * i;
        player.lastText = u"ready for a frame";
        list->players.push_back(player);
    }
    Run(state, {Payload(*list)});
}
BENCHMARK(BM_PlayersBasicInfo);

} // namespace

BENCHMARK_MAIN();
