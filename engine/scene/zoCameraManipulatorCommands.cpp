/*
 * Implements the console's camera commands. Each body pops its arguments, then does its work
 * inside Guarded, looking up the camera it needs and printing a message when something is missing.
 * Bind and Unbind choose the nodes the fly-around camera uses, the speed and phase commands drive
 * the controllers of those same nodes, and SetParams works on the current scene camera instead.
 */
#include "engine/scene/zoCameraManipulatorCommands.h"

#include "base/xException.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoNodeEnumerators.h"
#include "engine/scene/zoScene.h"
#include "script/console/zoCommands.h"
#include "script/console/zoConsolePrint.h"

namespace zo {

namespace {


// The camera commands report every failure on the console and never pass one on.
template <class F>
void Guarded(F body)
{
    try {
        body();
    } catch (const x::Exception& e) {
        ConsolePrint(u"Error: " + e.GetText());
    } catch (...) {
        ConsolePrint(u"Unknown error.");
    }
}

NodeList NodesOfType(Node* root, const std::u16string& type)
{
    // The nodes come in the order the tree is enumerated, and the list is empty when none matches.
    NodeByTypeEnumerator enumerator(type);
    root->Enumerate(&enumerator);
    return enumerator.nodes;
}

void Bind(x::script::Stack& stack)
{
    // The last argument is on top of the stack, so the target, given second, is popped first. Both
    // are popped before any check, so they leave the stack even when the command gives up.
    const std::u16string target = PopString(stack);
    const std::u16string eye = PopString(stack);
    Guarded([&] {
        FlyAroundCameraManipulator* camera = GetFlyAroundCameraManipulator();
        if (!camera) {
            ConsolePrint(u"Couldn't bind camera. No fly around camera");
            return;
        }
        Node* root = Scene::current ? Scene::current->GetRoot() : nullptr;
        if (!root) {
            ConsolePrint(u"Couldn't bind camera. No scene");
            return;
        }
        // Both searches finish before either node is set, so a name that is not found leaves the
        // earlier binding whole. When several nodes match, the first one enumerated is taken.
        const NodeList targets = NodesOfType(root, target);
        const NodeList eyes = NodesOfType(root, eye);
        if (targets.empty()) {
            ConsolePrint(u"Target node not found");
            return;
        }
        if (eyes.empty()) {
            ConsolePrint(u"Eye node not found");
            return;
        }
        camera->SetEyeNode(eyes.front().GetPtr());
        camera->SetTargetNode(targets.front().GetPtr());
    });
}

void Unbind(x::script::Stack&)
{
    Guarded([] {
        FlyAroundCameraManipulator* camera = GetFlyAroundCameraManipulator();
        if (!camera) {
            ConsolePrint(u"Couldn't unbind camera. No fly around camera");
            return;
        }
        camera->SetTargetNode(nullptr);
        camera->SetEyeNode(nullptr);
    });
}

// The eye node's controller, then the target node's, each when there is one.
template <class F>
void ForCameraControls(FlyAroundCameraManipulator& camera, F apply)
{
    // A node bound as both eye and target is visited twice, so apply should set a value rather
    // than add to one.
    for (Node* node : {camera.GetEyeNode(), camera.GetTargetNode()}) {
        if (node && node->GetControl())
            apply(*node->GetControl());
    }
}

void SetPlaybackSpeed(x::script::Stack& stack)
{
    const double speed = PopReal(stack);
    Guarded([&] {
        FlyAroundCameraManipulator* camera = GetFlyAroundCameraManipulator();
        if (!camera) {
            ConsolePrint(u"Couldn't change speed. No fly around camera");
            return;
        }
        // Reaches only the nodes bound at this moment; a node bound later keeps its own speed
        // until the command is given again.
        ForCameraControls(*camera, [&](MatrixC& control) { control.SetPlaybackSpeed(static_cast<float>(speed)); });
    });
}

void SetTimePhase(x::script::Stack& stack)
{
    const double time = PopReal(stack);
    Guarded([&] {
        FlyAroundCameraManipulator* camera = GetFlyAroundCameraManipulator();
        if (!camera) {
            ConsolePrint(u"Couldn't change phase. No fly around camera");
            return;
        }
        ForCameraControls(*camera, [&](MatrixC& control) { control.SetTime(static_cast<float>(time)); });
    });
}

void SetParams(x::script::Stack& stack)
{
    // Popped in reverse: the command takes the field of view first and the ratio second.
    const double ratio = PopReal(stack);
    const double fieldOfView = PopReal(stack);
    Guarded([&] {
        Camera* camera = Camera::current.Get();
        if (!camera) {
            ConsolePrint(u"Couldn't set camera params. No camera");
            return;
        }
        x::Matrix4x4 projection;
        // The last two values match those in Camera's constructor, so SetParams(0.75, 0.75) gives
        // back the projection a new camera starts with. SetProjection also rebuilds the frustum,
        // and the device gets the matrix at the camera's next Apply.
        projection.SetPerspectiveFov(static_cast<float>(fieldOfView), static_cast<float>(ratio), 0.1f, 10000.0f);
        camera->SetProjection(projection);
    });
}

} // namespace

void InstallCameraCommands()
{
    // The parameter list in each signature has to agree with the number, types and order of the
    // pops in its body.
    SetCommandBody(u"void camera:SetParams(real, real);", &SetParams);
    SetCommandBody(u"void camera:Bind(string, string);", &Bind);
    SetCommandBody(u"void camera:Unbind();", &Unbind);
    SetCommandBody(u"void camera:SetPlaybackSpeed(real);", &SetPlaybackSpeed);
    SetCommandBody(u"void camera:SetTimePhase(real);", &SetTimePhase);
}

} // namespace zo
