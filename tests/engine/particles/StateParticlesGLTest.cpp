// A super particle system read from its description (a time birth into a state with
// volume, speed, colour and scale initializers, moved on by age into a falling state
// coloured by a curve, both drawn as facing quads) on its node, drawn on OpenGL under
// Xvfb after a fixed number of seeded frames and compared with a picture kept beside
// this test. VK_WRITE_REFERENCE_FRAMES=1 writes the picture anew.
#include "tests/engine/render/EffectGlFixture.h"

#include "base/xObjectXml.h"
#include "base/xRand.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParticleManager.h"
#include "engine/particles/zoParticleMesh.h"
#include "engine/particles/zoParticleShape.h"
#include "engine/particles/zoParticleState.h"
#include "engine/particles/zoParticleSystemNode.h"
#include "engine/particles/zoSuperParticleSystem.h"
#include "engine/scene/zoCamera.h"
#include "tests/engine/particles/StateParticlesDescription.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PngPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr int kFrameSize = 64;

class StateParticlesOnOpenGL : public test::EffectGlFixture<kFrameSize> {
protected:
    void TearDown() override
    {
        zo::Camera::current = nullptr;
        zo::ReleaseParticleGlobals();
        zo::FrameTime = 0;
        EffectGlFixture::TearDown();
    }
};

TEST_F(StateParticlesOnOpenGL, ADescribedFountainOnItsNode)
{
    if (!Ready())
        return;
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/data/effects/sprites.fx", std::ios::binary);
    ASSERT_TRUE(in);
    folder_.Write("effects/sprites.fx", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    folder_.Write("fountain.xml", test::kFountainDescription);
    OpenPacks();
    zo::CreateParticleGlobals();

    zo::Camera::current = new zo::Camera;
    x::Matrix4x4 projection;
    projection.SetPerspectiveFov(1.5707964f, 1, 0.5f, 50);
    zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
    zo::Camera::current->Apply();

    x::Rand::Shared().Seed(11);
    x::H<zo::SuperParticleSystem> system = x::LoadObject<zo::SuperParticleSystem>(u"fountain.xml");
    ASSERT_NE(system, nullptr);
    x::H<zo::ParticleSystemNode> node(new zo::ParticleSystemNode);
    node->system = system;
    node->SetControl(new zo::MatrixC);
    x::Matrix4x4 place;
    place.m[3][1] = -1.5f;
    place.m[3][2] = 5;
    node->GetControl()->SetMatrix(place);
    zo::FrameTime = 0.05f;
    for (int frame = 0; frame < 30; ++frame)
        node->Update();
    std::vector<zo::ParticleState*> states;
    for (const zo::StateRegistry::Entry& entry : system->GetRegistry()->GetStates())
        states.push_back(entry.state.GetPtr());
    ASSERT_EQ(states.size(), 2u);
    ASSERT_GT(states[0]->GetCount(), 0u);
    ASSERT_GT(states[1]->GetCount(), 0u);

    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
    zo::particleMesh->BeginFrame();
    // The pipeline's particle phase, by hand: each state in its material's passes.
    for (zo::ParticleState* state : states)
        zo::RunMaterialPasses(state->GetMaterial(), [&] { state->Render(); });
    device_->EndScene();

    const std::vector<uint32_t> frame = test::ReadBackBuffer(D3D());
    ASSERT_EQ(frame.size(), size_t(kFrameSize * kFrameSize));
    EXPECT_TRUE(test::MatchesReferencePicture(std::string(source) + "/tests/engine/particles/frames/state_fountain.png", frame,
                                              kFrameSize, kFrameSize));

    // What the picture must hold: orange sparks near the emitter low in the middle, the
    // blue of the second state, and black in the corners.
    auto at = [&](int x, int y) { return frame[size_t(y * kFrameSize + x)]; };
    bool orange = false, blue = false;
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x) {
            const uint32_t p = at(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            orange = orange || (r > 60 && r > g && b < 20);
            blue = blue || (b > 60 && b > r);
        }
    EXPECT_TRUE(orange);
    EXPECT_TRUE(blue);
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(kFrameSize - 1, 0), 0u);
}

} // namespace
