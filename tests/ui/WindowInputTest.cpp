// What a window tree reports for scripted keys and mouse: the order of updates, who
// takes a press first, the mouse-over events, the capture and the hit test under a clip.
#include "UiFixture.h"

#include "ui/uiClip.h"

#include <functional>

namespace {

using test::Seen;
using namespace ui;

class WindowInput : public test::UiFixture {
protected:
    // root covers the screen; b lies over a, b1 inside b. The mouse at (65, 65) is over
    // all four.
    void SetUp() override
    {
        // The base fixture is set up first, before any window is made.
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
        a = Add(root.GetPtr(), "a", 2, 0, 0, 100, 100);
        b = Add(root.GetPtr(), "b", 3, 50, 50, 100, 100);
        // Places are screen coordinates, not offsets from the parent: b1 covers 60 to 80 on both
        // axes and so lies inside b, which covers 50 to 150.
        b1 = Add(b, "b1", 4, 60, 60, 20, 20);
    }
    // Plain pointers: the child list of each parent holds the window, so these last as long as the
    // tree under root keeps them.
    Window* a = nullptr;
    Window* b = nullptr;
    Window* b1 = nullptr;
};

TEST_F(WindowInput, TableOfScriptedInput)
{
    const int32_t kAlt = pf::kKeyLeftAlt, kShift = pf::kKeyLeftShift;
    // Each row gives the mouse place, the first focus holder, the input, the events of one frame
    // in exact order and the name of the focus holder afterwards, "-" for none. A Seen is event,
    // number, sender name: a press carries the window's id, as in {13, 4, "b1"}, while a
    // mouse-over (9) carries 0.
    struct Case {
        const char* name;
        float mx, my;
        Window* focus;
        std::function<void()> input;
        std::vector<Seen> events;
        std::string focusAfter;
    } cases[] = {
        {"nothing: a mouse-over from each window under the mouse", 65, 65, nullptr, [] {},
         {{9, 0, "b1"}, {9, 0, "b"}, {9, 0, "a"}, {9, 0, "root"}}, "-"},
        {"outside the children only the root", 300, 300, nullptr, [] {}, {{9, 0, "root"}}, "-"},
        {"the topmost child takes the press; the root takes the focus", 65, 65, nullptr, [&] { Click(0); },
         {{9, 0, "b1"}, {13, 4, "b1"}, {9, 0, "b"}, {9, 0, "a"}, {9, 0, "root"}}, "root"},
        {"a press on a alone", 20, 20, nullptr, [&] { Click(0); }, {{9, 0, "a"}, {13, 2, "a"}, {9, 0, "root"}}, "root"},
        {"right button", 65, 65, nullptr, [&] { Click(1); },
         {{9, 0, "b1"}, {14, 4, "b1"}, {9, 0, "b"}, {9, 0, "a"}, {9, 0, "root"}}, "root"},
        {"Enter on the focus holder, before its mouse-over", 300, 300, b1, [&] { Tap(pf::kKeyEnter); },
         {{13, 4, "b1"}, {9, 0, "root"}}, "root"},
        {"Apps", 300, 300, b1, [&] { Tap(pf::kKeyApps); }, {{14, 4, "b1"}, {9, 0, "root"}}, "root"},
        {"Tab reported", 300, 300, b1, [&] { Tap(pf::kKeyTab); }, {{21, 4, "b1"}, {9, 0, "root"}}, "b1"},
        {"Shift+Tab reported", 300, 300, b1, [&] { Press(kShift); Tap(pf::kKeyTab); },
         {{22, 4, "b1"}, {9, 0, "root"}}, "b1"},
        {"Alt+Tab ignored", 300, 300, b1, [&] { Press(kAlt); Tap(pf::kKeyTab); }, {{9, 0, "root"}}, "b1"},
        {"Escape brings the focus back to the root", 300, 300, b1, [&] { Tap(pf::kKeyEscape); },
         {{9, 0, "root"}}, "root"},
        {"Escape at the root is reported", 300, 300, nullptr, [&] { root->SetFocus(); Tap(pf::kKeyEscape); },
         {{6, 0, "root"}, {9, 0, "root"}}, "root"},
        {"keys without a focus holder go nowhere", 300, 300, nullptr, [&] { Tap(pf::kKeyEnter); Tap(pf::kKeyTab); },
         {{9, 0, "root"}}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one tree, and focus is static state. Without this the root, focused by
        // the press of an earlier row, would still hold it in a row that expects "-".
        Window::ResetFocusAndCapture();
        if (c.focus) {
            ASSERT_TRUE(c.focus->SetFocus());
        }
        MoveMouse(c.mx, c.my);
        c.input();
        // The comparison includes the order: children come before their parent and the later
        // sibling before the earlier one, hence b1, b, a, root.
        EXPECT_EQ(Step(), c.events);
        EXPECT_EQ(Focus(), c.focusAfter);
        // Two rows put a modifier down with Press and leave it there. Releasing both after every
        // row keeps Shift or Alt out of the next one.
        for (int32_t key : {kAlt, kShift})
            Release(key);
        clock.AdvanceSeconds(1);   // no double click across cases
        // One frame with its events thrown away, so that the released keys and the later time are
        // taken in before the next row.
        Step();
    }
    Window::ResetFocusAndCapture();
}

TEST_F(WindowInput, MouseOverEveryFrameAndDoubleClick)
{
    MoveMouse(65, 65);
    // Mouse-over is not a one-time event on entry: a mouse at rest gives one from each of b1, b, a
    // and root in every frame.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Only(Step(), kEventMouseOver).size(), 4u) << frame;
    Click(0);
    Step();
    Click(0);   // within the double-click time
    // The second click is still reported as a press (13), and the double click (32) follows it
    // from the same window.
    EXPECT_EQ(WithoutMouseOver(Step()), (std::vector<Seen>{{13, 4, "b1"}, {32, 4, "b1"}}));
    Window::ResetFocusAndCapture();
}

TEST_F(WindowInput, CaptureRoutesTheMouseToItsHolderAndSilencesMouseOver)
{
    // The capture goes to a, although b and b1 lie over it at (65, 65), so the result differs from
    // the same click without a capture.
    a->SetCapture();
    MoveMouse(65, 65);
    Click(0);
    // b1 and b are not the holder nor below it; a is; the root is above it.
    EXPECT_EQ(Step(), (std::vector<Seen>{{13, 2, "a"}}));
    MoveMouse(300, 300);
    // Without the wait, this click could count as the second half of a double click and add an
    // event to the expected list.
    clock.AdvanceSeconds(1);
    Click(0);
    EXPECT_EQ(Step(), (std::vector<Seen>{{13, 2, "a"}})) << "the holder hears the mouse wherever it is";

    // A child of the holder under the mouse takes part too.
    Window* a1 = Add(a, "a1", 5, 10, 10, 20, 20);
    // The point is inside both a1 (10 to 30) and its parent a. Only a1 reports the press, so the
    // holder does not repeat what its child has taken.
    MoveMouse(15, 15);
    clock.AdvanceSeconds(1);
    Click(0);
    EXPECT_EQ(Step(), (std::vector<Seen>{{13, 5, "a1"}})) << "the press is taken once";
    (void)a1;
    a->ReleaseCapture();
    EXPECT_EQ(CaptureWindow, nullptr);
    Window::ResetFocusAndCapture();
}

TEST_F(WindowInput, CaptureGoesBackToThePreviousHolder)
{
    struct Case {
        const char* name;
        // The handle is passed by reference because the last row must also clear the test's own
        // handle to let the window go.
        std::function<void(x::H<Window>&)> leave;
    } cases[] = {
        {"released", [](x::H<Window>& w) { w->ReleaseCapture(); }},
        {"hidden", [](x::H<Window>& w) { w->SetVisible(false); }},
        {"disabled", [](x::H<Window>& w) { w->SetEnabled(false); }},
        {"destroyed", [](x::H<Window>& w) { w->Close(); w = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x::H<Window> second = Make("second", 9, 0, 0, 1, 1);
        root->AddChild(second.GetPtr());
        a->SetCapture();
        // The second capture does not discard the first: the new holder remembers a in
        // previousCapture, and that link is followed when it leaves.
        second->SetCapture();
        EXPECT_EQ(CaptureWindow, second.GetPtr());
        EXPECT_EQ(second->previousCapture.Get(), a);
        c.leave(second);
        EXPECT_EQ(CaptureWindow, a);
        // Nothing held the capture before a, so its release ends at null and the next row starts
        // without a holder.
        a->ReleaseCapture();
        EXPECT_EQ(CaptureWindow, nullptr);
        // The handle is null after the "destroyed" row. In the other three the window is still a
        // child of root and is closed here, so that it does not stay for the next row.
        if (second)
            second->Close();
    }
}

TEST_F(WindowInput, HitTestHonoursTheClip)
{
    // The root clips its children to (0, 0, 100, 100); b sticks out of it.
    root->size.SetOffset({100, 100});
    root->clipChildren = true;
    // b covers 50 to 150. (120, 120) is inside b but beyond the clip, (49, 70) is inside the clip
    // but left of b, and (100, 100) shows that the far edge of the clip still counts as inside.
    struct Case {
        float mx, my;
        bool overB;
    } cases[] = {{70, 70, true}, {100, 100, true}, {120, 120, false}, {49, 70, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mx);
        MoveMouse(c.mx, c.my);
        Step();
        EXPECT_EQ(b->mouseOver, c.overB);
        EXPECT_FALSE(ClipRect.active) << "the clip ends with the children";
    }
}

TEST_F(WindowInput, DisabledOrHiddenWindowsAndTheirChildrenTakeNoInput)
{
    MoveMouse(65, 65);
    // b1 stays enabled itself, yet reports nothing: a disabled parent shuts out its whole subtree.
    b->enabled = false;
    Click(0);
    EXPECT_EQ(Step(), (std::vector<Seen>{{9, 0, "a"}, {13, 2, "a"}, {9, 0, "root"}}))
        << "the press falls through to the window below";
    // b is enabled again first, so that hiding alone accounts for the second result.
    b->enabled = true;
    b->SetVisible(false);
    clock.AdvanceSeconds(1);
    Click(0);
    EXPECT_EQ(Step(), (std::vector<Seen>{{9, 0, "a"}, {13, 2, "a"}, {9, 0, "root"}}));
    Window::ResetFocusAndCapture();
}

TEST_F(WindowInput, UpdateAndRenderAloneTakesTheInputAndDropsItsEvents)
{
    MoveMouse(20, 20);
    Click(0);
    clock.AdvanceSeconds(1.0 / 60);
    // The frame is run by hand instead of with Step, since the root must be driven by
    // UpdateAndRenderAlone. The clock, the input and the mouse place have to be set before that
    // call.
    zo::UpdateInput();
    Ms().x = 20;
    Ms().y = 20;
    root->UpdateAndRenderAlone(0);
    EXPECT_EQ(Focus(), "root") << "the press was handled";
    // A normal frame follows: if the press were still pending, it would show up here as an event.
    EXPECT_EQ(WithoutMouseOver(Step()), std::vector<Seen>{}) << "and taken";
    Window::ResetFocusAndCapture();
}

TEST_F(WindowInput, ARootThatNobodyHoldsSurvivesTheInputOfItsChildren)
{
    Window owned;   // an owner's member, held by no handle
    owned.size.SetOffset({640, 480});
    x::H<Window> child = Make("child", 7, 0, 0, 50, 50);
    owned.AddChild(child.GetPtr());
    MoveMouse(10, 10);
    Click(0);
    clock.AdvanceSeconds(1.0 / 60);
    zo::UpdateInput();
    Ms().x = Ms().y = 10;
    EventList list;
    owned.Update(list);
    // The same pattern as a press on a alone: mouse-over and press of the child, then the
    // mouse-over of the parent. Only the count and the first sender are checked.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front().sender, static_cast<BaseObject*>(child.GetPtr()));
    child->SendToSiblings({0, 0, kEventPlayAnimation, nullptr});
    child->Close();
    EXPECT_EQ(owned.GetLiveChildCount(), 0);
    EXPECT_EQ(FocusWindow, &owned);
    // FocusWindow points at the local window here, so it must be cleared before that window goes
    // out of scope.
    Window::ResetFocusAndCapture();
}

TEST_F(WindowInput, OnPressFiresAfterThePressEvent)
{
    struct Receiver {
        std::vector<Window*> pressed;
        void OnPress(Window* w) { pressed.push_back(w); }
    } receiver;
    b1->onPress.Connect(&receiver, &Receiver::OnPress);
    MoveMouse(65, 65);
    Click(0);
    Step();
    // Exactly one call, with the pressed window as its argument; b, a and the root are not passed
    // to this receiver.
    EXPECT_EQ(receiver.pressed, std::vector<Window*>{b1});
    // A copy keeps no receivers.
    x::H<Window> copy(b1->Clone());
    EXPECT_EQ(copy->onPress.GetConnectionCount(), 0u);
    Window::ResetFocusAndCapture();
}

} // namespace
