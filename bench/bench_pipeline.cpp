// One frame of the render pipeline on the recording device: 2,000 elements of 20 effects
// and 100 materials handed over in a scattered order, sorted by effect and drawn in runs.
// Goal: the state switches of a frame (effect, technique or material changing between
// two drawn elements) equal the distinct (effect, technique, material) triples, at
// least 200 frames a second. Beside it the same frame unsorted, to show what the sort
// saves.
#include "bench/BenchScratch.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderPhase.h"
#include "platform/gfx/pfGfxRecording.h"
#include "platform/os/pfFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int kEffects = 20;
constexpr int kMaterials = 100;
constexpr int kElements = 2000;

// What the renderer changed between two drawn elements.
struct Switches {
    const zo::Effect* effect = nullptr;
    const zo::EffectTechnique* technique = nullptr;
    const zo::Material* material = nullptr;
    long count = 0;
    std::set<std::tuple<const void*, const void*, const void*>> triples;
};

class Element : public zo::RenderQueueElement {
public:
    Element(zo::Material* material, Switches* switches) : material_(material), switches_(switches) {}
    zo::Material* GetMaterial() override { return material_; }
    void Render() override
    {
        zo::Effect* effect = material_->GetEffect();
        zo::EffectTechnique* technique = effect->GetCurrentTechnique();
        Switches& s = *switches_;
        if (effect != s.effect || technique != s.technique || material_ != s.material)
            ++s.count;
        s.effect = effect;
        s.technique = technique;
        s.material = material_;
        s.triples.emplace(effect, technique, material_);
    }

private:
    zo::Material* material_;
    Switches* switches_;
};

// The device, the effects, the materials and the elements, made once for the program.
struct Scene {
    Scene()
    {
        const std::string& folder = scratch.Path();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::filesystem::create_directories(folder + "/effects");
        for (int e = 0; e < kEffects; ++e)
            std::ofstream(folder + "/effects/e" + std::to_string(e) + ".fx") << "technique T { pass P0 { } }\n";
        program = new zo::Program(u"Bench");
        // The program moves to its own folder; the effects are in ours.
        pf::SetCurrentFolder(folder);
        program->windowed = true;
        program->CreateMainWindow(u"Bench", 0, 640, 480);
        zo::SetGfx(new zo::Gfx(pf::MakeRecordingDirect3D(pf::MakeDefaultRecordingScript())));
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        for (int e = 0; e < kEffects; ++e) {
            x::H<zo::Effect> effect;
            zo::LoadEffect(effect, Wide("effects\\e" + std::to_string(e) + ".fx"), false, true);
            effects.push_back(effect);
        }
        for (int m = 0; m < kMaterials; ++m)
            materials.emplace_back(new zo::Material(effects[size_t(m % kEffects)]));
        // Scattered: neighbours in the list share neither effect nor material.
        for (int i = 0; i < kElements; ++i)
            elements.emplace_back(new Element(materials[size_t((i * 37) % kMaterials)].GetPtr(), &switches));
    }
    ~Scene()
    {
        elements.clear();
        materials.clear();
        effects.clear();
        x::g_PackManager.Reset();
        zo::SetGfxDevice(nullptr);
        zo::SetGfx(nullptr);
        zo::SetProgram(nullptr);
    }
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    x::H<zo::Pipeline> MakePipeline(bool sorted)
    {
        x::H<zo::Pipeline> pipeline(new zo::Pipeline);
        x::H<zo::RenderPhase> phase(new zo::MeshRenderPhase);
        phase->SetName(u"Opaque");
        if (sorted)
            phase->GetQueue()->SetSortingAlgorithm(new zo::EffectSortingAlgorithm);
        pipeline->AddPhase(phase.GetPtr());
        pipeline->SetDefaultPhaseName(u"Opaque");
        return pipeline;
    }

    bench::ScratchHome scratch{"pipeline"};
    zo::Program* program = nullptr;
    std::vector<x::H<zo::Effect>> effects;
    std::vector<x::H<zo::Material>> materials;
    std::vector<x::H<Element>> elements;
    Switches switches;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void PipelineFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    x::H<zo::Pipeline> pipeline = scene.MakePipeline(state.range(0) != 0);
    long switches = 0;
    size_t triples = 0;
    for (auto _ : state) {
        scene.switches = Switches();
        pipeline->Clear();
        for (const x::H<Element>& element : scene.elements)
            pipeline->Add(element.GetPtr());
        pipeline->Sort();
        pipeline->Render();
        pipeline->Clear();
        switches = scene.switches.count;
        triples = scene.switches.triples.size();
    }
    state.counters["switches"] = double(switches);
    state.counters["distinct_triples"] = double(triples);
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PipelineFrame)->ArgName("sorted")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
