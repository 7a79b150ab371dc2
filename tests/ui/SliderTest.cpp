// The slider under scripted input: keys held for a time, drags through the move
// rectangle or the whole window, the value-changed event and a scrolled target.
#include "UiFixture.h"

#include "engine/frame/zoFrameTime.h"
#include "ui/uiSlider.h"

namespace {

using namespace ui;
using V2 = x::Vector2_<float>;

// Receives the slider's value-changed event and keeps each value in the order it came, so a test
// counts the firings by values.size(). Nothing empties it within a test: the expected sizes there
// are running totals.
struct ValueLog {
    void OnValue(V2 v) { values.push_back(v); }
    std::vector<V2> values;
};

class Sliders : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
        // The local handle goes away when SetUp returns. From then on the raw pointer in slider is
        // good only while root keeps the child.
        x::H<Slider> s(new Slider);
        s->name = u"slider";
        s->id = 7;
        s->pos.SetOffset({100, 100});
        s->size.SetOffset({200, 20});
        root->AddChild(s.GetPtr());
        slider = s.GetPtr();
        slider->onValueChanged.Connect(&log, &ValueLog::OnValue);
        // Key movement is scaled by this global. At 1/60 a keySpeed of 50 moves the value by 50/60
        // a step, and 30 steps make 25.
        zo::FrameTime = 1.0f / 60;
    }
    void TearDown() override
    {
        // The frame time is global and would otherwise carry over into the next test.
        zo::FrameTime = 0;
        UiFixture::TearDown();
    }
    // Frames of the fixture's length while the key stays down.
    void Hold(int32_t key, int frames)
    {
        // The first step only takes the press; the value moves in the frames after it, hence one
        // step more than the frames asked for. The step after the release lets the key come up
        // before the next hold begins.
        Press(key);
        Steps(frames + 1);
        Release(key);
        Step();
    }

    Slider* slider = nullptr;
    ValueLog log;
};

TEST_F(Sliders, HeldKeysMoveTheValueByTheirSpeed)
{
    slider->SetDataRect({0, 0, 100, 0});
    slider->SetMoveRect({0, 10, 200, 10});
    slider->keySpeed = 50;
    ASSERT_TRUE(slider->SetFocus());
    Hold(pf::kKeyRight, 30);   // for half a second after its press
    EXPECT_NEAR(slider->value.x, 25, 1e-3);
    EXPECT_EQ(slider->value.y, 0);
    // The value stands at 25 of 100 in the data rectangle, so the thumb stands at a quarter of the
    // 200 wide move rectangle.
    EXPECT_NEAR(slider->thumbPos.x, 50, 1e-3) << "the thumb follows in proportion";
    EXPECT_EQ(log.values.size(), 30u);
    Hold(pf::kKeyDown, 10);   // the data rectangle has no height
    EXPECT_EQ(slider->value.y, 0);
    EXPECT_EQ(log.values.size(), 30u);

    // From 99.5 the first moving step would reach 100.33 and is clamped to 100. The 29 steps after
    // it change nothing, so the count grows by one only.
    slider->SetValue({99.5f, 0});
    EXPECT_EQ(log.values.size(), 30u) << "SetValue fires nothing";
    Hold(pf::kKeyRight, 30);
    EXPECT_EQ(slider->value.x, 100);
    EXPECT_EQ(log.values.size(), 31u) << "only the steps that changed the value fire";

    // The speed comes from the data width: 100 over 4 steps is 25.
    slider->SetKeySteps(4);
    EXPECT_EQ(slider->keySpeed, 25);
}

TEST_F(Sliders, KeysStopAtTheDataRectanglesEdges)
{
    // Neither the left nor the top edge lies at 0, so a clamp to 0 in place of the edge would
    // show.
    slider->SetDataRect({-50, 10, 50, 90});
    slider->SetMoveRect({0, 0, 100, 100});
    slider->keySpeed = 60;
    slider->SetValue({0, 20});
    // Each axis is mapped by itself: (0 + 50) / 100 * 100 = 50 across and (20 - 10) / 80 * 100 =
    // 12.5 down.
    EXPECT_EQ(slider->thumbPos, (V2{50, 12.5f}));
    ASSERT_TRUE(slider->SetFocus());
    Hold(pf::kKeyLeft, 90);   // past 0, down to the left edge
    EXPECT_EQ(slider->value.x, -50);
    // One unit a frame would take y from 20 to -40; the clamp holds it at 10.
    Hold(pf::kKeyUp, 60);   // stops at the top edge, not at 0
    EXPECT_EQ(slider->value.y, 10);
    EXPECT_EQ(slider->thumbPos, (V2{0, 0}));
}

TEST_F(Sliders, DragsMapTheMouseThroughTheMoveRectangleOrTheWindow)
{
    // Without a move rectangle the slider's full width counts: (150 - 100) / 200 of 100 is 25. The
    // last case gives (400 - 120) / 100 = 2.8, which is clamped to the end.
    struct Case {
        const char* name;
        bool withMoveRect;
        float mouseX;
        float value;
    } cases[] = {
        {"the whole window", false, 150, 25},
        {"the move rectangle", true, 150, 30},   // move 20..120 of the slider: (150 - 120) / 100
        {"clamped past the end", true, 400, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One slider serves all the cases, so the rectangle of the case before must not stay in
        // force.
        slider->moveRectSet = false;
        slider->SetDataRect({0, 0, 100, 0});
        if (c.withMoveRect)
            slider->SetMoveRect({20, 10, 120, 10});
        else
            slider->moveRectSet = false;
        slider->SetValue({0, 0});
        MoveMouse(105, 110);
        Step();
        clock.AdvanceSeconds(1);
        Hub().MouseButton(0, true);
        const std::vector<test::Seen> pressed = WithoutMouseOver(Step());
        EXPECT_TRUE(pressed.empty()) << "the slider's own handling takes the press: no code 13";
        EXPECT_EQ(CaptureWindow, slider);
        EXPECT_EQ(Focus(), "slider");
        // This point lies far below the slider, so the drag goes on only through the capture. The
        // value follows the mouse's place and not its distance from the press at 105.
        MoveMouse(c.mouseX, 300);
        Step();
        EXPECT_NEAR(slider->value.x, c.value, 1e-3);
        Hub().MouseButton(0, false);
        Steps(2);
        EXPECT_EQ(CaptureWindow, nullptr) << "the release ends the drag";
        // A drag still alive would give 5 for the whole window and 0 for the move rectangle,
        // neither of them an expected value.
        MoveMouse(110, 110);
        Step();
        EXPECT_NEAR(slider->value.x, c.value, 1e-3) << "no drag after it";
    }
}

TEST_F(Sliders, AScrollTargetsChildrenMoveWithTheValue)
{
    Window* page = Add(root.GetPtr(), "page", 2, 0, 200, 300, 200);
    Window* line = Add(page, "line", 3, 10, 220, 100, 10);
    slider->SetDataRect({0, 0, 0, 500});
    slider->scrollTarget = page;
    EXPECT_FALSE(slider->CanTakeFocus()) << "a scrolling slider never takes the focus";
    // Scrolling down by 40 moves the child up by 40, from 220 to 180.
    slider->SetValue({0, 40});
    EXPECT_EQ(line->GetPos(), (V2{10, 180}));
    // The same value again must not scroll a second time; the children move by the change in
    // value.
    slider->SetValue({0, 40});
    EXPECT_EQ(line->GetPos(), (V2{10, 180}));
    // The value falls from 40 to 10, so the line comes back down by 30 to 210.
    slider->SetDataRect({0, 0, 0, 10});
    EXPECT_EQ(line->GetPos(), (V2{10, 210})) << "narrowing the data clamps the value and scrolls back";
    EXPECT_EQ(page->GetPos(), (V2{0, 200})) << "the target itself stays";

    // The clone scrolls the same page as the original, not a copy of it. The handle owns the
    // clone, which has no parent.
    x::H<Window> copy(slider->Clone());
    auto* clone = static_cast<Slider*>(copy.GetPtr());
    EXPECT_EQ(clone->scrollTarget.Get(), page);
    EXPECT_EQ(clone->value, slider->value);
    EXPECT_EQ(clone->onValueChanged.GetConnectionCount(), 0u) << "a copy starts without receivers";
}

} // namespace
