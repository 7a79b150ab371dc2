// The camera manipulators inside the program state's frame: made and released with the
// state, their input gated by the console and the tool switches, applied in order.
#include "CameraFixture.h"

#include "engine/devices/zoGameState.h"
#include "engine/devices/zoStateServices.h"
#include "engine/scene/collision/ceStatistics.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "engine/scene/zoFreeFlyCameraManipulator.h"
#include "engine/scene/zoNode.h"
#include "script/console/zoConsolePrint.h"

namespace {

using cameratest::ExpectNear;
using cameratest::V3;

// Runs whole frames of the program state and watches the camera manipulators it owns. Each frame
// polls the devices, sets the frame time and lets the state read input, update the manipulators
// and apply them to the current camera. Console switches and the tool modes decide which
// manipulator reads input, and an open console holds it back too. The manipulators are reached
// through global getters that are null unless a state is alive, so every test makes its state
// after the services are connected.
class Console : public zo::ConsoleOutput {
public:
    bool IsShown() const override { return shown; }
    void Print(const std::u16string&) override {}
    bool shown = false;
};

class CameraState : public cameratest::CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        zo::ConnectSceneStateServices();
    }
    void TearDown() override
    {
        zo::DisconnectSceneStateServices();
        zo::SetConsoleOutput(nullptr);
        CameraFixture::TearDown();
    }
    // One program frame: the devices polled, then the state's phases.
    void Frame(zo::GameState& state, float dt = 0.1f)
    {
        // Polling comes first because the state reads what the last poll left; the other way
        // round, keys would act a frame late.
        Poll();
        zo::FrameTime = dt;
        state.Frame();
    }
    V3 CameraEye() const { return zo::Camera::current->GetEye(); }
};

TEST_F(CameraState, MakesAndReleasesTheManipulators)
{
    EXPECT_EQ(zo::GetFreeFlyCameraManipulator(), nullptr);
    {
        zo::GameState state;
        EXPECT_NE(zo::GetFreeFlyCameraManipulator(), nullptr);
        EXPECT_NE(zo::GetFlyAroundCameraManipulator(), nullptr);
        EXPECT_NE(zo::GetArcBallCameraManipulator(), nullptr);
        EXPECT_NE(zo::Camera::current.Get(), nullptr);
        EXPECT_NE(ce::statistics.GetPtr(), nullptr);
        ce::statistics->boxBoxTests = 5;
        Frame(state);
        EXPECT_EQ(ce::statistics->boxBoxTests, 0) << "reset every frame";
    }
    EXPECT_EQ(zo::GetFreeFlyCameraManipulator(), nullptr);
    EXPECT_EQ(zo::GetArcBallCameraManipulator(), nullptr);
    // The fixture had set a camera before the state was made, yet none is left: the state's end
    // clears the current camera too.
    EXPECT_EQ(zo::Camera::current.Get(), nullptr);
    EXPECT_EQ(ce::statistics.GetPtr(), nullptr);
}

TEST_F(CameraState, FreeFlyFliesOnlyOutsideTheTools)
{
    zo::GameState state;
    zo::FreeFlyCameraManipulator& ff = *zo::GetFreeFlyCameraManipulator();
    Hold(pf::kKeyW);
    Frame(state);
    EXPECT_EQ(ff.keys, 0u) << "switch off";
    ExpectNear(CameraEye(), {0, 0, 0}, 0);

    SetBool(u"misc:freeFly", true);
    // Taking over and moving happen in the same frame, so the eye is already at 3.25 * 0.1 =
    // 0.325, and the next frame doubles that.
    Frame(state);   // takes over the camera at the origin, looking along +Z, and moves
    ExpectNear(CameraEye(), {0, 0, 3.25f * 0.1f});
    Frame(state);
    ExpectNear(CameraEye(), {0, 0, 2 * 3.25f * 0.1f});

    // Tool modes: the state reads no input, but the camera keeps its last keys.
    const struct {
        const char16_t* name;
        bool freeFlyReads;
    } gates[] = {{u"misc:selectObjectMode", false}, {u"misc:selectWindowMode", false},
                 {u"misc:showPropertyPanel", false}};
    for (const auto& g : gates) {
        SCOPED_TRACE(std::string(g.name, g.name + std::char_traits<char16_t>::length(g.name)));
        SetBool(g.name, true);
        // The key is let go while the tool mode is on. A read would clear the bit, so a bit still
        // set proves that no read took place.
        Hold(pf::kKeyW, false);
        Frame(state);
        EXPECT_NE(ff.keys, 0u);
        SetBool(g.name, false);
        // With the mode off again, holding the key and running a frame sets the bit anew, so the
        // next mode starts from the same state.
        Hold(pf::kKeyW);
        Frame(state);
    }
    Console console;
    console.shown = true;
    zo::SetConsoleOutput(&console);
    Hold(pf::kKeyW, false);
    Frame(state);
    EXPECT_NE(ff.keys, 0u) << "console open";
    console.shown = false;
    // The key was released while the console was open. Closing it is enough for the next frame to
    // notice, with no new key event.
    Frame(state);
    EXPECT_EQ(ff.keys, 0u);
}

TEST_F(CameraState, ArcBallReadsInObjectModeAndTheLaterManipulatorWins)
{
    zo::GameState state;
    zo::ArcBallCameraManipulator& ab = *zo::GetArcBallCameraManipulator();
    SetBool(u"misc:arcBall", true);
    SetBool(u"misc:selectObjectMode", true);
    Wheel(-120);
    Frame(state);
    EXPECT_GT(ab.GetDistance(), 2.0f) << "object mode stops only the free-fly camera";
    SetBool(u"misc:selectObjectMode", false);

    // Fly-around, then free-fly, then arc-ball: the last one's view is the camera's.
    x::H<zo::Node> eye(new zo::Node), target(new zo::Node);
    x::Matrix4x4 m;
    m.m[3][0] = 5;
    eye->SetWorldMatrix(m);
    zo::GetFlyAroundCameraManipulator()->SetEyeNode(eye.GetPtr());
    zo::GetFlyAroundCameraManipulator()->SetTargetNode(target.GetPtr());
    // Fly-around and arc-ball both give a view in this frame, and the arc-ball's is left because
    // it is applied later. With its switch off, the fly-around view shows through, with the eye at
    // x = 5.
    Frame(state);
    ExpectNear(zo::Camera::current->GetView(), ab.GetView());
    SetBool(u"misc:arcBall", false);
    Frame(state);
    ExpectNear(CameraEye(), {5, 0, 0});
    SetBool(u"misc:freeFly", true);
    // The switch has just changed, so free-fly starts from the camera's present view. No key is
    // held, so it stays there.
    Frame(state);
    ExpectNear(zo::Camera::current->GetView(), zo::GetFreeFlyCameraManipulator()->GetView());
    ExpectNear(CameraEye(), {5, 0, 0});   // free-fly took over the fly-around view
}

} // namespace
