// A game object's box drawn as the frame draws it: with "gfx:showBBoxes" on, its twelve
// edges in red through the line renderer and the client's "effects\lines.fx", on OpenGL
// under Xvfb, against a picture kept beside this test; nothing with the variable off.
// A run with VK_WRITE_REFERENCE_FRAMES=1 writes the picture anew (after a change of Mesa).
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/game/objects/ObjectsFixture.h"

#include "engine/devices/zoFrameRenderables.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/scene/zoCamera.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PngPictures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr int kBoxFrameSize = 64;

class BoxesOnOpenGL : public test::EffectGlFixture<kBoxFrameSize> {
protected:
    void TearDown() override
    {
        zo::Camera::current = nullptr;
        zo::SetLineRenderer(nullptr);
        zo::SetEnvironment(nullptr);
        env_ = nullptr;
        EffectGlFixture::TearDown();
    }

    // The frame of one box: the scene's render pass queues the edges, the frame's step
    // after the scene draws them.
    std::vector<uint32_t> DrawFrame(zo::Node* node)
    {
        node->RenderPass();
        device_->BeginScene();
        device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
        zo::Camera::current->Apply();
        zo::RenderFrameOverlays();
        device_->EndScene();
        return test::ReadBackBuffer(D3D());
    }

    x::H<zo::Environment> env_;
};

TEST_F(BoxesOnOpenGL, ShownBoxesDrawTheirRedEdgesWhereTheyProject)
{
    if (!Ready())
        return;
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/data/effects/lines.fx", std::ios::binary);
    ASSERT_TRUE(in);
    folder_.Write("effects/lines.fx", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    OpenPacks();
    zo::SetLineRenderer(new zo::LineRenderer);
    zo::LoadEffect(zo::GetLineRenderer()->effect, u"effects\\lines.fx", false, false);
    ASSERT_TRUE(zo::GetLineRenderer()->effect && zo::GetLineRenderer()->effect->GetInterface());
    env_ = new zo::Environment;
    zo::SetEnvironment(env_.GetPtr());
    env_->Init();

    // The camera at the origin looking down +z, a right angle wide; a box of 2 by 2 by 2
    // five ahead: its near face spans pixels 24 to 40, its far face 26.7 to 37.3.
    zo::Camera::current = new zo::Camera;
    x::Matrix4x4 projection;
    projection.SetPerspectiveFov(1.5707964f, 1, 0.5f, 50);
    zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
    x::H<zo::Node> node = objtest::NodeWithObject(u"Box");
    node->SetWorldMatrix(objtest::Translate(0, 0, 5));
    g::GameObject* object = objtest::ObjectOf(node.GetPtr());
    object->SetBoundingBox(new g::BoundingBox);
    object->BBox->Radius = {1, 1, 1};

    const std::vector<uint32_t> off = DrawFrame(node.GetPtr());
    ASSERT_EQ(off.size(), size_t(kBoxFrameSize * kBoxFrameSize));
    EXPECT_TRUE(std::all_of(off.begin(), off.end(), [](uint32_t p) { return p == 0; }));

    env_->FindVar<x::script::BoolVar>(u"gfx:showBBoxes")->Set(true);
    const std::vector<uint32_t> frame = DrawFrame(node.GetPtr());
    ASSERT_EQ(frame.size(), size_t(kBoxFrameSize * kBoxFrameSize));
    EXPECT_TRUE(test::MatchesReferencePicture(std::string(source) + "/tests/game/objects/frames/box_edges.png", frame,
                                              kBoxFrameSize, kBoxFrameSize));

    // What the picture must hold: red on the near face's left and top edges, black in the
    // middle and outside the box, nothing but red anywhere.
    auto at = [&](int x, int y) { return frame[size_t(y * kBoxFrameSize + x)]; };
    auto redNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(x + dx, y + dy) == 0xFF0000u)
                    return true;
        return false;
    };
    EXPECT_TRUE(redNear(24, 32));
    EXPECT_TRUE(redNear(32, 24));
    EXPECT_TRUE(redNear(40, 36));
    EXPECT_EQ(at(32, 32), 0u);
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_EQ(at(50, 32), 0u);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return p == 0 || (p & 0x00FFFF) == 0; }));
}

} // namespace
