// Visibility structures over static scenes, on no device: the KD-tree node's frustum walk
// over 20,000 objects with about 5% in view beside testing every object's box, and the
// visible-set lookup of a PVS node around a moving camera.
// Counters: "frames_per_s", "lookups_per_s". Goals: the walk at least 5 times faster than
// testing every box (the ratio is printed after the runs); a million lookups a second.
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoKDTreeNode.h"
#include "engine/scene/zoPVSNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

constexpr int kObjects = 20000;
constexpr float kField = 1000;

// A static object that only counts its drawing.
class Counted : public zo::Node {
public:
    explicit Counted(x::Box_<float> box, int64_t* drawn) : box_(box), drawn_(drawn) {}
    x::Box_<float> GetWorldBox() override { return box_; }
    void RenderPass() override { ++*drawn_; }

private:
    x::Box_<float> box_;
    int64_t* drawn_;
};

struct Field {
    x::H<zo::KDTreeNode> tree{new zo::KDTreeNode};
    std::vector<x::H<zo::Node>> objects;
    x::H<zo::Camera> camera{new zo::Camera};
    int64_t drawn = 0;

    Field()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-kField / 2, kField / 2), size(0.5f, 3);
        for (int i = 0; i < kObjects; ++i) {
            const V3 c{at(rng), size(rng), at(rng)};
            const float h = size(rng);
            x::H<zo::Node> node(new Counted({c - V3{h, h, h}, c + V3{h, h, h}}, &drawn));
            objects.push_back(node);
            tree->AddChild(node.GetPtr());
        }
        tree->KDTree::Build();
        // From the middle along +x: about a twentieth of the field lies in view.
        x::Matrix4x4 view, projection;
        view.SetLookAt({0, 2, 0}, {1, 2, 0}, {0, 1, 0});
        projection.SetPerspectiveFov(0.45f, 0.75f, 1, 400);
        camera->SetViewProjection(view, projection);
    }
    void EveryObject()
    {
        const zo::Frustum& frustum = *camera->GetFrustum();
        for (const x::H<zo::Node>& node : objects)
            if (frustum.TestBox(node->GetWorldBox()))
                node->RenderPass();
    }
};

Field& TheField()
{
    static Field field;
    return field;
}

void BM_KDTreeRenderVisible(benchmark::State& state)
{
    Field& f = TheField();
    for (auto _ : state)
        f.tree->RenderVisible(*f.camera->GetFrustum());
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EveryObjectBox(benchmark::State& state)
{
    Field& f = TheField();
    for (auto _ : state)
        f.EveryObject();
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// 40 by 5 by 40 sampled cells of 2 units, the camera walking through them.
void BM_FindVisibleSet(benchmark::State& state)
{
    x::H<zo::PVSNode> pvs(new zo::PVSNode);
    pvs->aabbPVSBox = {{0, 0, 0}, {80, 10, 80}};
    pvs->stepSize = {2, 2, 2};
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 5; ++y)
            for (int z = 0; z < 40; ++z) {
                x::H<zo::PVSNode::VisibleSet> set(new zo::PVSNode::VisibleSet);
                set->cell = {x, y, z};
                set->vPosition = {float(x) * 2 + 1, float(y) * 2 + 1, float(z) * 2 + 1};
                pvs->visibleSets.push_back(set);
            }
    pvs->RebuildCellIndex();
    zo::Camera::current = new zo::Camera;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(0, 80), up(0, 10);
    std::vector<x::Matrix4x4> views(64);
    for (x::Matrix4x4& v : views) {
        const V3 eye{across(rng), up(rng), across(rng)};
        v.SetLookAt(eye, eye + V3{0, 0, 1}, {0, 1, 0});
    }
    size_t n = 0;
    int64_t found = 0;
    for (auto _ : state) {
        zo::Camera::current->SetView(views[n++ % views.size()]);
        for (int i = 0; i < 1000; ++i)
            found += pvs->FindVisibleSet() != nullptr;
    }
    benchmark::DoNotOptimize(found);
    zo::Camera::current = nullptr;
    state.counters["lookups_per_s"] = benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}

// The best of ten batches, so that a moment of the machine's own work does not weigh on one
// side only.
template <class F>
double NanosecondsPer(F f, int runs)
{
    double best = 0;
    for (int batch = 0; batch < 10; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i)
            f();
        const double each = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / runs;
        best = batch == 0 ? each : std::min(best, each);
    }
    return best;
}

void PrintRatio()
{
    Field& f = TheField();
    f.drawn = 0;
    f.tree->RenderVisible(*f.camera->GetFrustum());
    const int64_t inView = f.drawn;
    const double walk = NanosecondsPer([&] { f.tree->RenderVisible(*f.camera->GetFrustum()); }, 200);
    const double every = NanosecondsPer([&] { f.EveryObject(); }, 200);
    std::printf("%d objects, %lld in view (%.1f%%): KD-tree walk %.0f ns, every box %.0f ns, ratio %.1f (goal at least 5)\n",
                kObjects, static_cast<long long>(inView), 100.0 * double(inView) / kObjects, walk, every, every / walk);
}

} // namespace

BENCHMARK(BM_KDTreeRenderVisible)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryObjectBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindVisibleSet)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintRatio();
    benchmark::Shutdown();
    return 0;
}
