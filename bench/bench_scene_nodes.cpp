// The scene's two passes over a tree of 10,000 nodes, 1,000 of them with box colliders and
// 100 group nodes whose controllers move every frame, on the recording device with the
// camera of the frame; and the frustum's box test beside a plain six-plane test.
// Counters: "frames_per_s", "boxes_per_s". Goals: at least 500 frames a second on one
// core for update and render together; the box test at most 3 times the cost of six planes,
// whose ratio is printed after the runs.
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

x::Matrix4x4 Translate(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

struct Tree {
    x::H<zo::Node> root{new zo::Node};
    std::vector<x::H<zo::MatrixC>> controls;

    Tree()
    {
        for (int g = 0; g < 100; ++g) {
            x::H<zo::Node> group(new zo::Node);
            x::H<zo::MatrixC> control(new zo::MatrixC);
            control->SetMatrix(Translate(float(g % 10) * 20 - 100, 0, float(g / 10) * 20));
            group->SetControl(control.GetPtr());
            controls.push_back(control);
            root->AddChild(group.GetPtr());
            for (int i = 0; i < 99; ++i) {
                x::H<zo::Node> leaf(new zo::Node);
                if (i % 10 == 0) {
                    x::H<ce::Box> box(new ce::Box);
                    box->SetHalfSize({0.5f, 0.5f, 0.5f});
                    leaf->SetCollider(box.GetPtr());
                }
                group->AddChild(leaf.GetPtr());
            }
        }
    }
};

void BM_UpdateAndRender(benchmark::State& state)
{
    zo::Camera::current = new zo::Camera;
    zo::Camera::current->SetView(x::Matrix4x4::Identity);
    Tree tree;
    int frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < tree.controls.size(); ++i) {
            x::Matrix4x4 m = tree.controls[i]->GetMatrix();
            m.m[3][1] = std::sin(float(frame) * 0.01f + float(i));
            tree.controls[i]->SetMatrix(m);
        }
        tree.root->Update();
        tree.root->RenderPass();
        ++frame;
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    zo::Camera::current = nullptr;
}

std::vector<x::Box_<float>> Boxes()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-200, 200);
    std::vector<x::Box_<float>> boxes;
    for (int i = 0; i < 4096; ++i) {
        const V3 c{at(random), at(random), at(random) + 150};
        boxes.push_back({c - V3{1, 1, 1}, c + V3{1, 1, 1}});
    }
    return boxes;
}

void BM_FrustumTestBox(benchmark::State& state)
{
    x::H<zo::Camera> camera(new zo::Camera);
    const zo::Frustum& frustum = *camera->GetFrustum();
    const auto boxes = Boxes();
    size_t i = 0, seen = 0;
    for (auto _ : state) {
        seen += frustum.TestBox(boxes[i++ & 4095]);
        benchmark::DoNotOptimize(seen);
    }
    state.counters["boxes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The usual test against six world planes: a box is out when its nearest corner lies
// outside one of them.
struct SixPlanes {
    std::vector<zo::FrustumPlane> planes;

    explicit SixPlanes(const zo::Frustum& frustum) : planes(frustum.GetSidePlanes())
    {
        planes.push_back(frustum.GetFarPlane());
        planes.push_back({0, 0, -1, 0.1f});
    }

    bool TestBox(const x::Box_<float>& b) const
    {
        for (const zo::FrustumPlane& p : planes) {
            const V3 near{p.a > 0 ? b.min.x : b.max.x, p.b > 0 ? b.min.y : b.max.y, p.c > 0 ? b.min.z : b.max.z};
            if (p.Distance(near) > 0)
                return false;
        }
        return true;
    }
};

void BM_SixPlaneTestBox(benchmark::State& state)
{
    x::H<zo::Camera> camera(new zo::Camera);
    const SixPlanes planes(*camera->GetFrustum());
    const auto boxes = Boxes();
    size_t i = 0, seen = 0;
    for (auto _ : state) {
        seen += planes.TestBox(boxes[i++ & 4095]);
        benchmark::DoNotOptimize(seen);
    }
    state.counters["boxes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The best of many alternating rounds of each side over the same boxes, in seconds.
void PrintRatio()
{
    x::H<zo::Camera> camera(new zo::Camera);
    const zo::Frustum& frustum = *camera->GetFrustum();
    const SixPlanes planes(frustum);
    const auto boxes = Boxes();
    auto best = [&](auto&& test) {
        double fastest = 1e30;
        for (int round = 0; round < 50; ++round) {
            const auto start = std::chrono::steady_clock::now();
            size_t seen = 0;
            for (int pass = 0; pass < 10; ++pass)
                for (const x::Box_<float>& box : boxes) {
                    seen += test(box);
                    benchmark::DoNotOptimize(seen);
                }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            fastest = std::min(fastest, took.count());
        }
        return fastest;
    };
    double mine = 1e30, peer = 1e30;
    for (int pair = 0; pair < 5; ++pair) {
        peer = std::min(peer, best([&](const x::Box_<float>& box) { return planes.TestBox(box); }));
        mine = std::min(mine, best([&](const x::Box_<float>& box) { return frustum.TestBox(box); }));
    }
    size_t seen = 0;
    for (const x::Box_<float>& box : boxes)
        seen += frustum.TestBox(box);
    const double each = 1e9 / double(10 * boxes.size());
    std::printf("frustum box test over %zu boxes (%zu seen): %.2f ns, six planes %.2f ns, ratio %.2f (goal at most 3)\n",
                boxes.size(), seen, mine * each, peer * each, mine / peer);
}

} // namespace

BENCHMARK(BM_UpdateAndRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrustumTestBox);
BENCHMARK(BM_SixPlaneTestBox);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintRatio();
    benchmark::Shutdown();
    return 0;
}
