// The manager of free-standing systems: update order, removal in the frame a system
// finishes, its debug line and profiling section, drawing only with a mesh; the frame's
// creation of the mesh and manager and the particle phase driven through them.
#include "tests/engine/particles/ParticleFixture.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/particles/zoMobileParticleSystem.h"
#include "engine/particles/zoSmokeParticleSystem.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoParticlePhase.h"
#include "platform/os/pfFiles.h"
#include "tests/support/RecordingStateServices.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using test::ParticleFixture;

namespace {

// Finishes after a given number of updates; every call noted in a shared journal.
class Scripted : public zo::ParticleSystem {
public:
    // The journal is kept by reference and has to outlive any update or draw of the system. The
    // lifetime counts updates, not seconds.
    Scripted(char name, int lifetime, std::string& journal) : name_(name), left_(lifetime), journal_(journal) {}
    void Update() override
    {
        journal_ += std::string("u") + name_;
        --left_;
    }
    // The counter goes on falling past zero, so a system that is updated again after finishing
    // still reports itself finished.
    bool IsFinished() override { return left_ <= 0; }
    void DrawImmediate() override { journal_ += std::string("d") + name_; }

private:
    char name_;
    int left_;
    std::string& journal_;
};

using ParticleManager = ParticleFixture;

TEST_F(ParticleManager, FinishedSystemsAreUpdatedOnceMoreAndLeaveInThatFrame)
{
    test::RecordingStateServices services;
    services.ShowPanel(true);
    std::string journal;
    zo::particleManager->Add(x::H<zo::ParticleSystem>(new Scripted('a', 2, journal)));
    zo::particleManager->Add(x::H<zo::ParticleSystem>(new Scripted('b', 1, journal)));
    zo::particleManager->Add(x::H<zo::ParticleSystem>(new Scripted('c', 3, journal)));
    // A stale count from an earlier frame, which Update has to set back to zero before the drawing
    // adds to it.
    zo::particlesDrawn = 7;
    zo::particleManager->Update();
    // The second system finishes during this update and is taken out, yet the third one, which
    // stands behind it, must still get its turn. Removing while walking the list without care
    // would skip it.
    EXPECT_EQ(journal, "uaubuc");
    EXPECT_EQ(zo::particlesDrawn, 0u);
    // The panel line says 2, not 3, so it is written after the removal, and it falls inside the
    // profiling section.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"BeginSection ParticleUpdate", "PanelText nParticleSystems=2",
                                                        "EndSection"}));
    journal.clear();
    zo::particleManager->DrawAll();
    EXPECT_EQ(journal, "dadc");
    journal.clear();
    zo::particleManager->Update();
    zo::particleManager->Update();
    // In the first of these updates the lifetime of 2 runs out and that system leaves, so the
    // second update reaches just the one that was given 3.
    EXPECT_EQ(journal, "uaucuc");
    EXPECT_EQ(zo::particleManager->GetCount(), 0u);

    // Without a mesh nothing is drawn.
    zo::particleManager->Add(x::H<zo::ParticleSystem>(new Scripted('d', 1, journal)));
    zo::particleMesh.Reset();
    journal.clear();
    zo::particleManager->DrawAll();
    EXPECT_EQ(journal, "");
}

TEST_F(ParticleManager, SystemsThatNeverFinishStayAndAPausedFrameStandsStill)
{
    x::H<zo::SmokeParticleSystem> smoke(new zo::SmokeParticleSystem);
    // The lifetime is far longer than the half second simulated here, so no particle should die
    // and the number of live ones can be compared before and after the pause.
    smoke->lifeTime = 10;
    smoke->SetEmitSpeed(0.05f);
    smoke->SetEmitting(true);
    x::H<zo::ParticleSystem> plain(new zo::ParticleSystem);
    x::H<zo::ParticleSystem> mobile(new zo::MobileParticleSystem);
    zo::particleManager->Add(smoke);
    zo::particleManager->Add(plain);
    zo::particleManager->Add(mobile);
    for (int i = 0; i < 5; ++i)
        zo::particleManager->Update();
    EXPECT_EQ(zo::particleManager->GetCount(), 3u);
    const size_t live = smoke->particles.size();
    EXPECT_GT(live, 0u);
    zo::FrameTime = 0;
    zo::particleManager->Update();
    EXPECT_EQ(smoke->particles.size(), live);
    // Five frames of 0.1 seconds have run but the oldest particle is 0.4 old, so one of them did
    // not age it. The update with a frame time of 0 must add nothing to that.
    EXPECT_FLOAT_EQ(smoke->particles.front().age, 0.4f);
}

TEST(ParticleSystem, CloneOfThePlainSystemIsANewEmptyOne)
{
    x::H<zo::ParticleSystem> plain(new zo::ParticleSystem);
    x::H<zo::ParticleSystem> copy = plain->Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.GetPtr(), plain.GetPtr());
    EXPECT_EQ(copy->GetClass(), zo::ParticleSystem::GetStaticClass());
    // The box is filled beforehand so that the call has to overwrite it: a system without
    // particles reports the default box instead of leaving the caller's value.
    x::Box_<float> bounds{{1, 1, 1}, {2, 2, 2}};
    copy->GetParticleBounds(bounds);
    EXPECT_EQ(bounds, x::Box_<float>());
    EXPECT_FALSE(copy->IsFinished());
}

TEST_F(ParticleManager, TheFrameMakesMeshAndManagerAndTheParticlePhaseDrawsThroughThem)
{
    // The fixture has already made both globals. They are dropped first so that what is found
    // afterwards can only come from CreateParticleGlobals.
    zo::particleMesh.Reset();
    zo::particleManager.Reset();
    zo::CreateParticleGlobals();
    ASSERT_TRUE(zo::particleMesh && zo::particleManager);
    EXPECT_NE(zo::GetPipelineParticles(), nullptr);

    std::string journal;
    zo::particleManager->Add(x::H<zo::ParticleSystem>(new Scripted('a', 5, journal)));
    // The view moves the world by +5 along z, so its inverse, the camera matrix, has -5 there.
    Device().state.view = x::Matrix4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1);
    zo::ParticlePhase phase;
    phase.Render();
    // The phase draws without updating. Updating is left to UpdateParticleGlobals, which adds the
    // second entry to the journal further down.
    EXPECT_EQ(journal, "da");
    // The camera was taken from the view: the eye stands at -5 on z.
    EXPECT_EQ(zo::particleMesh->GetCameraMatrix().m[3][2], -5.0f);
    EXPECT_EQ(Device().state.world, x::Matrix4x4::Identity);

    zo::UpdateParticleGlobals();
    EXPECT_EQ(journal, "daua");
    // Releasing also clears the pointer the render pipeline draws through, so it cannot be left
    // pointing at a destroyed manager.
    zo::ReleaseParticleGlobals();
    EXPECT_FALSE(zo::particleMesh || zo::particleManager);
    EXPECT_EQ(zo::GetPipelineParticles(), nullptr);
    zo::UpdateParticleGlobals();   // nothing left to update
    EXPECT_EQ(journal, "daua");
}

TEST_F(ParticleManager, TheShippedSpriteEffectFramesTheParticlePhase)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // A copy in a folder of its own: the source tree is never the current folder.
    test::TempFolder folder;
    // Read and written as raw bytes, so that the copy is the same as the shipped effect, line
    // endings included.
    std::ifstream in(std::string(source) + "/data/effects/sprites.fx", std::ios::binary);
    ASSERT_TRUE(in);
    folder.MakeFolder("effects");
    folder.Write("effects/sprites.fx", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // The folder, the pack and the effect part factories must be in place before
    // CreateParticleGlobals, because the mesh loads its effect while it is being made.
    pf::SetCurrentFolder(folder.Native());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    zo::InstallEffectPartFactories();
    zo::CreateParticleGlobals();
    ASSERT_TRUE(zo::particleMesh->effect && zo::particleMesh->effect->GetInterface());
    // Drops the calls made while loading, so that the states found below come from the phase
    // alone.
    script->calls.clear();
    zo::ParticlePhase phase;
    phase.Render();
    const std::vector<std::string> blends = script->Calls("SetRenderState(27,");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends.front(), "SetRenderState(27,1)") << "blended by the quads' alpha";
    EXPECT_EQ(script->Calls("SetRenderState(14,").front(), "SetRenderState(14,0)") << "no depth written";
    // The factories and the pack manager are process-wide and would carry over into later tests.
    // The mesh and its effect are released while these still exist.
    zo::ReleaseParticleGlobals();
    zo::SetEffectParamFactories(nullptr);
    zo::SetEffectPassConditionFactories(nullptr);
    x::g_PackManager.Reset();
}

} // namespace
