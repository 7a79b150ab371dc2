// The player lists' refresh as the reactions run it after a change of the player data,
// in a club of 1,000 players online, on the recording device with the client's own layouts
// and row templates. Four lists are on the screen (the club's players online, the tables
// screen's, the buddies and the kick list): one window that every frame walks holds them.
// The controller holds seven lists of its own (its club screens and player dialogs), out
// of sight here; the report's "lists" counts them all, "rows" only the four.
//
// BM_PlayerMessage: one player's record changed (g::Game::StorePlayer, which refreshes the
// lists) after a frame has shown the four lists. Goal: at most 5 ms, so that a burst of
// player messages never costs a frame at 30 frames a second.
// BM_BurstAndItsFrame: twenty such messages and the frame after them, the frame's own walk
// of the four lists' rows included.
//   build/bench/bench/bench_player_lists
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "bench/BenchScratch.h"
#include "bench/BenchUiStage.h"
#include "game/app/controller/game.h"
#include "game/app/program/global_data.h"
#include "game/app/windows/player_list.h"
#include "game/app/program/text_table.h"
#include "platform/input/pfInput.h"
#include "platform/os/pfFiles.h"
#include "tests/support/ClientData.h"
#include "ui/uiLayout.h"
#include "ui/uiWindow.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPlayers = 1000;   // a full server's club
constexpr int kBuddies = 50;

struct Club {
    Club()
    {
        test::LinkClientData(VK_CLIENT_DATA_DIR, folder.Path());
        // The controller's club state reads its settings from the generated scene folder.
        const std::filesystem::path scene = std::filesystem::path(VK_CLIENT_DATA_DIR) / "scene";
        if (std::filesystem::exists(scene))
            std::filesystem::create_directory_symlink(scene, std::filesystem::path(folder.Path()) / "scene");
        pf::SetCurrentFolder(folder.Path());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        pf::GetInputHub().Reset();
        g::g_Text = new g::Text(u"language\\english\\strings.xml");
        g::g_GlobalData = new g::GlobalData(*stage.device.program);
        g::g_GlobalData->Load();
        game = std::make_unique<g::Game>();
        game->SetCredentials(u"me", u"");
        game->SetClub(u"Red", 0);
        players.resize(kPlayers);
        std::vector<std::u16string> buddies, kicks;
        for (int i = 0; i < kPlayers; ++i) {
            g::PlayerInfo& p = players[size_t(i)];
            p.name = u"player" + x::IntToStr(i * 7919 % kPlayers);
            p.firstText = u"Red";
            p.playerType = 1 + i % 4;
            p.rating = 800 + i * 37 % 1600;
            p.table = i % 3 == 0 ? -1 : i % 40;
            p.fifthInteger = 2 + i % 2;
            if (i < kBuddies) {
                buddies.push_back(p.name);
                kicks.push_back(p.name);
            }
        }
        game->SetPlayers(players);
        game->SetBuddyList(buddies);
        game->SetKickList(kicks);
        for (int32_t mode : {3, 1, 8}) {
            x::H<ui::Window> loaded = ui::LoadLayout(g::PlayerList::kLayout);
            x::H<g::PlayerList> list(x::DynamicCast<g::PlayerList>(loaded.GetPtr()));
            if (!list)
                continue;
            list->SetMode(mode);
            lists.push_back(list);
        }
        x::H<g::BuddyList> buddyList(new g::BuddyList);
        buddyList->SetMode(5);
        lists.push_back(buddyList);
        for (const x::H<g::PlayerList>& list : lists)
            screen->AddChild(list.GetPtr());
        g::PlayerList::RefreshLists(false, 0);
        Frame();
    }
    // What a frame does to the lists on the screen.
    void Frame()
    {
        ui::EventList events;
        screen->Update(events);
    }
    // A player message: one record changed, the lists refreshed.
    void PlayerMessage()
    {
        g::PlayerInfo changed = players[size_t(next % kPlayers)];
        changed.rating += 1 + int32_t(next++ % 2);
        game->StorePlayer(changed);
    }
    ~Club()
    {
        screen = nullptr;
        lists.clear();
        game.reset();
        g::g_GlobalData.Reset();
        g::g_Text.Reset();
        x::g_PackManager.Reset();
    }

    benchstage::UiStage stage;
    bench::ScratchFolder folder{"player-lists"};
    std::unique_ptr<g::Game> game;
    std::vector<g::PlayerInfo> players;
    size_t next = 0;
    x::H<ui::Window> screen{new ui::Window};
    std::vector<x::H<g::PlayerList>> lists;
};

Club& TheClub(benchmark::State& state)
{
    static Club club;
    if (club.lists.size() != 4)
        state.SkipWithError("the player list layout did not load");
    return club;
}

void Report(benchmark::State& state, const Club& club)
{
    int64_t rows = 0;
    for (const x::H<g::PlayerList>& list : club.lists)
        rows += list->GetItemCount();
    state.counters["rows"] = double(rows);
    state.counters["lists"] = double(g::PlayerList::GetListCount());
}

void BM_PlayerMessage(benchmark::State& state)
{
    Club& club = TheClub(state);
    if (club.lists.size() != 4)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        club.Frame();
        state.ResumeTiming();
        club.PlayerMessage();
    }
    Report(state, club);
}
BENCHMARK(BM_PlayerMessage)->Unit(benchmark::kMillisecond);

void BM_BurstAndItsFrame(benchmark::State& state)
{
    Club& club = TheClub(state);
    if (club.lists.size() != 4)
        return;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i)
            club.PlayerMessage();
        club.Frame();
    }
    Report(state, club);
}
BENCHMARK(BM_BurstAndItsFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
