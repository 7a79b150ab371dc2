/*
 * Runs zo::GameState one frame at a time on a recording device and checks which calls a frame
 * makes, in what order, and what frame time each hook sees. The hooks and the services write into
 * one list, so their interleaving can be compared as a whole, while the device's calls go to the
 * script's own list. Frame() empties both lists, sets the global frame times, runs the state and
 * returns the service calls; DeviceCalls() then reads the device side of that same frame. The
 * frame times and the console output are globals, so tests must leave them reset. The last test
 * works without the device, on a state of its own.
 */
#include "base/xException.h"
#include "engine/devices/zoGameState.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/os/pfPath.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptVar.h"
#include "DeviceFixture.h"
#include "tests/support/RecordingStateServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The services write this as 0.020000, the text the expected lists compare with.
constexpr float kFrameTime = 0.02f;

// A state that writes each hook with the frame time it saw.
class HookState : public zo::GameState {
public:
    explicit HookState(test::RecordingStateServices& services) : services_(services) {}
    bool IsTimeRunning() override { return timeRunning; }
    void OnPrepare() override { services_.AddTimed("OnPrepare"); }
    void OnUpdate() override { services_.AddTimed("OnUpdate"); }
    void OnRenderScene() override
    {
        // Written before the throw, so a failing frame still shows that the scene hook was
        // reached.
        services_.AddTimed("OnRenderScene");
        if (failScene)
            throw x::Exception(u"scene went wrong");
    }
    void OnRenderHUD() override { services_.AddTimed("OnRenderHUD"); }
    void OnRenderMenu() override { services_.AddTimed("OnRenderMenu"); }
    void OnPresent() override { services_.AddTimed("OnPresent"); }

    // Returned by IsTimeRunning(); while false, the hooks other than OnRenderMenu are expected to
    // see a frame time of 0.
    bool timeRunning = true;
    bool failScene = false;

private:
    // Held by reference, so the services must be built before the state and destroyed after it.
    test::RecordingStateServices& services_;
};

// A console that reports itself open and drops what is printed, which is all the state needs to
// see to stop the time.
class ShownConsole : public zo::ConsoleOutput {
public:
    bool IsShown() const override { return shown; }
    void Print(const std::u16string&) override {}
    bool shown = true;
};

// The state on the recording device: the services write their calls, the device's go to
// the recording script.
class GameStateTest : public test::DeviceFixture {
protected:
    // The two rates differ on purpose: rateMeter's 59.5 is the number the fps text shows, while
    // frameMeter's is the one tool mode looks at, and 30 is high enough to keep the scene running.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        env = environment;
        program->active = true;
        program->frameMeter.rate = 30;
        program->rateMeter.rate = 59.5;
    }
    void TearDown() override
    {
        // These globals outlive the fixture. A test that leaves early through an exception would
        // otherwise hand the next one a pointer to a console already gone from the stack.
        zo::SetConsoleOutput(nullptr);
        zo::FrameTime = 0;
        zo::FrameTimeD = 0;
        env = nullptr;
        DeviceFixture::TearDown();
    }

    void Set(const char16_t* name, bool value) { SetBool(name, value); }

    // The device's frame calls of the last frame.
    std::vector<std::string> DeviceCalls() const
    {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. No call can begin with two of the names, so each is kept at most once and in its
        // recorded order. SetTexture calls count only when their first argument is 0.
        std::vector<std::string> out;
        for (const std::string& call : script->calls) {
            for (const char* name : {"Clear(", "BeginScene(", "EndScene(", "Present(", "SetTexture(0,"}) {
                if (call.rfind(name, 0) == 0)
                    out.push_back(call);
            }
        }
        return out;
    }

    // One frame; the calls it made, keeping only those the filter names (all when empty).
    std::vector<std::string> Frame(const std::vector<std::string>& only = {})
    {
        // Both lists are emptied first, so calls made by SetUp, by an earlier frame or between two
        // frames never mix into the result.
        services.calls.clear();
        script->calls.clear();
        // Set anew for each frame, so whatever an earlier frame left in the globals has no effect
        // on this one.
        zo::FrameTime = kFrameTime;
        zo::FrameTimeD = kFrameTime;
        state.Frame();
        if (only.empty())
            return services.calls;
        std::vector<std::string> kept;
        for (const std::string& call : services.calls) {
            // The filter compares the word before the first space: "OnUpdate 0.020000" is kept by
            // "OnUpdate". A call without a space, such as "BeginFrame", is compared whole, because
            // substr takes everything when find returns npos.
            const std::string word = call.substr(0, call.find(' '));
            if (std::find(only.begin(), only.end(), word) != only.end())
                kept.push_back(call);
        }
        return kept;
    }

    x::H<zo::Environment> env;
    // Members are built in this order and destroyed in reverse, so the state finds the services
    // ready when it is made and still there when it releases its objects.
    test::RecordingStateServices services;
    HookState state{services};
};

// DrawConsole is a service call and not a hook, but it is listed because its frame time is checked
// beside theirs. The order here does not matter, as Frame() keeps the order of the calls.
const std::vector<std::string> kHooks = {"OnPrepare",    "OnUpdate",    "OnRenderScene", "OnRenderHUD",
                                         "OnRenderMenu", "DrawConsole", "OnPresent"};

TEST_F(GameStateTest, OneFrameInPhaseOrder)
{
    // The panel and the fps text are switched on so that their calls appear. The 7 particles must
    // show up twice, in "nParticles=7" and at the end of the fps line.
    services.ShowPanel(true);
    services.liveParticles = 7;
    Set(u"gfx:showFPS", true);
    // Sections nest: RenderHUD and RenderMenu open and close inside RenderUI, whose own EndSection
    // follows EndImages. Every BeginSection has its EndSection, seven of each, and a change that
    // unbalances them shows up here.
    const std::vector<std::string> expected = {
        "BeginFrame", "BeginSection Prepare", "PanelText nParticles=7", "ReportSections", "OnPrepare 0.020000",
        "EndSection", "BeginSection Update", "UpdateFreeFly", "UpdateArcBall", "PanelText frameTime=0.020000",
        "ResetCollisionStatistics", "OnUpdate 0.020000", "UpdateParticles", "EndSection",
        "BeginSection RenderScene", "ApplyCamera", "OnRenderScene 0.020000", "RenderPanelLines",
        "PrintCollisionStatistics", "EndSection", "BeginSection RenderUI", "BeginImages",
        "RenderPanelLabels", "BeginSection RenderHUD", "OnRenderHUD 0.020000", "EndSection",
        "BeginSection RenderMenu", "OnRenderMenu 0.020000", "EndSection",
        "DrawConsoleText 450 0 59.50 fps 7", "RenderPanel", "DrawConsole 0.020000", "EndImages", "EndSection",
        "BeginSection Present", "ClearPanelFrame", "OnPresent 0.020000", "EndSection", "EndFrame"};
    std::vector<std::string> calls = Frame();
    // The device adds its frame statistics to the panel when the scene begins.
    std::erase_if(calls, [](const std::string& c) {
        // Matched by prefix, so the test does not depend on the numbers the device reports.
        return c.rfind("PanelText triangleCount", 0) == 0 || c.rfind("PanelText drawPrimitiveCount", 0) == 0 ||
               c.rfind("PanelText batches", 0) == 0;
    });
    EXPECT_EQ(calls, expected);
    // Colour and depth, then stencil; the fps text draws without a texture.
    EXPECT_EQ(DeviceCalls(), (std::vector<std::string>{"Clear(0x3,0x0,1,0)", "Clear(0x4,0x0,1,0)", "BeginScene()",
                                                       "SetTexture(0,null)", "EndScene()", "Present()"}));
}

TEST_F(GameStateTest, StoppedTimeShowsOnlyToTheMenuAndTheConsole)
{
    // The console open: the game's own hooks see 0, the menu and the console the frame.
    ShownConsole console;
    // The pointer is to a local object, so it is taken back below before the test goes on without
    // a console.
    zo::SetConsoleOutput(&console);
    EXPECT_EQ(Frame(kHooks), (std::vector<std::string>{"OnPrepare 0.000000", "OnUpdate 0.000000",
                                                       "OnRenderScene 0.000000", "OnRenderHUD 0.000000",
                                                       "OnRenderMenu 0.020000", "DrawConsole 0.020000",
                                                       "OnPresent 0.000000"}));
    EXPECT_EQ(Frame({"UpdateFreeFly", "UpdateArcBall"}), std::vector<std::string>{}) << "no camera moves in tool mode";
    zo::SetConsoleOutput(nullptr);

    // The same times must result from the state's own answer with no console open, so the two
    // causes are checked apart.
    state.timeRunning = false;
    EXPECT_EQ(Frame(kHooks), (std::vector<std::string>{"OnPrepare 0.000000", "OnUpdate 0.000000",
                                                       "OnRenderScene 0.000000", "OnRenderHUD 0.000000",
                                                       "OnRenderMenu 0.020000", "DrawConsole 0.020000",
                                                       "OnPresent 0.000000"}));
    // The next frame has its full time again: nothing of the stop is carried over.
    state.timeRunning = true;
    EXPECT_EQ(Frame({"OnUpdate", "OnRenderMenu"}),
              (std::vector<std::string>{"OnUpdate 0.020000", "OnRenderMenu 0.020000"}));
}

TEST_F(GameStateTest, ToolModeBelowFiveFpsStopsTheSceneUntilItEnds)
{
    // The steps share one state and build on each other: 30 runs, 4 stops the scene, 60 does not
    // bring it back, and only leaving tool mode does. An empty list means that OnUpdate is skipped
    // along with OnRenderScene, and it doubles as the expected IsSkippingScene(). Unlike the open
    // console, this tool mode leaves the frame time at 0.02.
    struct Step {
        bool toolMode;
        double fps;
        std::vector<std::string> calls;
    } steps[] = {
        {true, 30, {"OnUpdate 0.020000", "OnRenderScene 0.020000"}},
        {true, 4, {}},
        {true, 60, {}},   // the rate recovered: the scene stays stopped
        {false, 60, {"OnUpdate 0.020000", "OnRenderScene 0.020000"}},
        {false, 2, {"OnUpdate 0.020000", "OnRenderScene 0.020000"}},   // out of tool mode the rate does not matter
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fps);
        Set(u"misc:selectWindowMode", s.toolMode);
        program->frameMeter.rate = s.fps;
        EXPECT_EQ(Frame({"OnUpdate", "OnRenderScene"}), s.calls);
        EXPECT_EQ(state.IsSkippingScene(), s.calls.empty());
    }

    // Only the first of the tools that is on updates.
    Set(u"misc:selectWindowMode", true);
    // The rate is still 2 from the last step, so the tools must update and draw even at a rate
    // that stops the scene. With all three on, the property panel alone updates, yet each of them
    // draws.
    Set(u"misc:showPropertyPanel", true);
    Set(u"misc:selectObjectMode", true);
    EXPECT_EQ(Frame({"UpdatePropertyPanel", "UpdateWindowSelector", "UpdateObjectSelector", "DrawWindowSelector",
                     "DrawObjectSelector", "DrawPropertyPanel"}),
              (std::vector<std::string>{"UpdatePropertyPanel", "DrawWindowSelector", "DrawObjectSelector",
                                        "DrawPropertyPanel"}));
    Set(u"misc:selectWindowMode", false);
    Set(u"misc:showPropertyPanel", false);
    EXPECT_EQ(Frame({"UpdateObjectSelector", "UpdateFreeFly", "UpdateArcBall"}),
              (std::vector<std::string>{"UpdateObjectSelector", "UpdateArcBall"}))
        << "picking objects keeps the free-fly camera still";
}

// A window beside another program still shows what happens: the frame is drawn whole.
TEST_F(GameStateTest, InactiveProgramUpdatesAndDrawsAsAnActiveOne)
{
    const std::vector<std::string> hooks = {"OnPrepare", "OnUpdate",   "OnRenderScene", "OnRenderHUD",
                                            "OnRenderMenu", "DrawConsole", "OnPresent"};
    program->active = true;
    const std::vector<std::string> active = Frame(hooks);
    // Read before the next Frame(), which empties the device's list.
    const std::vector<std::string> activeCalls = DeviceCalls();
    program->active = false;
    EXPECT_EQ(Frame(hooks), active);
    EXPECT_EQ(DeviceCalls(), activeCalls);
    // Without this, two frames that both drew nothing would compare equal and pass.
    EXPECT_NE(std::find(active.begin(), active.end(), "OnRenderScene 0.020000"), active.end());

    // A lost device that cannot be reset yet still runs and presents the frame.
    program->active = true;
    script->cooperativeLevel.push_back(pf::D3DERR_DEVICELOST);
    script->cooperativeLevel.push_back(pf::D3DERR_DEVICELOST);
    Device().RestoreIfLost();
    EXPECT_EQ(Frame({"OnUpdate", "OnRenderScene"}),
              (std::vector<std::string>{"OnUpdate 0.020000", "OnRenderScene 0.020000"}));
    EXPECT_EQ(DeviceCalls().back(), "Present()");
}

TEST_F(GameStateTest, BoundKeysRunAtTheEndOfUpdate)
{
    // The order matters: the input must exist before its devices are collected, and the
    // environment must have them before the script that calls Bind runs.
    zo::CreateInput(true, true);
    zo::ConsoleDevices devices;
    zo::AddInputToConsole(devices);
    env->SetDevices(devices);
    env->GetModule().Compile(u"Bind(\"Mouse1\", \"non holding\", \"maxFPS = maxFPS + 1.0;\");");
    env->GetModule().Run(x::script::kRunSilent);
    // Checked before the frame, so a binding that was never made is told apart from one that did
    // not run.
    EXPECT_TRUE(zo::GetMouse()->GetKey(0).GetScript(zo::kKeyNonHolding).IsCompiled());
    // No button is down, so the "non holding" script runs without any event. One frame is one run,
    // which takes maxFPS from 0 to 1.
    Frame();
    EXPECT_EQ(env->FindVar<x::script::RealVar>(u"maxFPS")->Get(), 1.0);
    // The environment lets go of the devices before they are destroyed.
    env->SetDevices({});
    zo::DestroyInput();
}

TEST_F(GameStateTest, ASceneErrorClearsThePipelineReportsAndIsRaisedAgain)
{
    state.failScene = true;
    EXPECT_THROW(Frame(), x::Exception);
    // The exception leaves Frame() without a return value, so the recorded list is read directly,
    // from the failing hook on. The open section is still closed, while the UI and Present
    // sections and EndFrame do not follow.
    const std::vector<std::string> after(std::find(services.calls.begin(), services.calls.end(), "OnRenderScene 0.020000"),
                                         services.calls.end());
    EXPECT_EQ(after, (std::vector<std::string>{"OnRenderScene 0.020000", "EndSection", "ClearPipeline"}));
    EXPECT_EQ(DeviceCalls().back(), "EndScene()") << "the scene is ended before the error goes on";

    // Closed first, so that the whole text is in the file before it is read back.
    program->runLog.Close();
    std::ifstream file(pf::ResolvePath(program->runLog.GetFileName()), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string text;
    // Two bytes make one character, low byte first: 0x73 0x00 gives "s". The casts to uint8_t keep
    // a byte above 0x7F from turning negative and setting the high bits. An odd last byte is
    // ignored, and a file that cannot be opened gives an empty text, which fails the check below.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    EXPECT_NE(text.find(u"scene went wrong"), std::u16string::npos) << pf::Utf16ToUtf8(text);
}

TEST(GameStateObjects, MadeWithTheStateAndReleasedWithIt)
{
    // Declared outside the inner block: the state finds the services without being handed them, so
    // they must exist before it, and they must outlive it to record the release.
    test::RecordingStateServices services;
    {
        zo::GameState state;
        EXPECT_EQ(services.calls, (std::vector<std::string>{"CreateScene", "AddCurvesRamp"}));
    }
    EXPECT_EQ(services.calls.back(), "ReleaseScene");
}

} // namespace
