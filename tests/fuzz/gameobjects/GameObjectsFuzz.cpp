// Random bytes as a game object file: read through the pack manager as a node's props
// file is read, then, when it is a game object, put on a node that has a matrix
// controller and a spline child, initialised (a character's skeleton files lie in the
// data folder) and run for one frame: updated and culled.
#include "base/xException.h"
#include "base/xObjectXml.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoSplineNode.h"
#include "game/objects/game_object.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/objects/FuzzObjects.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char* kFuzzBlender = R"(<AnimBlender><Root><AnimBlenderChannelSet name="All"><Channels>
<AnimBlenderChannel name="Idle" filename=""/><AnimBlenderChannel name="Walk" filename=""/>
<AnimBlenderChannel name="Fight" filename=""/></Channels></AnimBlenderChannelSet></Root></AnimBlender>
)";

// The character the fixtures name: "chars\hero", a skin of two bones, the leg colliding.
void WriteCharacter()
{
    fuzz::WriteFile("chars/hero/animations.xml", kFuzzBlender);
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

x::H<zo::Node> ActorPlace()
{
    using Curve = zo::SplineNode::Curve;
    x::H<zo::Node> node(new zo::Node);
    node->maxName = u"Room\\Hero";
    node->SetControl(new zo::MatrixC);
    x::H<Curve> curve(new Curve);
    curve->keys.resize(2);
    curve->keys[1].time = 1;
    curve->keys[1].value = curve->keys[1].in = curve->keys[1].out = {10, 0, 0};
    curve->PreCalc();
    x::H<zo::SplineNode> path(new zo::SplineNode);
    path->SetControl(new zo::MatrixC);
    path->SetCurve(curve.GetPtr());
    node->AddChild(path.GetPtr());
    return node;
}

void RunOneFrame(x::ManipulatedObject* loaded)
{
    auto* object = x::DynamicCast<g::GameObject>(loaded);
    if (!object)
        return;
    x::H<zo::Node> node = ActorPlace();
    node->SetNodeControl(object);
    try {
        object->Init();
    } catch (const x::Exception&) {
    }
    zo::FrameTime = 0.1f;
    try {
        node->Update();
        node->RenderPass();
    } catch (const x::Exception&) {
    }
    node->SetNodeControl(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::UseDataPack(), WriteCharacter(), zo::Camera::current = new zo::Camera, true);
    (void)ready;
    if (size > 1 << 16)
        return 0;
    fuzz::WriteFile("objects/object.xml", data, size);
    x::H<zo::Node> loading(new zo::Node);
    x::H<x::ManipulatedObject> loaded;
    zo::Node::loadingNode = loading.GetPtr();
    try {
        loaded = x::LoadObject(u"objects\\object.xml");
    } catch (const x::Exception&) {
    }
    zo::Node::loadingNode = nullptr;
    x::ReferenceManager::Instance().ResolvePending();
    RunOneFrame(loaded.GetPtr());
    fuzz::Unlink(loaded.GetPtr());
    return 0;
}
