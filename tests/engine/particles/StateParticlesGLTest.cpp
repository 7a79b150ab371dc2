// A super particle system read from its description (a time birth into a state with
// volume, speed, colour and scale initializers, moved on by age into a falling state
// coloured by a curve, both drawn as facing quads) on its node, drawn on OpenGL under
// Xvfb after a fixed number of seeded frames and compared with a picture kept beside
// this test. VK_WRITE_REFERENCE_FRAMES=1 writes the picture anew.
#include "tests/engine/particles/ParticlesGlFixture.h"

#include "base/xObjectXml.h"
#include "base/xRand.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/particles/zoParticleShape.h"
#include "engine/particles/zoParticleState.h"
#include "engine/particles/zoParticleSystemNode.h"
#include "engine/particles/zoSuperParticleSystem.h"
#include "tests/engine/particles/StateParticlesDescription.h"
#include "tests/support/GfxFrames.h"

#include <gtest/gtest.h>

namespace {

class StateParticlesOnOpenGL : public test::ParticlesGlFixture {};

TEST_F(StateParticlesOnOpenGL, ADescribedFountainOnItsNode)
{
    if (!Ready())
        return;
    folder_.Write("fountain.xml", test::kFountainDescription);
    ASSERT_NO_FATAL_FAILURE(StartParticles());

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
    EXPECT_TRUE(MatchesPicture("state_fountain.png", frame));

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
