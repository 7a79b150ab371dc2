#pragma once
#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParticleManager.h"
#include "engine/particles/zoParticleMesh.h"
#include "engine/scene/zoCamera.h"
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/support/PngPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test {

// Particles drawn on OpenGL under Xvfb with the client's "effects\sprites.fx": a test
// writes its own data files, then StartParticles copies the effect from the source tree,
// opens the packs, makes the particle globals and a camera at the origin looking down +z,
// a right angle wide. All of it goes after each test.
class ParticlesGlFixture : public EffectGlFixture<64> {
public:
    static constexpr int kFrameSize = 64;

protected:

    // Fatal to the test when the source tree or its effect cannot be had.
    void StartParticles()
    {
        const char* source = std::getenv("VK_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        source_ = source;
        std::ifstream in(source_ + "/data/effects/sprites.fx", std::ios::binary);
        ASSERT_TRUE(in);
        folder_.Write("effects/sprites.fx",
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        OpenPacks();
        zo::CreateParticleGlobals();
        ASSERT_TRUE(zo::particleMesh->effect && zo::particleMesh->effect->GetInterface());

        zo::Camera::current = new zo::Camera;
        x::Matrix4x4 projection;
        projection.SetPerspectiveFov(1.5707964f, 1, 0.5f, 50);
        zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
        zo::Camera::current->Apply();
    }

    // The frame against the picture of that name kept beside the tests in frames/.
    ::testing::AssertionResult MatchesPicture(const std::string& name, const std::vector<uint32_t>& frame) const
    {
        return MatchesReferencePicture(source_ + "/tests/engine/particles/frames/" + name, frame, kFrameSize,
                                       kFrameSize);
    }

    void TearDown() override
    {
        zo::Camera::current = nullptr;
        zo::ReleaseParticleGlobals();
        zo::FrameTime = 0;
        EffectGlFixture::TearDown();
    }

    std::string source_;
};

} // namespace test
