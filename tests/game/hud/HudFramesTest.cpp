// The HUD as a person sees and works it: the game's layout host under Xvfb, its frames
// compared with small committed pictures, its mouse-set bar dragged by xdotool.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "platform/gfx/pfGfxRecording.h"
#include "platform/os/pfFiles.h"
#include "tests/support/TestProgram.h"
#include "tests/support/BoxMesh.h"
#include "tests/ui/LayoutHostFrames.h"

#include <cstring>
#include <string>

namespace {

using namespace test;

// Lit from the upper left, in front of the camera: the three faces it shows in three
// shades of green.
const std::string kLitCubeEffect = test::LitBoxEffect("0.2, 0.9, 0.3", "-0.6, 0.8, -1");

// "scene\cubes.sff" under the data root, written with the engine's own writer on the
// recording device: a cube "seen" left of the view's axis and a cube "hidden" right of it,
// both turned so that three faces show.
void WriteCubeScene(const std::string& dataRoot)
{
    ScopedProgram<> program;
    program->windowed = true;
    program->CreateMainWindow(u"Writer", 0, 64, 64);
    ASSERT_NE(program->GetMainWindow(), nullptr);
    zo::SetGfx(new zo::Gfx(pf::MakeRecordingDirect3D(pf::MakeDefaultRecordingScript())));
    zo::GetGfx()->Enumerate();
    zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
    zo::InstallEffectPartFactories();
    std::string previous;
    pf::GetCurrentFolder(previous);
    pf::SetCurrentFolder(dataRoot);
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    {
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, u"scene\\cube.fx", false, true);
        ASSERT_TRUE(effect && effect->GetDefaultTechnique());
        x::H<zo::Material> material(new zo::Material);
        material->SetEffect(effect);
        x::H<zo::FilteredMeshManager> mesh(new zo::FilteredMeshManager(test::BoxMesh(0.35f)));
        x::H<zo::Scene> scene(new zo::Scene);
        scene->fileName = u"scene\\cubes.sff";
        for (const auto& [name, across] : {std::pair{u"seen", -0.45f}, std::pair{u"hidden", 0.45f}}) {
            x::H<zo::MeshNode> node(new zo::MeshNode);
            node->name = name;
            x::Matrix4x4 place;
            place.SetRotationXY(0.5f, 0.7f);
            place.m[3][0] = across, place.m[3][2] = 2.5f;
            node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
            node->GetControl()->SetMatrix(place);
            x::H<zo::MeshInstance> instance(new zo::MeshInstance);
            instance->SetMeshManager(mesh.GetPtr());
            instance->SetMaterial(material.GetPtr());
            node->AddInstance(instance.GetPtr());
            scene->GetRoot()->AddChild(node.GetPtr());
        }
        zo::SaveSceneFile(scene.GetPtr());
    }
    x::g_PackManager.Reset();
    pf::SetCurrentFolder(previous);
    zo::SetEffectParamFactories(nullptr);
    zo::SetEffectPassConditionFactories(nullptr);
    zo::SetGfxDevice(nullptr);
    zo::SetGfx(nullptr);
}

// The view's rectangle in the host's pixels (its virtual units halved).
constexpr int kViewLeft = 190, kViewTop = 20, kViewRight = 290, kViewBottom = 120;
// Where the view shows the middle of each cube.
constexpr int kSeenX = 216, kHiddenX = 264, kCubesY = 70;

bool IsBlack(uint32_t rgb) { return (rgb & 0xFFFFFF) == 0; }

class HudFrames : public LayoutHostFrames {
protected:
    // A host in a data root of the HUD's layouts, the pipeline's data and the cube scene.
    void StartHud(TempFolder& root, LayoutHostClient& client, const std::string& layout)
    {
        root.MakeFolder("data");
        for (const auto& entry : fs::directory_iterator(Source("tests/game/hud/layouts")))
            fs::copy_file(entry.path(), fs::path(root.Native("data")) / entry.path().filename());
        fs::copy(Source("data/effects"), fs::path(root.Native("data")) / "effects", fs::copy_options::recursive);
        root.MakeFolder("data/scene");
        root.Write("data/scene/cube.fx", kLitCubeEffect);
        WriteCubeScene(root.Native("data"));
        ASSERT_TRUE(root.Exists("data/scene/cubes.sff"));
        ASSERT_TRUE(client.Start(VK_LAYOUT_HOST, {layout}, root.Native("data")));
        ASSERT_FALSE(client.WaitFor("ready", std::chrono::seconds(60)).empty()) << "the host did not start";
        window = Shell("timeout 20 xdotool search --sync --onlyvisible --name '^LayoutHost$' 2>/dev/null | head -1");
        ASSERT_FALSE(window.empty());
        Shell("xdotool windowmove --sync " + window + " 0 0 windowfocus --sync " + window + " 2>/dev/null");
    }
    static std::vector<uint32_t> FrameOf(TempFolder& root, LayoutHostClient& client, const std::string& name)
    {
        const std::string file = root.Native(name);
        client.Send("shot " + file);
        EXPECT_EQ(client.WaitFor("shot "), "shot " + file);
        return ReadPngOfSize(file, 320, 240);
    }
    static uint32_t At(const std::vector<uint32_t>& frame, int x, int y)
    {
        return frame.empty() ? 0xDEAD : frame[size_t(y * 320 + x)] & 0xFFFFFF;
    }
};

TEST_F(HudFrames, BarsCountersListsAndTheSceneViewDraw)
{
    // First the frame without the view, which the view must leave alone outside its
    // rectangle.
    std::vector<uint32_t> without;
    {
        TempFolder root;
        LayoutHostClient client;
        StartHud(root, client, "hud_noview.xml");
        if (HasFatalFailure())
            return;
        without = FrameOf(root, client, "noview.png");
        EXPECT_EQ(client.Quit(), 0);
    }
    StartHud(folder, host, "hud.xml");
    if (HasFatalFailure())
        return;
    host.Send("scene 7 scene\\cubes.sff hidden");
    ASSERT_EQ(host.WaitFor("scene "), "scene 7");
    const std::vector<uint32_t> withView = FrameOf(folder, host, "hud.png");
    EXPECT_TRUE(MatchesReferencePicture((Source("tests/game/hud/frames") / "hud_view.png").string(), withView, 320,
                                        240, 8, 12));
    EXPECT_FALSE(IsBlack(At(withView, kSeenX, kCubesY))) << "the lit cube";
    EXPECT_TRUE(IsBlack(At(withView, kHiddenX, kCubesY))) << "the hidden node is absent from the view";
    EXPECT_TRUE(IsBlack(At(withView, kViewLeft + 2, kViewBottom - 2))) << "the view's cleared rectangle";
    ASSERT_EQ(without.size(), withView.size());
    int differing = 0, inside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool in = x >= kViewLeft && x < kViewRight && y >= kViewTop && y < kViewBottom;
            if (At(without, x, y) != At(withView, x, y))
                ++(in ? inside : differing);
        }
    EXPECT_EQ(differing, 0) << "pixels outside the view changed";
    EXPECT_GT(inside, 0);

    // Handed the scene again without a hidden node, both cubes show.
    host.Send("scene 7 scene\\cubes.sff");
    ASSERT_EQ(host.WaitFor("scene "), "scene 7");
    const std::vector<uint32_t> both = FrameOf(folder, host, "both.png");
    EXPECT_FALSE(IsBlack(At(both, kHiddenX, kCubesY)));
    EXPECT_EQ(At(both, kSeenX, kCubesY), At(withView, kSeenX, kCubesY));
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(HudFrames, HoldingTheButtonDragsTheBarUntilTheRelease)
{
    StartHud(folder, host, "hud.xml");
    if (HasFatalFailure())
        return;
    // The bar spans 300..500 by 400..420 of the virtual screen.
    auto valueSeen = [&](const std::string& value) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            for (const std::string& e : host.TakeEvents())
                if (e == "event valueChanged 80 replay " + value)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    MouseTo(350, 410);
    Shell("xdotool mousedown 1");
    EXPECT_TRUE(valueSeen("0.250000"));
    host.Send("get 80 value");
    EXPECT_EQ(host.WaitFor("value "), "value 0.250000");
    MouseTo(450, 410);
    EXPECT_TRUE(valueSeen("0.750000")) << "held, the bar follows the pointer";
    host.Send("get 80 value");
    EXPECT_EQ(host.WaitFor("value "), "value 0.750000");
    Shell("xdotool mouseup 1");
    // Held, every frame reports; once a whole frame passes without a report the release
    // has arrived, and nothing follows it.
    bool quiet = false;
    for (int attempt = 0; attempt < 40 && !quiet; ++attempt) {
        host.TakeEvents();
        Shot("frame.png");
        Shot("frame.png");
        quiet = true;
        for (const std::string& e : host.TakeEvents())
            quiet = quiet && e.rfind("event valueChanged", 0) != 0;
    }
    ASSERT_TRUE(quiet);
    MouseTo(400, 410);
    Shot("frame.png");
    Shot("frame.png");
    for (const std::string& e : host.TakeEvents())
        EXPECT_NE(e.rfind("event valueChanged", 0), 0u) << e;
    host.Send("get 80 value");
    EXPECT_EQ(host.WaitFor("value "), "value 0.750000");
    EXPECT_EQ(host.Quit(), 0);
}

} // namespace
