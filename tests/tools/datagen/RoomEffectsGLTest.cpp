// The room's, the actors' and the joints' hand-written effects and the generated files
// that name them, on the OpenGL device under Xvfb as the game loads them: every effect
// compiles with a technique, and the room, both skins, the crowd's figures and the joint
// markers load with their materials' effects, all without an error line.
#include "engine/render/zoEffect.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "game/table/snooker_room.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "tools/datagen/joint_markers.h"
#include "tools/datagen/room_scene.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using RoomOnOpenGL = datatest::DataEngine<datatest::DataDevice::OpenGL>;

// Every material under the node has its effect compiled.
int CompiledMaterials(zo::Node* root)
{
    int count = 0;
    std::function<void(zo::Node*)> walk = [&](zo::Node* node) {
        std::vector<zo::MeshInstance*> instances;
        if (auto* mesh = dynamic_cast<zo::MeshNode*>(node))
            for (const auto& instance : mesh->GetInstances())
                instances.push_back(instance.GetPtr());
        if (auto* bone = dynamic_cast<zo::BoneNode*>(node); bone && bone->index == 0 && bone->GetSkin())
            for (const auto& instance : bone->GetSkin()->GetInstances())
                instances.push_back(instance.GetPtr());
        for (zo::MeshInstance* instance : instances) {
            zo::Material* material = instance->GetMaterial();
            EXPECT_TRUE(material && material->GetEffect() && material->GetEffect()->GetInterface())
                << x::ToNarrow(node->name);
            ++count;
        }
        for (const x::H<zo::Node>& child : node->GetChildren())
            walk(child.GetPtr());
    };
    walk(root);
    return count;
}

TEST_F(RoomOnOpenGL, EveryEffectCompilesAndEveryFileFindsItsEffects)
{
    const char16_t* const effects[] = {datagen::kRoomEffects[0], datagen::kRoomEffects[1], u"actors\\man\\skinned.fx",
                                       u"actors\\man\\crowd.fx",    u"actors\\woman\\skinned.fx",
                                       u"actors\\woman\\crowd.fx",  datagen::kJointEffect};
    for (const char16_t* name : effects) {
        SCOPED_TRACE(x::ToNarrow(name));
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, name, false, true);
        ASSERT_NE(effect, nullptr);
        EXPECT_NE(effect->GetInterface(), nullptr);
        EXPECT_NE(effect->GetDefaultTechnique(), nullptr);
    }
    EXPECT_EQ(program->Errors(), "");

    x::H<zo::Scene> room = zo::LoadSceneFile(u"scene\\room\\scene.sff");
    ASSERT_NE(room, nullptr);
    // Floor, walls, stands, chairs, shades and banners.
    EXPECT_EQ(CompiledMaterials(room->GetRoot()), 6);
    std::vector<std::u16string> nodeFiles = {u"actors\\man\\skin.sff", u"actors\\woman\\skin.sff"};
    nodeFiles.insert(nodeFiles.end(), std::begin(g::SnookerRoom::kCrowdFiles), std::end(g::SnookerRoom::kCrowdFiles));
    nodeFiles.insert(nodeFiles.end(), std::begin(datagen::kJointFiles), std::end(datagen::kJointFiles));
    for (const std::u16string& name : nodeFiles) {
        SCOPED_TRACE(x::ToNarrow(name));
        x::H<zo::Node> node = zo::LoadNodeFile(name.c_str());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(CompiledMaterials(node.GetPtr()), 1);
    }
    EXPECT_EQ(program->Errors(), "");
}

} // namespace
