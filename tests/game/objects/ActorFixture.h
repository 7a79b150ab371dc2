#pragma once
// A character's files in a temporary data folder, written with the engine's own writers:
// a skin of two bones (the leg carries a box collider), a blender of three channels, and
// a room scene whose actor node has a spline child.
#include "tests/game/objects/ObjectsFixture.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoSkeletonManager.h"
#include "engine/scene/zoSplineNode.h"
#include "game/objects/actor.h"
#include "platform/os/pfFiles.h"
#include "tests/support/TempFolder.h"

namespace objtest {

inline constexpr const char* kHeroBlender = R"(<AnimBlender>
    <Root>
        <AnimBlenderChannelSet name="All">
            <Channels>
                <AnimBlenderChannel name="Idle" filename=""/>
                <AnimBlenderChannel name="Walk" filename=""/>
                <AnimBlenderChannel name="Fight" filename=""/>
            </Channels>
        </AnimBlenderChannelSet>
    </Root>
</AnimBlender>
)";

// A path of ten units along +x, two ahead of the origin in z.
inline x::H<zo::SplineNode> StraightPath(const std::u16string& name)
{
    using Curve = zo::SplineNode::Curve;
    x::H<Curve> curve(new Curve);
    curve->keys.resize(2);
    curve->keys[0].time = 0;
    curve->keys[0].value = {0, 0, 2};
    curve->keys[0].in = {0, 0, 2};
    curve->keys[0].out = {0, 0, 2};
    curve->keys[1].time = 1;
    curve->keys[1].value = {10, 0, 2};
    curve->keys[1].in = {10, 0, 2};
    curve->keys[1].out = {10, 0, 2};
    curve->PreCalc();
    x::H<zo::SplineNode> node(new zo::SplineNode);
    node->name = name;
    node->maxName = u"Room\\" + name;
    node->SetControl(new zo::MatrixC);
    node->SetCurve(curve.GetPtr());
    return node;
}

class ActorsTest : public ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        pf::GetCurrentFolder(previous_);
        ASSERT_EQ(pf::SetCurrentFolder(folder_.Native()), 0);
        folder_.MakeFolder("chars");
        folder_.MakeFolder("chars/hero");
        folder_.MakeFolder("scene");
        folder_.Write("chars/hero/animations.xml", kHeroBlender);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));

        x::H<zo::Scene> skin(new zo::Scene);
        skin->fileName = u"chars\\hero\\skin.sff";
        x::H<zo::BoneNode> root(new zo::BoneNode);
        root->name = u"Root";
        root->SetControl(new zo::MatrixC);
        x::H<zo::BoneNode> leg(new zo::BoneNode);
        leg->name = u"Root\\Leg";
        leg->SetControl(new zo::MatrixC);
        x::H<ce::Box> box(new ce::Box);
        box->SetHalfSize({0.1f, 0.5f, 0.1f});
        leg->SetCollider(box.GetPtr());
        root->AddChild(leg.GetPtr());
        skin->GetRoot()->AddChild(root.GetPtr());
        zo::SaveSceneFile(skin.GetPtr());
    }
    void TearDown() override
    {
        zo::SkeletonManager::Remove();
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(previous_);
        ObjectsTest::TearDown();
    }

    // The actor on a node placed at (1, 0, 3) with the path as its child, not yet
    // initialised.
    x::H<zo::Node> ActorNode(g::Actor* actor, bool withControl = true)
    {
        x::H<zo::Node> node(new zo::Node);
        node->name = u"Hero";
        node->maxName = u"Room\\Hero";
        if (withControl) {
            node->SetControl(new zo::MatrixC);
            node->GetControl()->SetMatrix(Translate(1, 0, 3));
        }
        node->AddChild(StraightPath(u"Path").GetPtr());
        node->SetNodeControl(actor);
        return node;
    }

    test::TempFolder folder_;
    std::string previous_;
};

} // namespace objtest
