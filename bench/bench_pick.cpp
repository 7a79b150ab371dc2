// A pick of the object mouse selector over 500 mesh nodes on the OpenGL device, on Mesa's
// software renderer under a private Xvfb at 960 by 720: the depth pass, then the query
// pass that waits for each node's occlusion query. Beside it one plain depth pass of the
// same nodes, waited for once, to show what the queries cost. Goal: a pick within 100 ms,
// so that the end of a drag answers at once.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "bench/BenchScratch.h"
#include "devtools/zoObjectMouseSelector.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoGfxOcclusionQuery.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderPhase.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "platform/os/pfFiles.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/BoxMesh.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/2d/zoImageRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kWidth = 960, kHeight = 720;
constexpr int kColumns = 25, kRows = 20;   // 500 nodes

// The window, the device and a scene of small cubes in a grid filling the view, two
// layers deep so that half of them hide behind the others.
struct PickStage {
    PickStage()
    {
        if (!display.Running()) {
            std::fprintf(stderr, "bench_pick: no Xvfb\n");
            std::exit(1);
        }
        setenv("DISPLAY", display.Name().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::filesystem::create_directories(scratch.Path() + "/effects");
        std::ofstream(scratch.Path() + "/effects/solid.fx") << test::SolidEffect("0.6, 0.6, 0.6");
        program = new zo::Program(u"BenchPick");
        pf::SetCurrentFolder(scratch.Path());
        program->windowed = true;
        pf::SetMainWindowOpenGL(true);
        program->CreateMainWindow(u"BenchPick", 0, kWidth, kHeight);
        pf::SetMainWindowOpenGL(false);
        zo::SetGfx(new zo::Gfx());
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
        if (!zo::GetGfxDevice()->GetInterface()) {
            std::fprintf(stderr, "bench_pick: no OpenGL device\n");
            std::exit(1);
        }
        zo::InstallEffectPartFactories();
        zo::RegisterMeshNodeKinds();
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        x::H<zo::Pipeline> pipeline(new zo::Pipeline);
        x::H<zo::RenderPhase> phase(new zo::MeshRenderPhase);
        phase->SetName(u"Opaque");
        pipeline->AddPhase(phase.GetPtr());
        pipeline->SetDefaultPhaseName(u"Opaque");
        zo::SetGlobalPipeline(pipeline.GetPtr());
        images = new zo::ImageRenderer;
        images->SetScreenRect({0, 0, kWidth, kHeight});
        zo::SetImageRenderer(images.GetPtr());

        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, u"effects\\solid.fx", false, true);
        material = new zo::Material;
        material->SetEffect(effect);
        cache = new zo::FilteredMeshManager(test::CubeMesh());
        zo::Scene::current = new zo::Scene;
        for (int i = 0; i < kColumns * kRows; ++i) {
            const int layer = i % 2, cell = i / 2;
            x::H<zo::MeshNode> node(new zo::MeshNode);
            x::Matrix4x4 m;
            m.m[0][0] = m.m[1][1] = m.m[2][2] = 0.3f;
            m.m[3][0] = float(cell % 16) - 7.5f;
            m.m[3][1] = float(cell / 16) * 0.75f - 5.5f;
            m.m[3][2] = 5.0f + float(layer) * 2;
            node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
            node->GetControl()->SetMatrix(m);
            x::H<zo::MeshInstance> instance(new zo::MeshInstance);
            instance->SetMeshManager(cache.GetPtr());
            instance->SetMaterial(material.GetPtr());
            node->AddInstance(instance.GetPtr());
            zo::Scene::current->GetRoot()->AddChild(node.GetPtr());
            nodes.push_back(node);
        }
        zo::Scene::current->GetRoot()->Update();
        // Orthographic along +z over x from -8 to 8 and y from -6 to 6.
        x::Matrix4x4 projection;
        projection.m[0][0] = 0.125f, projection.m[1][1] = 1.0f / 6, projection.m[2][2] = 0.05f;
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
        zo::Camera::current->Apply();
    }

    test::XvfbDisplay display{kWidth, kHeight};
    bench::ScratchHome scratch{"pick"};
    x::H<zo::Program> program;
    x::H<zo::ImageRenderer> images;
    x::H<zo::Material> material;
    x::H<zo::FilteredMeshManager> cache;
    std::vector<x::H<zo::MeshNode>> nodes;
    zo::ObjectMouseSelector selector;
};

PickStage& Stage()
{
    static PickStage* stage = new PickStage;   // lives to the end: the device outlives the runs
    return *stage;
}

void PickOverTheScreen(benchmark::State& state)
{
    PickStage& stage = Stage();
    for (auto _ : state) {
        stage.selector.GetHitNodes({0, 0, 640, 480});
        benchmark::DoNotOptimize(stage.selector.GetHits().size());
    }
    state.counters["hits"] = double(stage.selector.GetHits().size());
    state.counters["nodes"] = double(stage.nodes.size());
}
BENCHMARK(PickOverTheScreen)->Unit(benchmark::kMillisecond);

// The same nodes drawn once through their queue entries, then one query waited for, so
// that the time includes the drawing and not just its issue.
void PlainDepthPass(benchmark::State& state)
{
    PickStage& stage = Stage();
    zo::GfxDevice& device = *zo::GetGfxDevice();
    zo::GfxOcclusionQuery fence(device);
    for (auto _ : state) {
        device.Clear(0, 1.0f, 0, false, true, false);
        device.BeginScene();
        for (const x::H<zo::MeshNode>& node : stage.nodes)
            for (const x::H<zo::MeshInstance>& instance : node->GetInstances())
                zo::GetGlobalPipeline()->RenderElement(instance.GetPtr());
        fence.Begin();
        fence.End();
        benchmark::DoNotOptimize(fence.GetPixelCount());
        device.EndScene();
    }
    state.counters["nodes"] = double(stage.nodes.size());
}
BENCHMARK(PlainDepthPass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
