// A seeded smoke on its node and a sprite faded by its distance, drawn on OpenGL under
// Xvfb with the client's "effects\sprites.fx", against a picture kept beside this test.
// A run with VK_WRITE_REFERENCE_FRAMES=1 writes the picture anew (after a change of Mesa).
#include "tests/engine/render/EffectGlFixture.h"

#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParticleManager.h"
#include "engine/particles/zoParticleMesh.h"
#include "engine/particles/zoParticleSystemNode.h"
#include "engine/particles/zoSmokeParticleSystem.h"
#include "engine/particles/zoSpriteNode.h"
#include "engine/scene/zoCamera.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PngPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr int kSize = 64;

x::Matrix4x4 Translate(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

class ParticlesOnOpenGL : public test::EffectGlFixture<kSize> {
protected:
    void TearDown() override
    {
        zo::Camera::current = nullptr;
        zo::ReleaseParticleGlobals();
        zo::FrameTime = 0;
        EffectGlFixture::TearDown();
    }
};

TEST_F(ParticlesOnOpenGL, SmokeOnItsNodeAndAFadedSprite)
{
    if (!Ready())
        return;
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/data/effects/sprites.fx", std::ios::binary);
    ASSERT_TRUE(in);
    folder_.Write("effects/sprites.fx", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    OpenPacks();
    zo::CreateParticleGlobals();
    ASSERT_TRUE(zo::particleMesh->effect && zo::particleMesh->effect->GetInterface());

    // The camera at the origin looking down +z, a right angle wide.
    zo::Camera::current = new zo::Camera;
    x::Matrix4x4 projection;
    projection.SetPerspectiveFov(1.5707964f, 1, 0.5f, 50);
    zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
    zo::Camera::current->Apply();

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
    EXPECT_TRUE(test::MatchesReferencePicture(std::string(source) + "/tests/engine/particles/frames/smoke_and_sprite.png", frame,
                                              kSize, kSize));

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
