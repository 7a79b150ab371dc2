// The game server's relay: eight clients on loopback at two tables (two players and two
// watchers each); the striker of each table streams its aim and everybody chats at the
// table. Against it, a bare DirectPlay host that echoes the same payloads to the same
// tables. The counter "relayed" is the messages that reached a client per second; the
// goals are 10,000 a second and at least half the bare host's rate ("ratio").
//   build/bench/bench/bench_gameserver
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "engine/net/zoNetClient.h"
#include "platform/dplay/pfDirectPlayHost.h"
#include "tests/tools/gameserver/RawClient.h"
#include "tools/gameserver/server.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using gstest::RawClient;

constexpr int kClients = 8;
constexpr int kAimsPerRound = 32;   // the strikers' aim updates between two chats

std::vector<uint8_t> Bytes(snMsg::Message& message)
{
    x::mStream stream(64);
    message.Write(stream);
    return std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size);
}

std::u16string Name(int i) { return u"P" + std::u16string(1, char16_t(u'0' + i)); }

// The server with every client at its table: 0 and 1 play table 0 with 2 and 3 watching,
// 4 and 5 table 1 with 6 and 7.
struct Tables {
    Tables()
    {
        gs::ServerOptions options;
        options.port = 0;
        for (int i = 0; i < kClients; ++i)
            options.accounts.push_back({Name(i), u"pw", 4});
        options.tablesPerClub = 2;
        options.log = [](const std::string&) {};
        server = std::make_unique<gs::Server>(options);
        server->Start();
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<RawClient>(server->Port(), true));
            x::H<snMsg::LoginMessage> login(new snMsg::LoginMessage);
            login->login = Name(i);
            login->password = u"pw";
            clients.back()->Send(*login);
            x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
            proceed->text = u"Bar";
            clients.back()->Send(*proceed);
            clients.back()->WaitFor(snMsg::TablesDataMessage::kId);
        }
        for (int t = 0; t < 2; ++t) {
            RawClient& maker = *clients[size_t(4 * t)];
            x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
            join->table = static_cast<uint8_t>(t);
            maker.Send(*join);
            maker.WaitFor(snMsg::SubStateChangeMessage::kId, 5);
            x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
            settings->game.access = 1;
            maker.Send(*settings);
            maker.WaitFor(snMsg::SubStateChangeMessage::kId, 7);
            join->team = 1;
            clients[size_t(4 * t + 1)]->Send(*join);
            maker.WaitFor(snMsg::SubStateChangeMessage::kId, 8);
            for (int w = 2; w < 4; ++w) {
                x::H<snMsg::ObserveGameMessage> watch(new snMsg::ObserveGameMessage);
                watch->value = static_cast<uint8_t>(t);
                clients[size_t(4 * t + w)]->Send(*watch);
                clients[size_t(4 * t + w)]->WaitFor(snMsg::SubStateChangeMessage::kId, 9);
            }
        }
    }
    size_t Received() const
    {
        size_t n = 0;
        for (const auto& c : clients)
            n += c->Payloads();
        return n;
    }

    std::unique_ptr<gs::Server> server;
    std::vector<std::unique_ptr<RawClient>> clients;
};

// A bare host whose every payload goes to the other three clients of the sender's table
// of four, and back to the sender too when it is a chat (as the server's chat goes).
struct EchoTables {
    EchoTables() : host(Desc())
    {
        host.onReceive = [this](uint32_t player, const std::vector<uint8_t>& payload) {
            const uint32_t table = (player - 1) / 4;
            const bool chat = payload.size() != aimSize;
            for (uint32_t p = 4 * table + 1; p <= 4 * table + 4; ++p)
                if (p != player || chat)
                    host.SendTo(p, payload);
        };
        host.Start(0);
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<RawClient>(host.Port(), true));
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (host.Players() < uint32_t(i + 1) && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
        }
    }
    static pf::dplay::ApplicationDesc Desc()
    {
        pf::dplay::ApplicationDesc desc;
        desc.application = ne::kGameApplication;
        desc.maxPlayers = 16;
        return desc;
    }
    size_t Received() const
    {
        size_t n = 0;
        for (const auto& c : clients)
            n += c->Payloads();
        return n;
    }

    pf::dplay::Host host;
    std::vector<std::unique_ptr<RawClient>> clients;
    size_t aimSize = 0;
};

// One round: each striker's aims, then a chat from everybody; waits until all of it came
// (false when it did not within ten seconds).
template <class T>
bool Round(T& tables, const std::vector<uint8_t>& aim, const std::vector<uint8_t>& chat, size_t perRound)
{
    const size_t before = tables.Received();
    for (int a = 0; a < kAimsPerRound; ++a)
        for (int t = 0; t < 2; ++t)
            tables.clients[size_t(4 * t)]->SendPayload(aim);
    for (auto& c : tables.clients)
        c->SendPayload(chat);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tables.Received() < before + perRound)
        if (std::chrono::steady_clock::now() > end)
            return false;
        else
            std::this_thread::yield();
    return true;
}

// Per round: each striker's aims reach three, each chat four.
constexpr size_t kPerRound = 2 * (3 * kAimsPerRound + 4 * 4);

double gEchoRate = 0;

// Rounds of the aims and the chat through the tables for as long as the benchmark runs;
// messages relayed a second, or 0 when a round did not arrive whole.
template <class T>
double RelayRate(benchmark::State& state, T& tables, snMsg::CueDataMessage& aim)
{
    x::H<snMsg::ChatTextMessage> chat(new snMsg::ChatTextMessage);
    chat->text = u"nice shot";
    const std::vector<uint8_t> aimBytes = Bytes(aim), chatBytes = Bytes(*chat);
    if constexpr (requires { tables.aimSize; })
        tables.aimSize = aimBytes.size();
    const auto start = std::chrono::steady_clock::now();
    size_t relayed = 0;
    for (auto _ : state) {
        if (!Round(tables, aimBytes, chatBytes, kPerRound)) {
            state.SkipWithError("a round did not arrive whole");
            return 0;
        }
        relayed += kPerRound;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["relayed"] = benchmark::Counter(double(relayed), benchmark::Counter::kIsRate);
    return double(relayed) / seconds;
}

void BM_BareHostEcho(benchmark::State& state)
{
    EchoTables tables;
    x::H<snMsg::CueDataMessage> aim(new snMsg::CueDataMessage);
    gEchoRate = RelayRate(state, tables, *aim);
}
BENCHMARK(BM_BareHostEcho)->UseRealTime()->MinTime(2.0);

void BM_GameServerRelay(benchmark::State& state)
{
    Tables tables;
    x::H<snMsg::CueDataMessage> aim(new snMsg::CueDataMessage);
    aim->yaw = 0.25f;
    const double rate = RelayRate(state, tables, *aim);
    if (rate > 0 && gEchoRate > 0)
        state.counters["ratio"] = rate / gEchoRate;
}
BENCHMARK(BM_GameServerRelay)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
