// A seeded smoke on its node and a sprite faded by its distance, drawn on OpenGL under
// Xvfb with the client's "effects\sprites.fx", against a picture kept beside this test.
// A run with VK_WRITE_REFERENCE_FRAMES=1 writes the picture anew (after a change of Mesa).
#include "tests/engine/particles/ParticlesGlFixture.h"

#include "base/xRand.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/particles/zoParticleSystemNode.h"
#include "engine/particles/zoSmokeParticleSystem.h"
#include "engine/particles/zoSpriteNode.h"
#include "tests/support/GfxFrames.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSize = test::ParticlesGlFixture::kFrameSize;

x::Matrix4x4 Translate(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

class ParticlesOnOpenGL : public test::ParticlesGlFixture {};

TEST_F(ParticlesOnOpenGL, SmokeOnItsNodeAndAFadedSprite)
{
    if (!Ready())
        return;
    ASSERT_NO_FATAL_FAILURE(StartParticles());

    // Orange smoke rising from the lower left, two seconds of it.
    x::Rand::Shared().Seed(7);
    x::H<zo::SmokeParticleSystem> smoke(new zo::SmokeParticleSystem);
    smoke->SetEmitSpeed(0.1f);
    smoke->lifeTime = 1.5f;
    smoke->initRadius = 0.25f;
    smoke->radiusSpeed = 0.5f;
    smoke->positionVariation = 0.3f;
    smoke->direction = {0.3f, 1, 0};
    smoke->SetColors({1, 0.4f, 0, 1}, {1, 0.8f, 0.2f, 1});
    smoke->SetFadeInTime(0.2f);
    smoke->SetInitAlpha(0);
    smoke->SetFadeInAlpha(0.8f);
    smoke->SetFadeOutAlpha(0);
    smoke->SetFadeOutTime(0.8f);
    x::H<zo::ParticleSystemNode> node(new zo::ParticleSystemNode);
    node->system = smoke;
    node->SetControl(new zo::MatrixC);
    node->GetControl()->SetMatrix(Translate(-1.5f, -1.5f, 5));
    zo::FrameTime = 0.1f;
    for (int frame = 0; frame < 20; ++frame)
        node->Update();
    ASSERT_FALSE(smoke->particles.empty());

    // A white glow in the upper right: its squared distance 18.88 of the 64 of the interval.
    x::H<zo::SpriteNode> sprite(new zo::SpriteNode);
    sprite->GetParticle().radius = 0.6f;
    sprite->useInterval = true;
    sprite->SetLoadedInterval({0, 8});
    sprite->SetWorldMatrix(Translate(1.2f, 1.2f, 4));
    sprite->UpdateTransform();
    ASSERT_FLOAT_EQ(sprite->GetParticle().color.a, 18.88f / 64);

    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
    zo::particleMesh->BeginFrame();
    zo::particleMesh->Begin();
    node->Render();
    sprite->Render();
    zo::particleMesh->End();
    device_->EndScene();

    const std::vector<uint32_t> frame = test::ReadBackBuffer(D3D());
    ASSERT_EQ(frame.size(), size_t(kSize * kSize));
    EXPECT_TRUE(MatchesPicture("smoke_and_sprite.png", frame));

    // What the picture must hold: the glow's centre that share of white, smoke in orange
    // (red over green, no blue) in the lower left, black between them.
    auto at = [&](int x, int y) { return frame[size_t(y * kSize + x)]; };
    const uint32_t glow = at(41, 22);
    EXPECT_NEAR(int(glow >> 16 & 0xFF), 75, 3);
    EXPECT_NEAR(int(glow & 0xFF), 75, 3);
    bool orange = false;
    for (int y = 32; y < kSize; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = at(x, y);
            orange = orange || ((p >> 16 & 0xFF) > 40 && (p >> 16 & 0xFF) > (p >> 8 & 0xFF) && (p & 0xFF) < 8);
        }
    EXPECT_TRUE(orange);
    EXPECT_EQ(at(40, 40), 0u);
}

} // namespace
