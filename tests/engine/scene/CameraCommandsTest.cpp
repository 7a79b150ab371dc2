// The console's camera commands on the fly-around camera and the current scene's nodes.
#include "CameraFixture.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/devices/zoStateServices.h"
#include "engine/scene/zoCameraManipulatorCommands.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoScene.h"
#include "script/console/zoConsolePrint.h"
#include "script/xScriptInterpreter.h"

#include <string>
#include <vector>

namespace {

// Runs the console's camera commands as script text and compares the exact lines they print. Setup
// installs the commands, sends console output to a recorder of lines and connects the scene state
// services. A command then works on shared globals: the fly-around camera, the current scene and
// the current camera, which teardown has to clear again. The fly-around camera is there only after
// a test has had the state scene create it. Nodes carry a controller that records its values,
// which shows the nodes a command reached.
class Lines : public zo::ConsoleOutput {
public:
    bool IsShown() const override { return true; }
    void Print(const std::u16string& text) override { lines.push_back(text); }
    std::vector<std::u16string> lines;
};

// A controller that keeps the speed and phase it is given, and may fail when given them.
class KeptC : public zo::MatrixC {
public:
    void SetPlaybackSpeed(float value) override
    {
        // Both throws come before the store, so a refused value leaves the old speed in place.
        // Mode 1 throws the library's exception with a text, mode 2 a plain int that has none; the
        // commands print a different line for each.
        if (failWith == 1)
            throw x::Exception(u"speed refused");
        if (failWith == 2)
            throw 7;
        speed = value;
    }
    void SetTime(float value) override { time = value; }
    // The tests pass positive values only, so -1 means that no command has set this controller.
    float speed = -1, time = -1;
    int failWith = 0;
};

class CameraCommands : public cameratest::CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        zo::InstallCameraCommands();
        zo::SetConsoleOutput(&out);
        zo::ConnectSceneStateServices();
    }
    // The state scene is released while its pointer can still be had from the services, before
    // they are disconnected. This also runs after tests that never called Create, so Release has
    // to cope with that.
    void TearDown() override
    {
        zo::Scene::current = nullptr;
        if (zo::StateScene* scene = zo::GetStateServices().scene)
            scene->Release();
        zo::DisconnectSceneStateServices();
        zo::SetConsoleOutput(nullptr);
        CameraFixture::TearDown();
    }
    // Returns only the lines of this call, as the earlier ones are cleared first. An x::Exception
    // that leaves the compile or the run becomes a line starting with "raised: ", so a script
    // error fails the comparison with its text. Other exception types pass through to the test
    // framework.
    std::vector<std::u16string> Run(const std::u16string& text)
    {
        out.lines.clear();
        try {
            env->GetModule().Compile(text);
            env->GetModule().Run(x::script::kRunSilent);
        } catch (const x::Exception& e) {
            out.lines.push_back(u"raised: " + e.GetText());
        }
        return out.lines;
    }
    static void MakeCameras() { zo::GetStateServices().scene->Create(); }
    // The temporary handle to the controller ends with its statement, after which the node's own
    // reference keeps the controller alive.
    static x::H<zo::Node> Typed(const std::u16string& type, zo::Node* parent)
    {
        x::H<zo::Node> node(new zo::Node);
        node->type = type;
        node->SetControl(x::H<zo::MatrixC>(new KeptC).GetPtr());
        parent->AddChild(node.GetPtr());
        return node;
    }

    Lines out;
};

using L = std::vector<std::u16string>;

TEST_F(CameraCommands, WithoutTheFlyAroundCameraEachSaysSo)
{
    EXPECT_EQ(Run(u"camera:Bind(\"eye\", \"target\");"), (L{u"Couldn't bind camera. No fly around camera"}));
    EXPECT_EQ(Run(u"camera:Unbind();"), (L{u"Couldn't unbind camera. No fly around camera"}));
    EXPECT_EQ(Run(u"camera:SetPlaybackSpeed(2.0);"), (L{u"Couldn't change speed. No fly around camera"}));
    EXPECT_EQ(Run(u"camera:SetTimePhase(2.0);"), (L{u"Couldn't change phase. No fly around camera"}));
}

TEST_F(CameraCommands, BindFindsTheNodesByTypeInTheCurrentScene)
{
    MakeCameras();
    zo::FlyAroundCameraManipulator& camera = *zo::GetFlyAroundCameraManipulator();
    // The camera exists by now but the scene does not, so the message moves on to the next thing
    // missing.
    EXPECT_EQ(Run(u"camera:Bind(\"eye\", \"target\");"), (L{u"Couldn't bind camera. No scene"}));

    zo::Scene::current = new zo::Scene;
    zo::Node* root = zo::Scene::current->GetRoot();
    x::H<zo::Node> eye1 = Typed(u"eye", root);
    // The target hangs below the first eye node, so the search has to go deeper than the root's
    // children. The second eye node, added later, shows that the first match is taken.
    x::H<zo::Node> target = Typed(u"target", eye1.GetPtr());
    x::H<zo::Node> eye2 = Typed(u"eye", root);
    EXPECT_EQ(Run(u"camera:Bind(\"nothing\", \"nothing\");"), (L{u"Target node not found"}))
        << "the target is reported even when the eye is missing too";
    EXPECT_EQ(Run(u"camera:Bind(\"nothing\", \"target\");"), (L{u"Eye node not found"}));
    EXPECT_EQ(camera.GetEyeNode(), nullptr);
    EXPECT_EQ(Run(u"camera:Bind(\"eye\", \"target\");"), L{});
    EXPECT_EQ(camera.GetEyeNode(), eye1.GetPtr());
    EXPECT_EQ(camera.GetTargetNode(), target.GetPtr());

    EXPECT_EQ(Run(u"camera:SetPlaybackSpeed(2.5);"), L{});
    EXPECT_EQ(Run(u"camera:SetTimePhase(0.75);"), L{});
    for (const x::H<zo::Node>& node : {eye1, target}) {
        auto* control = static_cast<KeptC*>(node->GetControl());
        EXPECT_EQ(control->speed, 2.5f);
        EXPECT_EQ(control->time, 0.75f);
    }
    // The second eye node has the right type but was not bound, so the speed of 2.5 must not reach
    // it.
    EXPECT_EQ(static_cast<KeptC*>(eye2->GetControl())->speed, -1.0f);

    EXPECT_EQ(Run(u"camera:Unbind();"), L{});
    EXPECT_EQ(camera.GetEyeNode(), nullptr);
    EXPECT_EQ(camera.GetTargetNode(), nullptr);
    EXPECT_EQ(Run(u"camera:SetPlaybackSpeed(1.0);"), L{}) << "no nodes: nothing to set";
}

TEST_F(CameraCommands, SetParamsGivesTheCurrentCameraAPerspectiveOrSaysThereIsNone)
{
    struct Case {
        const char16_t* call;
        float fieldOfView, ratio;
    };
    const Case cases[] = {
        {u"camera:SetParams(1.0, 0.75);", 1.0f, 0.75f},
        {u"camera:SetParams(0.5, 1.25);", 0.5f, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.call));
        EXPECT_EQ(Run(c.call), L{});
        x::Matrix4x4 expected;
        // The script gives only the first two values; 0.1 and 10000 are the command's own. No
        // fly-around camera was made here, so the command needs just the current camera.
        expected.SetPerspectiveFov(c.fieldOfView, c.ratio, 0.1f, 10000.0f);
        const x::Matrix4x4 projection = zo::Camera::current->GetProjection();
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_FLOAT_EQ(projection.m[row][column], expected.m[row][column]) << row << column;
    }

    zo::Camera::current = nullptr;
    EXPECT_EQ(Run(u"camera:SetParams(1.0, 0.75);"), (L{u"Couldn't set camera params. No camera"}));
}

TEST_F(CameraCommands, FailuresArePrintedAndGoNoFurther)
{
    MakeCameras();
    zo::Scene::current = new zo::Scene;
    zo::Node* root = zo::Scene::current->GetRoot();
    x::H<zo::Node> eye = Typed(u"eye", root);
    x::H<zo::Node> target = Typed(u"target", root);
    zo::GetFlyAroundCameraManipulator()->SetEyeNode(eye.GetPtr());
    zo::GetFlyAroundCameraManipulator()->SetTargetNode(target.GetPtr());
    static_cast<KeptC*>(eye->GetControl())->failWith = 1;
    // The exact match also shows that the exception stayed inside the command, since Run would
    // otherwise have added a "raised: " line.
    EXPECT_EQ(Run(u"camera:SetPlaybackSpeed(3.0);"), (L{u"Error: speed refused"}));
    static_cast<KeptC*>(eye->GetControl())->failWith = 2;
    EXPECT_EQ(Run(u"camera:SetPlaybackSpeed(3.0);"), (L{u"Unknown error."}));
    // The node without a controller is passed over.
    eye->SetControl(nullptr);
    EXPECT_EQ(Run(u"camera:SetPlaybackSpeed(4.0);"), L{});
    EXPECT_EQ(static_cast<KeptC*>(target->GetControl())->speed, 4.0f);
}

} // namespace
