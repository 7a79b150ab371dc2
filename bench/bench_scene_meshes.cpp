// Loading a scene file of 400 mesh nodes holding 2 million triangles in all through the
// scene loader and the packs (every mesh then reopening the file and read from it, as the
// first frame asks for them) beside one fread of the same file;
// and 100 clones of a skeleton of 40 bones and 4 channels, updated and queued every frame
// on the recording device.
// Counters: "bytes_per_s" of both loads, "frames_per_s". Goals: the scene loads at least
// 0.3 of fread's throughput; the skeletons run at 200 frames a second on one core.
#include "bench/BenchRecordingDevice.h"
#include "bench/BenchScratch.h"
#include "base/xFileStream.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xStr.h"
#include "engine/anim/zoAnimC.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoSkeletonManager.h"
#include "platform/gfx/pfGfxRecording.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// 400 * 5,000 gives the 2 million triangles, and the load benchmark checks its result against this
// product.
constexpr int kMeshes = 400;
constexpr uint32_t kTrianglesEach = 5000;

// A grid of triangles: position, normal and one texture coordinate a vertex.
x::H<zo::SWMesh> Grid(uint32_t triangles)
{
    // For 5,000 triangles: 2,500 quads in 50 rows of 50, 51 * 51 = 2,601 vertices and 15,000
    // indices. An odd triangle count loses its last one in the halving.
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL | pf::D3DFVF_TEX1);
    const uint32_t quads = triangles / 2, side = 50;
    // Rounded up, so that a last row only partly filled with quads still has its vertices.
    const uint32_t rows = (quads + side - 1) / side;
    const uint32_t vertices = (side + 1) * (rows + 1);
    mesh->Resize(quads * 6, vertices);
    for (uint32_t v = 0; v < vertices; ++v) {
        // Three floats of position, three of normal and two of texture coordinate, in the order
        // the vertex format lays them out; the two must change together.
        const float data[8] = {float(v % (side + 1)), float(v / (side + 1)), 0, 0, 0, -1, 0, 0};
        std::memcpy(mesh->Vertex(v), data, sizeof data);
    }
    for (uint32_t q = 0; q < quads; ++q) {
        // Here a is the quad's corner in its own row of vertices and b the one in the next row.
        // Quad 51 has x = 1 and y = 1, so a = 52 and b = 103, giving triangles 52, 53, 103 and 53,
        // 104, 103.
        const uint32_t x = q % side, y = q / side, a = y * (side + 1) + x, b = a + side + 1;
        // Indices are 16 bits wide, so a grid may have at most 65,536 vertices; at 51 a row that
        // allows 1,284 rows of quads.
        const uint16_t quad[6] = {uint16_t(a), uint16_t(a + 1), uint16_t(b), uint16_t(a + 1), uint16_t(b + 1),
                                  uint16_t(b)};
        std::memcpy(&mesh->indices[6 * q], quad, sizeof quad);
    }
    return mesh;
}

// Builds the scene in memory, saves it to a scratch folder and keeps the file's path and size. The
// folder's initialiser runs before the constructor's body, which needs its path.
struct SceneFile {
    SceneFile()
    {
        x::H<zo::Scene> scene(new zo::Scene);
        zo::Node* root = scene->GetRoot();
        x::H<zo::SWMesh> shape = Grid(kTrianglesEach);
        for (int i = 0; i < kMeshes; ++i) {
            x::H<zo::MeshNode> node(new zo::MeshNode);
            node->name = u"mesh";
            x::H<zo::MeshInstance> instance(new zo::MeshInstance);
            // Each its own mesh, as a level's are.
            instance->SetMesh(x::H<zo::SWMesh>(shape->Clone()).GetPtr());
            node->AddInstance(instance.GetPtr());
            root->AddChild(node.GetPtr());
        }
        name = folder.Path("scene.sff");
        x::H<x::fStream> out(new x::fStream(pf::Utf8ToUtf16(name), "wb"));
        zo::SaveSceneFile(scene.GetPtr(), out.GetPtr(), u"scene.sff");
        // Closed before the size is taken, since bytes still buffered in the stream would be
        // missing from it, and both throughput figures rest on that size.
        out->Close();
        size = std::filesystem::file_size(name);
    }
    bench::ScratchFolder folder{"scene-meshes"};
    std::string name;
    uintmax_t size = 0;
};

// Built on the first call and shared, so both benchmarks read the same bytes whichever of them
// runs, and the writing stays outside their timed loops.
SceneFile& SceneOnDisk()
{
    static SceneFile file;
    return file;
}

// Visiting is part of the measured load, since asking an instance for its mesh is what brings the
// triangles in from the file. Nodes of other kinds, such as the root, fail the cast and are passed
// over.
struct CountTriangles : x::Enumerator<zo::Node> {
    void Visit(zo::Node* node) override
    {
        if (auto* mesh = x::DynamicCast<zo::MeshNode>(node))
            for (const auto& instance : mesh->GetInstances())
                triangles += instance->GetMesh()->GetTriangleCount();
    }
    uint64_t triangles = 0;
};

void BM_LoadMeshScene(benchmark::State& state)
{
    // The mesh node kinds are registered before the scene is first written or read.
    zo::RegisterMeshNodeKinds();
    SceneFile& file = SceneOnDisk();
    // The scene is loaded by its bare name, which the folder pack looks up from the current
    // folder.
    pf::SetCurrentFolder(file.folder.Path());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    uint64_t triangles = 0;
    for (auto _ : state) {
        // The handle lives for one iteration, so the time includes freeing the scene as well as
        // loading it.
        x::H<zo::Scene> scene = zo::LoadSceneFile(u"scene.sff");
        CountTriangles count;
        scene->Enumerate(&count);
        triangles = count.triangles;
    }
    // A load that dropped meshes would look faster than it is, so a wrong total is reported as an
    // error. The total is that of the last iteration.
    if (triangles != uint64_t(kMeshes) * kTrianglesEach)
        state.SkipWithError("the scene lost triangles");
    state.counters["bytes_per_s"] =
        benchmark::Counter(double(file.size) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FreadMeshScene(benchmark::State& state)
{
    SceneFile& file = SceneOnDisk();
    // Allocated once outside the loop, so that the baseline times opening, reading and closing but
    // no allocation.
    std::vector<char> buffer(file.size);
    for (auto _ : state) {
        std::FILE* f = std::fopen(file.name.c_str(), "rb");
        const size_t got = f ? std::fread(buffer.data(), 1, buffer.size(), f) : 0;
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(got);
    }
    state.counters["bytes_per_s"] =
        benchmark::Counter(double(file.size) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Four channels, each naming its own animation file. None of these files is written to the folder:
// Chain builds a node tree for whichever name it is asked for.
constexpr const char* kBlender = R"(<AnimBlender><Root><AnimBlenderChannelSet name="All"><Channels>
<AnimBlenderChannel name="Walk" filename="walk.sff" length="1"/>
<AnimBlenderChannel name="Run" filename="run.sff" length="1"/>
<AnimBlenderChannel name="Wave" filename="wave.sff" length="1"/>
<AnimBlenderChannel name="Idle" filename="idle.sff" length="1"/>
</Channels></AnimBlenderChannelSet></Root></AnimBlender>
)";

// A chain of 40 bones sharing one skin, or of 40 animated nodes.
x::H<zo::Node> Chain(const std::u16string& name)
{
    // Any name but skin.sff gives the animated chain, so the four channel files come out alike.
    const bool animated = name != u"skin.sff";
    x::H<zo::Skin> skin(new zo::Skin);
    // One entry for each bone; the bone indices 0 to 39 set below must stay within the table.
    skin->ResizeTable(40);
    skin->AddInstance(x::H<zo::MeshInstance>(new zo::MeshInstance).GetPtr());
    x::H<zo::Node> root;
    zo::Node* last = nullptr;
    for (int i = 0; i < 40; ++i) {
        x::H<zo::Node> node;
        if (animated) {
            node = new zo::Node;
            node->SetControl(x::H<zo::MatrixC>(new zo::AnimC).GetPtr());
        } else {
            x::H<zo::BoneNode> bone(new zo::BoneNode);
            bone->index = i;
            bone->SetSkin(skin.GetPtr());
            node = bone.GetPtr();
        }
        // Both kinds of chain use the same names, bone0 to bone39, at the same depths, so skin and
        // animations match node for node.
        node->name = u"bone" + x::IntToStr(i);
        // Each node is the child of the one before, giving a single branch 40 deep. The root's
        // handle keeps the whole chain alive, so last can be a plain pointer.
        if (last)
            last->AddChild(node.GetPtr());
        else
            root = node;
        last = node.GetPtr();
    }
    return root;
}

// The recording device is the base class, so it is constructed before the pipeline and camera made
// in the body.
struct SkeletonStage : benchstage::RecordingDevice {
    SkeletonStage()
    {
        pf::SetCurrentFolder(folder.Path());
        folder.Write("list.xml", kBlender);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        // The loader is set before the manager is installed and before any skeleton is asked for;
        // it stands in for reading node files from the packs.
        zo::SkeletonManager::SetNodeFileLoader(&Chain);
        zo::SkeletonManager::Install();
        zo::SetGlobalPipeline(x::H<zo::Pipeline>(new zo::Pipeline));
        zo::Camera::current = new zo::Camera;
    }
    bench::ScratchFolder folder{"scene-meshes"};
};

void BM_SkeletonClones(benchmark::State& state)
{
    // The library may call this function several times while it settles the number of iterations;
    // being static, the stage is set up once and outlives every run.
    static SkeletonStage stage;
    x::H<zo::Node> crowd(new zo::Node);
    // 100 clones of 40 bones make 4,000 bones a frame. They are created outside the timed loop, so
    // cloning does not count.
    for (int i = 0; i < 100; ++i)
        crowd->AddChild(zo::SkeletonManager::CreateSkeleton(u"skin.sff", u"list.xml").GetPtr());
    zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
    for (auto _ : state) {
        // Cleared first because the render pass queues into this pipeline, and the queue would
        // otherwise grow with every iteration. Update comes before the render pass so that what is
        // queued has this frame's pose.
        pipeline.Clear();
        crowd->Update();
        crowd->RenderPass();
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// The load's goal is read by dividing its bytes_per_s by that of the fread below; no ratio is
// printed. The skeletons' goal of 200 frames a second is 5 ms an iteration.
BENCHMARK(BM_LoadMeshScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadMeshScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletonClones)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
