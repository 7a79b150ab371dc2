// One frame of light choosing: 64 announced lights offered to 300 light filters in use
// (group filters of one to three groups, and every tenth an all-light filter), each
// filter's lists sorted by distance from the camera's eye.
// Counter: "frames_per_s". Goal: at least 2,000 frames a second on one core.
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoLight.h"
#include "engine/scene/zoLightManager.h"
#include "engine/scene/zoScene.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

void BM_ChooseLights(benchmark::State& state)
{
    zo::Camera::current = new zo::Camera;
    x::Matrix4x4 view, projection;
    view.SetLookAt({0, 2, -20}, {0, 0, 0}, {0, 1, 0});
    projection.SetPerspectiveFov(1.0f, 1.0f, 0.1f, 200.0f);
    zo::Camera::current->SetViewProjection(view, projection);
    x::H<zo::Scene> scene(new zo::Scene);
    std::mt19937 random(39);
    std::uniform_real_distribution<float> place(-50, 50);
    std::vector<x::H<zo::Light>> lights;
    for (int i = 0; i < 64; ++i) {
        x::H<zo::Light> light(new zo::Light);
        light->light->light.Type = 1 + i % 3;
        light->light->light.Attenuation2 = 10;
        light->offsetPos = {place(random), place(random), place(random)};
        light->SetGroupName(u"g" + std::u16string(1, char16_t(u'a' + i % 8)));
        scene->GetRoot()->AddChild(light.GetPtr());
        light->Update();
        lights.push_back(light);
    }
    std::vector<x::H<zo::LightFilter>> filters;
    for (int i = 0; i < 300; ++i) {
        if (i % 10 == 0) {
            filters.emplace_back(new zo::AllLightFilter);
            continue;
        }
        std::u16string text = u"g" + std::u16string(1, char16_t(u'a' + i % 8));
        for (int k = 1; k <= i % 3; ++k)
            text += u"|g" + std::u16string(1, char16_t(u'a' + (i + k) % 8));
        // Distinct texts, each parsed once, as the scene's cache keeps them.
        text += u"|x" + std::u16string(1, char16_t(u'0' + i % 10)) + std::u16string(1, char16_t(u'0' + i / 10 % 10));
        filters.emplace_back(scene->GetLightManager()->GetFilter(text));
    }
    zo::Pipeline pipeline;
    for (auto _ : state) {
        pipeline.Clear();
        for (const x::H<zo::Light>& light : lights)
            pipeline.AddLight(light.GetPtr());
        for (const x::H<zo::LightFilter>& filter : filters)
            pipeline.SetLightFilter(filter.GetPtr());
        pipeline.Sort();
        benchmark::DoNotOptimize(pipeline.GetLightFilter()->GetArray()->GetLightCount());
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    zo::Camera::current = nullptr;
}
BENCHMARK(BM_ChooseLights)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
