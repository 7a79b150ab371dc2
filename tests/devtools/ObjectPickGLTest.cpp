// Scene nodes picked by rectangle on OpenGL under Xvfb, with the device's depth buffer and
// occlusion queries: hidden nodes are not hit, partly visible ones are, a click picks its
// small square, a rectangle reaching off the screen is cut to it; the brackets of the
// selection are read back and compared with a picture kept beside this test (a run with
// VK_WRITE_REFERENCE_FRAMES=1 writes it anew).
#include "devtools/zoDebugPanelImpl.h"
#include "devtools/zoObjectMouseSelector.h"
#include "engine/console/zoConsol.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "script/console/zoEnvironment.h"
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/support/BoxMesh.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PipelineFakes.h"
#include "tests/support/PngPictures.h"
#include "ui/2d/zoImageRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPickFrameSize = 64;
constexpr uint32_t kPickClearColour = 0x303030;

// Orthographic along +z: x and y from -4 to 4 over the 64 pixels (8 a unit, y up), z from
// 0 to 10. The virtual screen's 640 by 480 units cover the same pixels.
class ObjectPickOnOpenGL : public test::EffectGlFixture<kPickFrameSize> {
protected:
    void SetUp() override
    {
        EffectGlFixture::SetUp();
        if (!Ready())
            return;
        zo::RegisterMeshNodeKinds();
        folder_.Write("effects/solid.fx", test::SolidEffect("0.2, 0.4, 0.8"));
        folder_.Write("effects/pipeline.xml", test::kOpaquePipeline);
        std::ifstream lines(std::string(VK_DATA_DIR) + "/effects/lines.fx");
        std::stringstream text;
        text << lines.rdbuf();
        folder_.Write("effects/lines.fx", text.str());
        OpenPacks();
        environment_ = new zo::Environment;
        zo::SetEnvironment(environment_.GetPtr());
        environment_->Init();
        console_ = new zo::Consol;
        zo::SetConsol(console_.GetPtr());
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        zo::SetLineRenderer(new zo::LineRenderer);
        zo::LoadEffect(zo::GetLineRenderer()->effect, u"effects\\lines.fx", false, false);
        images_ = new zo::ImageRenderer;
        images_->SetScreenRect({0, 0, kPickFrameSize, kPickFrameSize});
        zo::SetImageRenderer(images_.GetPtr());
        x::Matrix4x4 projection;
        projection.m[0][0] = 0.25f, projection.m[1][1] = 0.25f, projection.m[2][2] = 0.1f;
        projection.m[3][0] = -1.0f / kPickFrameSize, projection.m[3][1] = 1.0f / kPickFrameSize;
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
        zo::Camera::current->Apply();

        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, u"effects\\solid.fx", false, true);
        ASSERT_TRUE(effect && effect->GetDefaultTechnique());
        material_ = new zo::Material;
        material_->SetEffect(effect);
        cache_ = new zo::FilteredMeshManager(test::CubeMesh());
        zo::Scene::current = new zo::Scene;
        // Pixels [24, 40) both ways; the hidden one right behind it; the partly one behind
        // and to the right, seen from pixel 40 to 52; one apart at [4, 12) by [8, 16); a
        // small one at the lower right corner, [60, 64) by [54, 58).
        AddBox(u"front", 0, 0, 3, 1);
        AddBox(u"hidden", 0, 0, 7, 1);
        AddBox(u"partly", 1.5f, 0, 7, 1);
        AddBox(u"apart", -3, 2.5f, 5, 0.5f);
        AddBox(u"corner", 3.75f, -3, 5, 0.25f);
        zo::Scene::current->GetRoot()->Update();
    }
    void TearDown() override
    {
        zo::pvs::samplingFlag = false;
        zo::Scene::current = nullptr;
        zo::Camera::current = nullptr;
        material_ = nullptr;
        cache_ = nullptr;
        zo::SetImageRenderer(nullptr);
        images_ = nullptr;
        zo::SetLineRenderer(nullptr);
        zo::SetGlobalPipeline(nullptr);
        zo::SetConsol(nullptr);
        console_ = nullptr;
        zo::SetEnvironment(nullptr);
        environment_ = nullptr;
        EffectGlFixture::TearDown();
    }
    void AddBox(const std::u16string& name, float x, float y, float z, float half)
    {
        x::H<zo::MeshNode> node(new zo::MeshNode);
        node->name = name;
        node->maxName = name;
        x::Matrix4x4 m;
        m.m[0][0] = m.m[1][1] = m.m[2][2] = half;
        m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
        node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
        node->GetControl()->SetMatrix(m);
        x::H<zo::MeshInstance> instance(new zo::MeshInstance);
        instance->SetMeshManager(cache_.GetPtr());
        instance->SetMaterial(material_.GetPtr());
        node->AddInstance(instance.GetPtr());
        zo::Scene::current->GetRoot()->AddChild(node.GetPtr());
    }
    // The names of the last pick's hits, in the scene's order.
    std::vector<std::string> Hits() const
    {
        std::vector<std::string> names;
        for (const x::H<zo::Node>& node : selector_.GetHits())
            names.push_back(x::ToNarrow(node->maxName));
        return names;
    }
    // A rectangle in pixels, as virtual units.
    static x::Vector4_<float> Pixels(float x0, float y0, float x1, float y1)
    {
        return {x0 * 10, y0 * 7.5f, x1 * 10, y1 * 7.5f};
    }

    x::H<zo::Environment> environment_;
    x::H<zo::Consol> console_;
    x::H<zo::ImageRenderer> images_;
    x::H<zo::Material> material_;
    x::H<zo::FilteredMeshManager> cache_;
    zo::ObjectMouseSelector selector_;
};

TEST_F(ObjectPickOnOpenGL, OnlyNodesWithVisiblePixelsInsideTheRectangleAreHit)
{
    if (!Ready())
        return;
    struct Case {
        const char* why;
        x::Vector4_<float> rect;
        std::vector<std::string> hits;
    } cases[] = {
        {"over the front box and the one hidden behind it", Pixels(26, 26, 38, 38), {"front"}},
        {"over the front box and part of the one behind", Pixels(30, 26, 46, 38), {"front", "partly"}},
        {"over the visible part alone", Pixels(42, 26, 50, 38), {"partly"}},
        {"a click: the 2 by 2 units around it", zo::ObjectMouseSelector::PickRectangle({80, 90}, {80, 90}), {"apart"}},
        {"a click beside a box", zo::ObjectMouseSelector::PickRectangle({130, 90}, {130, 90}), {}},
        {"empty space", Pixels(50, 2, 60, 6), {}},
        {"reaching off the screen, cut to it", {600, 405, 700, 600}, {"corner"}},
        {"wholly off the screen", {650, 100, 700, 200}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        selector_.GetHitNodes(c.rect);
        EXPECT_EQ(Hits(), c.hits);
    }
    EXPECT_FALSE(zo::pvs::samplingFlag);

    // The console hears the pick and each hit with its visible pixels.
    console_->Clear();
    selector_.GetHitNodes(Pixels(26, 26, 38, 38));
    EXPECT_EQ(console_->GetLines(), (std::vector<std::u16string>{u"^2Get Hit Nodes:", u"Node Selected: front (144)"}));
}

TEST_F(ObjectPickOnOpenGL, TheSelectionsBracketsAsThePictureShows)
{
    if (!Ready())
        return;
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    selector_.SelectInRect(Pixels(26, 26, 38, 38));
    selector_.SelectInRect(Pixels(5, 9, 7, 11));   // replaces: the apart box alone
    ASSERT_EQ(selector_.GetSelection().size(), 1u);
    selector_.SelectInRect(Pixels(26, 26, 38, 38));
    ASSERT_EQ(selector_.GetSelection().size(), 1u);
    EXPECT_EQ(x::ToNarrow(selector_.GetSelection().front()->maxName), "front");

    zo::DebugPanelImpl panel;
    zo::SetDebugPanel(&panel);
    selector_.DrawSelection();
    zo::SetDebugPanel(nullptr);
    device_->BeginScene();
    device_->Clear(0xFF000000 | kPickClearColour, 1.0f, 0, true, true, false);
    zo::Camera::current->Apply();
    panel.RenderLines();
    device_->EndScene();
    panel.Clear();
    const std::vector<uint32_t> frame = test::ReadBackBuffer(D3D());
    ASSERT_EQ(frame.size(), size_t(kPickFrameSize * kPickFrameSize));
    EXPECT_TRUE(test::MatchesReferencePicture(std::string(source) + "/tests/devtools/frames/selection_brackets.png",
                                              frame, kPickFrameSize, kPickFrameSize));
    // White near each corner of the box's square, none in its middle or far outside.
    auto whiteIn = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += (frame[size_t(y * kPickFrameSize + x)] & 0xFFFFFF) == 0xFFFFFF;
        return count;
    };
    for (const auto& [x, y] : {std::pair{23, 23}, {35, 23}, {23, 35}, {35, 35}})
        EXPECT_GT(whiteIn(x, y, x + 6, y + 6), 3) << x << ", " << y;
    EXPECT_EQ(whiteIn(29, 29, 35, 35), 0);
    EXPECT_EQ(whiteIn(0, 0, 20, 20), 0);
}

} // namespace
