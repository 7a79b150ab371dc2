// The game screen's level effect where the client's build leaves it, compiled on the
// OpenGL device under the test display as the game loads it.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoPipeline.h"
#include "platform/os/pfFiles.h"
#include "tests/support/EngineGl.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef VK_CLIENT_DATA_DIR

namespace {

class LevelEffectGL : public test::EngineGlTest<32> {
protected:
    void SetUp() override
    {
        EngineGlTest::SetUp();
        if (!Ready())
            return;
        before_ = std::filesystem::current_path();
        pf::SetCurrentFolder(VK_CLIENT_DATA_DIR);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        zo::InstallEffectPartFactories();
        // The pipeline stands before any effect loads, as in the game.
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
    }
    void TearDown() override
    {
        zo::SetGlobalPipeline(nullptr);
        zo::SetEffectParamFactories(nullptr);
        zo::SetEffectPassConditionFactories(nullptr);
        x::g_PackManager.Reset();
        if (!before_.empty())
            pf::SetCurrentFolder(before_.string());
        EngineGlTest::TearDown();
    }

private:
    std::filesystem::path before_;
};

TEST_F(LevelEffectGL, CompilesWithItsSharedAmbient)
{
    if (!Ready())
        return;
    x::H<zo::Effect> effect;
    zo::LoadEffect(effect, u"scene\\level.fx", false, true);
    ASSERT_TRUE(effect && effect->GetInterface());
    EXPECT_NE(effect->GetDefaultTechnique(), nullptr);
    // Its ambient lives in the effect pool, where the scenes' effects share it.
    pf::D3DXHANDLE ambient = effect->GetInterface()->GetParameterByName(nullptr, "g_vAmbient");
    ASSERT_NE(ambient, nullptr);
    EXPECT_NE(effect->GetParameterDesc(ambient).Flags & pf::D3DXPARAMETER_SHARED, 0u);
    EXPECT_FLOAT_EQ(effect->GetVector(ambient).z, 0.27f);
}

} // namespace

#endif
