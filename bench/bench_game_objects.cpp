// One frame of the game-object layer on no device: 10,000 game objects culling their
// nodes by their boxes against the camera's frustum, and 1,000 state machines stepped,
// each with a timed transition and one read through a control.
// Counter: "frames_per_s". Goal: 1,000 frames a second on one core.
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoNode.h"
#include "game/objects/boolean_gates.h"
#include "game/objects/game_object.h"
#include "game/objects/state_machine.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

// With 1,000 machines beside the 10,000 culled objects, the goal of 1,000 frames a second leaves 1
// ms for one pass over both.
constexpr int kCulledObjects = 10000;
constexpr int kMachines = 1000;
constexpr float kObjectField = 1000;

// Everything is built once in the constructor, so the timed loop pays only for the culling and the
// state steps.
struct ObjectsFrame {
    std::vector<x::H<zo::Node>> nodes;
    std::vector<x::H<g::SingleStateMachine>> machines;
    x::H<zo::Camera> camera{new zo::Camera};

    ObjectsFrame()
    {
        // The fixed seed gives the same layout on every run, so that timings can be compared.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-kObjectField / 2, kObjectField / 2), size(0.5f, 3);
        for (int i = 0; i < kCulledObjects; ++i) {
            x::H<zo::Node> node(new zo::Node);
            x::Matrix4x4 world;
            // Row 3 holds the translation: x and z within 500 of the centre, y from 0.5 to 3. The
            // comma operators keep the three draws from the generator in this order.
            world.m[3][0] = at(rng), world.m[3][1] = size(rng), world.m[3][2] = at(rng);
            node->SetWorldMatrix(world);
            x::H<g::GameObject> object(new g::GameObject);
            object->SetBoundingBox(new g::BoundingBox);
            const float h = size(rng);
            object->BBox->Radius = {h, h, h};
            node->SetNodeControl(object.GetPtr());
            nodes.push_back(node);
        }
        for (int i = 0; i < kMachines; ++i) {
            x::H<g::SingleStateMachine> m(new g::SingleStateMachine);
            // A and B name each other as destination, so a machine can go back and forth for as
            // long as the benchmark runs.
            for (const char16_t* name : {u"A", u"B"}) {
                x::H<g::LogicState> state(new g::LogicState);
                state->StateName = name;
                x::H<g::LogicTransition> timed(new g::LogicTransition);
                timed->Destination = name[0] == u'A' ? u"B" : u"A";
                timed->Time = 0.5f;
                // The start times run from 0.25 for the first machine to 1.249 for the last, so no
                // two machines begin alike.
                timed->StartTime = 0.25f + 0.001f * float(i);
                x::H<g::LogicTransition> gated(new g::LogicTransition);
                // Both transitions lead to the same state, so whichever is taken, the machine
                // keeps its A and B cycle.
                gated->Destination = timed->Destination;
                gated->Control = new g::BooleanAND;
                state->Transitions = {gated, timed};
                m->States.push_back(state);
            }
            m->InitialState = u"A";
            m->OnLoaded();
            m->Init();
            machines.push_back(m);
        }
        x::Matrix4x4 view, projection;
        // The view is from the middle of the field along x, and its far plane at 400 lies short of
        // the field's edge at 500.
        view.SetLookAt({0, 2, 0}, {1, 2, 0}, {0, 1, 0});
        projection.SetPerspectiveFov(0.9f, 0.75f, 1, 400);
        camera->SetViewProjection(view, projection);
    }
};

void BM_GameObjectsFrame(benchmark::State& state)
{
    ObjectsFrame frame;
    zo::Camera::current = frame.camera;
    // A constant step in place of a measured one keeps the simulated time independent of the
    // machine's speed.
    zo::FrameTime = 0.016f;
    int64_t visible = 0;
    for (auto _ : state) {
        for (const x::H<zo::Node>& node : frame.nodes) {
            node->GetNodeControl()->PreRender();
            visible += node->visible;
        }
        for (const x::H<g::SingleStateMachine>& m : frame.machines)
            m->Update();
    }
    // Using the sum keeps the compiler from dropping the visibility reads.
    benchmark::DoNotOptimize(visible);
    zo::Camera::current = nullptr;
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameObjectsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
