// The room around the table on one core, as the game state drives it each frame: a full
// room of 40 seats (30 live actors in the three front rows, 10 crowd copies behind) at
// population 1, updated once a frame of 1/60 s, so that the actors idle, move and
// applaud (a break passing 50 every 600 frames) through their blenders.
// Counter: "frames_per_s". Goal: 2,000 frames a second on one core.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xRand.h"
#include "bench/BenchScratch.h"
#include "engine/frame/zoFrameTime.h"
#include "game/table/snooker_room.h"
#include "platform/os/pfFiles.h"
#include "tests/game/table/RoomWriters.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kSeatsPerRow = 10;
constexpr int kRows = 4;   // rows 0 to 2 live, row 3 crowd copies
constexpr float kFrameTime = 1.0f / 60;
constexpr int kFramesBetweenApplause = 600;

// The room's files written into a scratch folder that the packs read.
struct RoomData {
    RoomData() : scratch("room")
    {
        pf::SetCurrentFolder(scratch.Path());
        for (const char* sub : {"scene", "scene/room", "actors", "actors/man", "actors/woman"})
            pf::CreateFolder(scratch.Path() + "/" + sub);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        for (const char16_t* who : {u"actors\\man", u"actors\\woman"}) {
            roomtest::SaveSkin(std::u16string(who) + u"\\skin.sff", {});
            roomtest::SaveAnimationList(std::u16string(who) + u"\\animations.xml", roomtest::AllChannels());
        }
        for (const char16_t* file : g::SnookerRoom::kCrowdFiles)
            roomtest::SaveNodeFile(file, roomtest::Figure(u"Crowd", {}).GetPtr());
        std::vector<roomtest::SeatSpec> seats;
        for (int row = 0; row < kRows; ++row)
            for (int i = 0; i < kSeatsPerRow; ++i)
                seats.push_back({{float(i), float(row) * 0.5f, float(row)}, row});
        roomtest::SaveRoomScene(u"scene\\room\\scene.sff", seats);
    }
    ~RoomData() { x::g_PackManager.Reset(); }

    bench::ScratchFolder scratch;
};

void BM_RoomFrame(benchmark::State& state)
{
    RoomData data;
    x::Rand::Shared().Seed(1);
    x::H<g::SnookerRoom> room(new g::SnookerRoom);
    room->Load(u"scene\\room\\scene.sff");
    room->SetPopulation(1.0f);
    int live = 0;
    for (const x::H<g::SnkSpectator>& s : room->GetSpectators())
        live += s->GetActor() ? 1 : 0;
    zo::FrameTime = kFrameTime;
    int frame = 0;
    for (auto _ : state) {
        room->Update();
        if (++frame % kFramesBetweenApplause == 0)
            room->OnBreakChanged(1.0f, 45, 52);
    }
    zo::FrameTime = 0;
    state.counters["seats"] = double(room->GetSpectators().size());
    state.counters["live_actors"] = live;
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoomFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
