// The table's hand-written effects and its generated scene on the OpenGL device under
// Xvfb, as the game loads them: every effect compiles with its techniques and its texture
// files, and the scene's materials find their effects, all without an error line.
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectTextureParam.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "tools/datagen/table_scene.h"

#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"

#include <gtest/gtest.h>

namespace {

using OnOpenGL = datatest::DataEngine<datatest::DataDevice::OpenGL>;

TEST_F(OnOpenGL, EveryTableEffectAndTheTableSceneLoadWithoutAnErrorLine)
{
    for (const char16_t* name : datagen::kTableEffects) {
        SCOPED_TRACE(x::ToNarrow(name));
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, name, false, true);
        ASSERT_NE(effect, nullptr);
        EXPECT_NE(effect->GetInterface(), nullptr);
        // A texture named by the effect came from the file beside it.
        for (const x::H<zo::EffectParam>& p : effect->GetParameters()) {
            auto* texture = dynamic_cast<zo::EffectTextureParam*>(p.GetPtr());
            if (texture && texture->GetScope() == zo::EffectParamScope::Effect) {
                EXPECT_NE(texture->GetTexture(), nullptr) << x::ToNarrow(texture->GetName());
            }
        }
    }
    EXPECT_EQ(program->Errors(), "");
    x::H<zo::Scene> scene = zo::LoadSceneFile(u"SnookerTable\\scene.sff");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(program->Errors(), "");
}

} // namespace
