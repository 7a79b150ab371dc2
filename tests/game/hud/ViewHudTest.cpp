// The scene view of the HUD: its picking rays, its press flags under scripted input, and
// its drawing on the recording device, where every step it takes is one line of the
// device's call log.
#include "base/xException.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "game/hud/hud_view.h"
#include "tests/ui/ControlDrawFixture.h"
#include "tests/ui/UiFixture.h"
#include "platform/input/pfKeyCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

// Matrices here take row vectors, so the offset goes into the fourth row; the other rows stay as
// the default constructor leaves them.
x::Matrix4x4 Translation(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Compares each component with an absolute tolerance, which suits the unit vectors it is given:
// their components never exceed 1.
void ExpectNear(const V3& got, const V3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5);
    EXPECT_NEAR(got.y, want.y, 1e-5);
    EXPECT_NEAR(got.z, want.z, 1e-5);
}

TEST(ViewPicking, ScreenPointsBecomeUnitWorldDirections)
{
    // The rectangle spans 100 to 300 across and 100 to 200 down, so its centre is (200, 150).
    // Every case below is measured against these edges.
    x::H<g::GViewHUD> view(new g::GViewHUD);
    view->pos.SetOffset({100, 100});
    view->size.SetOffset({200, 100});
    // A node turned about y and lifted: its z axis is where the view looks.
    x::Matrix4x4 node;
    // The turn is what the directions must follow. The lift in the fourth row must leave them
    // alone, since a direction has no position.
    node.SetRotationY(0.3f);
    node.m[3][0] = 1, node.m[3][1] = 2, node.m[3][2] = 3;
    view->SetViewFromMatrix(node);
    // The rows of the node's matrix are its axes in world space: row 0 points right, row 1 up and
    // row 2 forward.
    const V3 right{node.m[0][0], node.m[0][1], node.m[0][2]}, up{node.m[1][0], node.m[1][1], node.m[1][2]};
    const V3 forward{node.m[2][0], node.m[2][1], node.m[2][2]};
    // The inverse of a projection's scale is the half extent of the view at distance one. With
    // half of 0.75 rad that is tan(0.375), about 0.394, so the right edge looks along forward +
    // 0.394 * right before normalising. The 2 to 1 shape of the rectangle plays no part, because
    // the projection is square.
    const float nx = 1 / view->projection.m[0][0], ny = 1 / view->projection.m[1][1];
    auto unit = [](V3 v) {
        v.Normalize();
        return v;
    };
    struct Case {
        const char* what;
        x::Vector2_<float> point;
        V3 direction;
    } cases[] = {
        {"the centre looks forward", {200, 150}, forward},
        {"the right edge at mid height", {300, 150}, unit(forward + right * nx)},
        {"the left edge", {100, 150}, unit(forward - right * nx)},
        {"the top edge", {200, 100}, unit(forward + up * ny)},
        {"the bottom right corner", {300, 200}, unit(forward + right * nx - up * ny)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const V3 d = view->ScreenToDirection(c.point);
        ExpectNear(d, c.direction);
        // Checked apart from the direction and more tightly: the result has to be normalised, not
        // merely point the right way.
        EXPECT_NEAR(d.Length(), 1, 1e-6);
    }
    // The projection it starts with: 0.75 rad wide, square, 0.005 to 5.
    EXPECT_NEAR(view->projection.m[0][0], 1 / std::tan(0.375f), 1e-5);
    EXPECT_NEAR(view->projection.m[1][1], 1 / std::tan(0.375f), 1e-5);
    // With near 0.005 and far 5 the scale is 5 / 4.995, about 1.001, and the offset in the next
    // check about -0.005005. Together they take z = 0.005 to depth 0 and z = 5 to depth 1.
    EXPECT_NEAR(view->projection.m[2][2], 5 / (5 - 0.005f), 1e-6);
    EXPECT_NEAR(view->projection.m[3][2], -0.005f * 5 / (5 - 0.005f), 1e-7);
    // Before any matrix the view is the identity: the centre looks along +z.
    x::H<g::GViewHUD> fresh(new g::GViewHUD);
    // Only the size is set, so with the window at the origin (25, 25) is its centre.
    fresh->size.SetOffset({50, 50});
    ExpectNear(fresh->ScreenToDirection({25, 25}), {0, 0, 1});
}

// Puts the view at (100, 100) to (300, 200) under a root that fills the screen. The id 7 and the
// name "view" are what the reported events are matched against. The first Step runs before any
// input, so each test starts with the windows already updated once.
class ViewPresses : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
        view = new g::GViewHUD;
        view->name = u"view";
        view->id = 7;
        view->pos.SetOffset({100, 100});
        view->size.SetOffset({200, 100});
        root->AddChild(view.GetPtr());
        Step();
    }
    void TearDown() override
    {
        view = nullptr;
        UiFixture::TearDown();
    }
    x::H<g::GViewHUD> view;
};

TEST_F(ViewPresses, MouseButtonsAndEnterSetTheFlagsForOneUpdate)
{
    struct Case {
        const char* what;
        int32_t key;      // a keyboard key with the focus on the view, else -1
        int32_t button;   // a mouse button over the view, else -1
        bool pressed, contextPressed;
    } cases[] = {
        {"the right button", -1, 1, false, true},
        {"the Apps key is no click into the view", pf::kKeyApps, -1, false, false},
        {"the left button", -1, 0, true, false},
        {"Enter", pf::kKeyEnter, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key cases park the pointer at (5, 5), outside the view, so that only the focus can
        // bring the key to it. The button cases use (150, 150), which lies inside.
        MoveMouse(c.button >= 0 ? 150 : 5, c.button >= 0 ? 150 : 5);
        Step();
        if (c.key >= 0) {
            view->SetFocus();
            ASSERT_EQ(Focus(), "view");
            Tap(c.key);
        } else {
            Click(c.button);
        }
        // This one update handles the input made above. Its events and the flags it leaves are
        // read before another Step, which would clear the flags.
        const std::vector<test::Seen> seen = Step();
        EXPECT_EQ(view->pressed, c.pressed);
        EXPECT_EQ(view->contextPressed, c.contextPressed);
        // For the Apps key both flags are expected false, yet the code falls to kEventContextPress
        // and that event must still arrive. The toolkit reports a context press there although the
        // view does not flag it.
        const int32_t code = c.pressed ? ui::kEventPress : ui::kEventContextPress;
        EXPECT_EQ(Only(seen, code), (std::vector<test::Seen>{{code, 7, "view"}})) << "the toolkit reports it too";
        // No new input comes in before this update, so a flag that is still set would be left over
        // from the previous one.
        Step();
        EXPECT_FALSE(view->pressed) << "cleared at the next update";
        EXPECT_FALSE(view->contextPressed);
    }
}

// The device's log with the steps of the fakes below in their places.
using CallLog = std::vector<std::string>;

// Writes each call into the same log as the recording device, so camera and device steps keep
// their true order, and then runs the real method so that the camera's state can be checked too.
// The log is held by reference and has to outlive the camera.
class LoggedCamera : public zo::Camera {
public:
    explicit LoggedCamera(CallLog& log) : log_(log) {}
    void SetView(const x::Matrix4x4& m) override
    {
        // An identity view gets its own text, so a plain "camera view" in an expected log also
        // shows that the matrix set was not the identity.
        log_.push_back(m == x::Matrix4x4::Identity ? "camera view identity" : "camera view");
        zo::Camera::SetView(m);
    }
    void SetProjection(const x::Matrix4x4& m) override
    {
        log_.push_back("camera projection");
        zo::Camera::SetProjection(m);
    }
    void Apply() override
    {
        log_.push_back("camera apply");
        zo::Camera::Apply();
    }

private:
    CallLog& log_;
};

// Replaces the three steps without calling the base class: nothing is sorted or rendered, and only
// their order among the other steps is recorded.
class LoggedPipeline : public zo::Pipeline {
public:
    explicit LoggedPipeline(CallLog& log) : log_(log) {}
    void Clear() override { log_.push_back("pipeline clear"); }
    void Sort() override { log_.push_back("pipeline sort"); }
    void Render() override { log_.push_back("pipeline render"); }

private:
    CallLog& log_;
};

// The scene's root: notes that it was queued and whether the hidden node showed then.
class QueuedNode : public zo::Node {
public:
    QueuedNode(CallLog& log, zo::Node* hidden) : log_(log), hidden_(hidden) {}
    void RenderPass() override
    {
        // A missing hidden node and an invisible one both read as "absent". The entry is written
        // before the possible throw, so the log shows that the failure came while the scene was
        // being queued.
        log_.push_back(std::string("queue, hidden ") + (hidden_ && hidden_->visible ? "shown" : "absent"));
        if (throws)
            throw x::Exception(u"draw failed");
    }
    bool throws = false;

private:
    CallLog& log_;
    zo::Node* hidden_;
};

// Sets up a main camera and a view whose matrices differ: the main view is moved by -4 along z,
// the HUD's own by 1 along x. Neither is the identity that the 2D pass uses, so giving back the
// wrong one shows in the checks.
class ViewDraw : public test::ControlDrawFixture {
protected:
    void SetUp() override
    {
        ControlDrawFixture::SetUp();
        Device().SetViewport(zo::Viewport{});
        mainView = Translation(0, 0, -4);
        camera = new LoggedCamera(script->calls);
        camera->SetViewProjection(mainView, x::Matrix4x4::Identity);
        // Puts the main view on the device before any drawing, so the end of a 2D pass has the
        // main camera's matrix to give back.
        camera->Apply();
        zo::Camera::current = camera;
        zo::SetGlobalPipeline(x::H<zo::Pipeline>(new LoggedPipeline(script->calls)));
        hidden = new zo::Node;
        scene = new QueuedNode(script->calls, hidden.GetPtr());
        view = test::Placed<g::GViewHUD>(100, 100, 200, 100);
        view->SetScene(scene.GetPtr());
        view->hiddenNode = hidden;
        view->view = Translation(1, 0, 0);
    }
    void TearDown() override
    {
        // The pipeline and the camera write into script->calls, so the globals let go of them
        // before the base fixture is taken down.
        zo::SetGlobalPipeline({});
        zo::Camera::current = nullptr;
        ControlDrawFixture::TearDown();
    }
    // The view drawn inside a 2D pass, as the UI draws it; its steps from the log.
    CallLog Draw()
    {
        script->calls.clear();
        renderer->Begin();
        // A throwing RenderSelf still leaves a 2D pass to end, so End runs before the exception
        // goes on. The log is not cleared on this path, and the test can read it through Steps()
        // afterwards.
        try {
            view->RenderSelf(0);
        } catch (...) {
            Steps();
            renderer->End();
            throw;
        }
        // Taken before End, so whatever End itself sends to the device stays out of the returned
        // steps.
        CallLog steps = Steps();
        // The 2D pass draws with an identity view. Finding it here, before End, shows that
        // RenderSelf went back to the pass it had interrupted for the scene.
        in2dPass = Device().state.view == x::Matrix4x4::Identity;
        renderer->End();
        return steps;
    }
    CallLog Steps() const
    {
        // Keeps the entries that start with one of five prefixes, as rfind at position 0 matches
        // only there. Other device calls are dropped, so the expected lists need not name them.
        CallLog out;
        for (const std::string& call : script->calls)
            if (call.rfind("SetViewport", 0) == 0 || call.rfind("Clear", 0) == 0 || call.rfind("camera", 0) == 0 ||
                call.rfind("pipeline", 0) == 0 || call.rfind("queue", 0) == 0)
                out.push_back(call);
        return out;
    }

    x::Matrix4x4 mainView;
    x::H<LoggedCamera> camera;
    x::H<zo::Node> hidden;
    x::H<QueuedNode> scene;
    x::H<g::GViewHUD> view;
    bool in2dPass = false;
};

TEST_F(ViewDraw, TheSceneIsDrawnWithTheViewsCameraInsideItsRectangle)
{
    const CallLog expected = {
        "SetViewport(100,100,200,100,0,1)",
        "Clear(0x3,0x0,1,0)",
        "camera projection",
        "camera view",
        "camera apply",
        "pipeline clear",
        "queue, hidden absent",
        "pipeline sort",
        "pipeline render",
        "pipeline clear",
        "camera view",
        "camera projection",
        "camera apply",
        "SetViewport(0,0,640,480,0,1)",
    };
    // The viewport comes before the clear, which is confined to it. The pipeline is cleared both
    // before the scene is queued and after it is rendered, and the camera is given back before the
    // viewport.
    EXPECT_EQ(Draw(), expected);
    EXPECT_TRUE(hidden->visible) << "shown again for the main scene";
    EXPECT_EQ(camera->GetView(), mainView);
    EXPECT_EQ(camera->GetProjection(), x::Matrix4x4::Identity);
    EXPECT_TRUE(in2dPass) << "the 2D pass began again";
    EXPECT_EQ(Device().state.view, mainView) << "and its end gives the main camera back";

    // A node that was hidden already stays hidden; without drawScene nothing is queued.
    hidden->visible = false;
    view->drawScene = false;
    const CallLog steps = Draw();
    // Turning drawScene off stops only the queueing; the pipeline still runs once.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "pipeline render"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "queue, hidden absent"), 0);
    // The node gets back the visibility it had before the draw, not simply true.
    EXPECT_FALSE(hidden->visible);
}

// The screen is 640 by 480. The first rectangle would reach 740 by 560 and keeps 640 - 540 = 100
// by 480 - 400 = 80. The second runs from -50 to 50 and from -20 to 40, and keeps 50 by 40 from
// the corner.
TEST_F(ViewDraw, ARectangleOffTheScreenDrawsIntoItsClampedPartOnly)
{
    struct Case {
        x::Vector4_<float> rect;   // left, top, width, height
        const char* viewport;
    } cases[] = {
        {{540, 400, 200, 160}, "SetViewport(540,400,100,80,0,1)"},
        {{-50, -20, 100, 60}, "SetViewport(0,0,50,40,0,1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewport);
        view->pos.SetOffset({c.rect.x, c.rect.y});
        view->size.SetOffset({c.rect.z, c.rect.w});
        // No Step runs in this test, so the screen rectangle is worked out anew by hand after the
        // move.
        view->UpdateScreenPositions();
        const CallLog steps = Draw();
        ASSERT_GE(steps.size(), 2u);
        EXPECT_EQ(steps.front(), c.viewport);
        EXPECT_EQ(steps[1], "Clear(0x3,0x0,1,0)") << "the clear keeps to the viewport";
        EXPECT_EQ(steps.back(), "SetViewport(0,0,640,480,0,1)");
    }
}

TEST_F(ViewDraw, AThrowingDrawGivesEverythingBack)
{
    scene->throws = true;
    EXPECT_THROW(Draw(), x::Exception);
    const CallLog steps = Steps();
    // The last six steps run from the queueing to the restored viewport. No sort or render stands
    // between the throw and the clean-up, and the clean-up has the same order as after a good
    // draw.
    const CallLog tail(steps.end() - 6, steps.end());
    EXPECT_EQ(tail, (CallLog{"queue, hidden absent", "pipeline clear", "camera view", "camera projection",
                             "camera apply", "SetViewport(0,0,640,480,0,1)"}));
    EXPECT_TRUE(hidden->visible);
    EXPECT_EQ(camera->GetView(), mainView);
    EXPECT_EQ(Device().state.view, mainView) << "the 2D pass began again and its end restored the frame's";
}

TEST_F(ViewDraw, WithoutACameraOnlyTheRectangleIsCleared)
{
    zo::Camera::current = nullptr;
    EXPECT_EQ(Draw(), (CallLog{"SetViewport(100,100,200,100,0,1)", "Clear(0x3,0x0,1,0)", "SetViewport(0,0,640,480,0,1)"}));
    // The camera returns for the second half, so what is missing from that log comes from the null
    // scene alone.
    zo::Camera::current = camera;
    view->SetScene(nullptr);
    const CallLog steps = Draw();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "pipeline render"), 1) << "the empty pipeline still runs";
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const std::string& s) { return s.rfind("queue", 0) == 0; }),
              0);
}

} // namespace
