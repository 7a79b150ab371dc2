// The mouse-set bar under scripted input: the left button held strictly inside sets the
// value under the pointer and tells the receivers once a frame.
#include "game/hud/hud_progress_ctrl.h"
#include "tests/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct BarListener {
    void OnChanged(g::GProgressCtrl* bar) { seen.push_back(bar->value); }
    std::vector<float> seen;
};

class MouseSetBar : public test::UiFixture {
protected:
    // A bar at (100, 100) of the size, its receiver connected.
    g::GProgressCtrl& Bar(float width, float height, bool vertical)
    {
        x::H<g::GProgressCtrl> bar(new g::GProgressCtrl);
        bar->name = u"bar";
        bar->pos.SetOffset({100, 100});
        bar->size.SetOffset({width, height});
        bar->vertical = vertical;
        bar->value = -0.5f;   // a value no pointer sets
        bar->valueChanged.Connect(&listener, &BarListener::OnChanged);
        root = bar;
        Step();
        return *bar;
    }
    void Hold(bool down) { Hub().MouseButton(0, down); }

    BarListener listener;
};

TEST_F(MouseSetBar, TheHeldButtonSetsTheValueUnderThePointer)
{
    struct Case {
        const char* what;
        bool vertical;
        float mx, my;
        bool sets;
        float value;
    } cases[] = {
        {"on the left edge", false, 100, 110, false, -0.5f},
        {"on the right edge", false, 300, 110, false, -0.5f},
        {"on the top edge", false, 150, 100, false, -0.5f},
        {"a quarter from the left", false, 150, 110, true, 0.25f},
        {"three quarters", false, 250, 119, true, 0.75f},
        {"vertical, a quarter from the top", true, 110, 150, true, 0.75f},
        {"vertical, on the bottom edge", true, 110, 300, false, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listener.seen.clear();
        g::GProgressCtrl& bar = c.vertical ? Bar(20, 200, true) : Bar(200, 20, false);
        MoveMouse(c.mx, c.my);
        Hold(true);
        Step();
        EXPECT_FLOAT_EQ(bar.value, c.value);
        EXPECT_EQ(listener.seen.size(), c.sets ? 1u : 0u);
        Hold(false);
        Step();
    }
}

TEST_F(MouseSetBar, EveryHeldFrameFiresUntilTheRelease)
{
    g::GProgressCtrl& bar = Bar(200, 20, false);
    MoveMouse(150, 110);
    Step();
    EXPECT_TRUE(listener.seen.empty()) << "a pointer over the bar without the button";
    Hold(true);
    Steps(3);
    EXPECT_EQ(listener.seen, (std::vector<float>{0.25f, 0.25f, 0.25f})) << "also when the value stays";
    MoveMouse(200, 110);   // dragged
    Step();
    EXPECT_FLOAT_EQ(bar.value, 0.5f);
    Hold(false);
    Steps(2);
    EXPECT_EQ(listener.seen.size(), 4u);

    // A click over before the next frame, as at a low frame rate, sets once.
    MoveMouse(250, 110);
    Step();
    Hold(true);
    Hold(false);
    Step();
    EXPECT_FLOAT_EQ(bar.value, 0.75f);
    EXPECT_EQ(listener.seen.size(), 5u);
    Step();
    EXPECT_EQ(listener.seen.size(), 5u);

    // A copy starts without the receivers.
    x::H<ui::Window> copy(bar.Clone());
    auto* copied = x::DynamicCast<g::GProgressCtrl>(copy.GetPtr());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->valueChanged.GetConnectionCount(), 0u);
    EXPECT_EQ(bar.valueChanged.GetConnectionCount(), 1u);
}

} // namespace
