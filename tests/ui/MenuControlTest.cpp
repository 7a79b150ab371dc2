// The menu control's timed transitions and history, the scroll panel's drag inside its
// limits and the message console's expiring lines.
#include "UiFixture.h"

#include "base/xReflection.h"
#include "engine/frame/zoFrameTime.h"
#include "ui/uiMenuControl.h"
#include "ui/uiMessageConsol.h"
#include "ui/uiScrollPanel.h"
#include "ui/uiTransition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui;
using V2 = x::Vector2_<float>;

// A menu that writes down what reaches it: "anim <id>", "left", "switched", "on", "off".
class Menu : public Window {
public:
    explicit Menu(std::vector<std::string>& log, const char* tag) : log_(log), tag_(tag) {}
    bool HandleEvent(const Event& e) override
    {
        if (e.code == kEventPlayAnimation)
            log_.push_back(tag_ + " anim " + std::to_string(e.id));
        else if (e.code == kEventMenuLeft)
            log_.push_back(tag_ + " left");
        else if (e.code == kEventMenuSwitched)
            log_.push_back(tag_ + " switched");
        // Recording does not consume the event; the base class still decides the result, so the
        // menu behaves like a plain window.
        return Window::HandleEvent(e);
    }
    void OnActivate() override { log_.push_back(tag_ + " on"); }
    void OnDeactivate() override { log_.push_back(tag_ + " off"); }

private:
    // Both menus write to the same log, so the order of calls across the two can be compared as
    // one sequence. The log must outlive the menus.
    std::vector<std::string>& log_;
    std::string tag_;
};

// Counts how often the transition's two signals fire. It is connected by address, so it has to
// stay in place as long as the transition may fire.
struct Fired {
    int in = 0, out = 0;
    void In() { ++in; }
    void Out() { ++out; }
};

// The control is updated directly, without a root window or input. Each test feeds it events by
// hand and reads its answer from the event list, the menu log and the counters.
class MenuControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        zo::FrameTime = 1.0f / 16;   // exact in binary: the frames that reach 0.3 and 0.5 are known
        main = new Menu(log, "main");
        options = new Menu(log, "options");
        button = new Window;
        control = new MenuControl;
        // Setting the field directly activates nothing, so the log is still empty when a test
        // begins.
        control->currentMenu = main;
        forward = new Transition;
        // At 1/16 a frame, the fly-out ends in frame 5, at 0.3125, and both halves together end in
        // frame 8, at exactly 0.5.
        forward->flyOutTime = 0.3f;
        forward->flyInTime = 0.2f;
        forward->trigger = button;
        forward->source = main;
        forward->target = options;
        forward->onFlyIn.Connect(&fired, &Fired::In);
        forward->onFlyOut.Connect(&fired, &Fired::Out);
        control->transitions.push_back(forward);
    }
    // The frame time is a global, so it is put back for tests that run later in the same process.
    void TearDown() override { zo::FrameTime = 0; }

    // One frame with the events that came before the control in it; the codes that follow.
    std::vector<int32_t> Frame(std::vector<Event> earlier = {})
    {
        EventList list;
        for (const Event& e : earlier)
            Append(list, e);
        // The control reads the earlier events from this list and appends its own to it, so the
        // returned codes show the input first and then the reaction.
        control->Update(list);
        std::vector<int32_t> codes;
        for (const Event& e : list)
            codes.push_back(e.code);
        return codes;
    }
    Event ClickOf(Window* w) const { return {0, 0, kEventClick, w}; }

    // Members are destroyed in reverse order, so the log and the counters, declared first, outlive
    // the menus and the transition that refer to them.
    std::vector<std::string> log;
    Fired fired;
    x::H<Window> main, options, button;
    x::H<MenuControl> control;
    x::H<Transition> forward;
};

TEST_F(MenuControls, AClickRunsTheTransitionThroughItsTwoHalves)
{
    // The frame with the click starts the transition but adds no time to it. If it counted, the
    // fourth frame after it would already reach 0.3125 and switch the menus.
    EXPECT_EQ(Frame({ClickOf(button.GetPtr())}), (std::vector<int32_t>{kEventClick, kEventMenuTransition}));
    EXPECT_EQ(control->currentTransition, forward);
    EXPECT_EQ(forward->state, Transition::kFlyingOut);
    // The ids in the log tell the phases apart: 2 when a menu starts to fly out, 1 when it flies
    // in and 0 when it comes to rest.
    EXPECT_EQ(log, (std::vector<std::string>{"main anim 2"}));
    EXPECT_EQ(fired.out, 1);
    log.clear();

    // Frames 1 to 4 reach 0.25: still flying out, and a second click starts nothing.
    for (int frame = 1; frame <= 4; ++frame)
        EXPECT_EQ(Frame({ClickOf(button.GetPtr())}), (std::vector<int32_t>{kEventClick})) << frame;
    EXPECT_EQ(control->currentMenu, main);
    // Frame 5 passes 0.3: the menus switch.
    EXPECT_EQ(Frame(), (std::vector<int32_t>{kEventMenuSwitched}));
    EXPECT_EQ(control->currentMenu, options);
    EXPECT_EQ(forward->state, Transition::kFlyingIn);
    EXPECT_EQ(fired.in, 1);
    // The order matters to menus that react to these calls: the new menu starts its animation, the
    // old one is told it was left and is deactivated, and only then is the new one activated and
    // told of the switch.
    EXPECT_EQ(log, (std::vector<std::string>{"options anim 1", "main left", "main off", "options on",
                                             "options switched"}));
    ASSERT_EQ(control->history.size(), 1u);
    EXPECT_EQ(control->history.front(), main);
    log.clear();
    // Frames 6 and 7; frame 8 reaches 0.5 and the new menu comes to rest.
    Frame();
    Frame();
    EXPECT_TRUE(log.empty());
    // Coming to rest is told to the menu alone; the event list gets nothing, so an owner that
    // watches the list sees just the start and the switch.
    EXPECT_EQ(Frame(), (std::vector<int32_t>{}));
    EXPECT_EQ(log, (std::vector<std::string>{"options anim 0"}));
    EXPECT_EQ(control->currentTransition, nullptr);
    EXPECT_EQ(forward->state, Transition::kIdle);
}

TEST_F(MenuControls, EscapeGoesBackThroughTheHistoryOrSaysThereIsNoWay)
{
    // No back transition from the main menu: code 11, nothing else changes.
    EXPECT_EQ(Frame({{0, 0, kEventEscape, main.GetPtr()}}),
              (std::vector<int32_t>{kEventEscape, kEventEscapeNoWayBack}));
    EXPECT_EQ(control->currentTransition, nullptr);
    EXPECT_EQ(control->currentMenu, main);

    x::H<Transition> back(new Transition);
    // Two frames of 1/16 give exactly 0.125, and the switch is expected in the second, so reaching
    // the time is enough and it need not be exceeded.
    back->flyOutTime = 0.125f;
    back->source = options;   // no trigger, no target: back to the previous menu
    control->transitions.push_back(back);
    Frame({ClickOf(button.GetPtr())});
    // Ten frames are more than the eight the forward transition needs. It has to be finished
    // first, because a running transition lets no other one start.
    for (int i = 0; i < 10; ++i)
        Frame();
    ASSERT_EQ(control->currentMenu, options);
    log.clear();

    EXPECT_EQ(Frame({{0, 0, kEventEscape, options.GetPtr()}}),
              (std::vector<int32_t>{kEventEscape, kEventMenuTransition}));
    EXPECT_EQ(log, (std::vector<std::string>{"options anim 2"}));
    Frame();
    EXPECT_EQ(Frame(), (std::vector<int32_t>{kEventMenuSwitched}));
    EXPECT_EQ(control->currentMenu, main);
    // Going back takes the main menu off the history and does not put the options menu on it;
    // otherwise Escape would swing between the two.
    EXPECT_TRUE(control->history.empty());
    EXPECT_EQ(log.back(), "main anim 1") << "the restored menu flies in";
}

TEST_F(MenuControls, AWayBackWithNoHistoryOnlyFliesOut)
{
    x::H<Transition> back(new Transition);
    back->source = main;
    // This replaces the fixture's list, so the back transition is the sole candidate. Its times
    // are left at zero, so each half ends in the first frame after it began.
    control->transitions = {back};
    Frame({{0, 0, kEventEscape, main.GetPtr()}});
    EXPECT_EQ(Frame(), (std::vector<int32_t>{kEventMenuSwitched}));
    EXPECT_EQ(control->currentMenu, main);
    Frame();
    // With no menu to go back to, the current one gets neither the fly-in nor the left, off, on
    // and switched calls. It flies out and comes to rest, although the switch event is still
    // raised.
    EXPECT_EQ(log, (std::vector<std::string>{"main anim 2", "main anim 0"}));
}

TEST_F(MenuControls, ADoubleClickOnAPressedButtonStartsItsTransition)
{
    forward->trigger = nullptr;
    forward->doubleClickTrigger = button;
    // With no plain trigger set, a single click passes through and starts nothing; only the double
    // click's own code matches.
    EXPECT_EQ(Frame({ClickOf(button.GetPtr())}), (std::vector<int32_t>{kEventClick}));
    EXPECT_EQ(Frame({{0, 0, kEventButtonDoubleClick, button.GetPtr()}}),
              (std::vector<int32_t>{kEventButtonDoubleClick, kEventMenuTransition}));
}

TEST_F(MenuControls, OnlyTheCurrentMenuIsDrawnAndCopiesShareTheirState)
{
    EXPECT_FALSE(control->ShowChildren());
    // The transition is started first so that the clone is taken while one is running. The copy
    // must point to the same menu and transition objects, not to duplicates.
    Frame({ClickOf(button.GetPtr())});
    x::H<Window> copy(control->Clone());
    auto* c = static_cast<MenuControl*>(copy.GetPtr());
    EXPECT_EQ(c->currentMenu, main);
    EXPECT_EQ(c->currentTransition, forward);
    ASSERT_EQ(c->transitions.size(), 1u);
    EXPECT_EQ(c->transitions[0], forward);
}

// --- scroll panel ----------------------------------------------------------------------------------

class ScrollPanels : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
        panel = new ScrollPanel;
        panel->pos.SetOffset({100, 100});
        panel->size.SetOffset({200, 200});
        // The panel may move between 50 and 150 in x and between -30 and 120 in y. It starts at
        // 100, 100, so there is room on every side.
        panel->minX = 50;
        panel->maxX = 150;
        panel->maxY = 120;
        panel->extentY = 30;   // y down to -30
        root->AddChild(panel.GetPtr());
        child = Add(panel.GetPtr(), "child", 2, 110, 110, 10, 10);
        Step();
    }
    // One frame with a button held and the mouse moved by the delta over the panel.
    void Drag(float dx, float dy, bool held = true)
    {
        // The button goes through the normal input pass, but the position and delta are written
        // after it, so the panel sees exactly these values. The point 50, 50 from the panel's
        // current corner keeps the mouse over it wherever it has moved.
        Hub().MouseButton(0, held);
        clock.AdvanceSeconds(1.0 / 60);
        zo::UpdateInput();
        Ms().x = panel->screenPos.x + 50;
        Ms().y = panel->screenPos.y + 50;
        Ms().dx = dx;
        Ms().dy = dy;
        EventList list;
        root->Update(list);
    }
    x::H<ScrollPanel> panel;
    Window* child = nullptr;
};

TEST_F(ScrollPanels, DragsMoveThePanelAndItsSubtreeInsideTheLimits)
{
    struct Case {
        const char* name;
        bool moveX;
        float dx, dy;
        V2 at;
    } cases[] = {
        {"inside", true, 20, -10, {120, 90}},
        {"past maxX and maxY", true, 500, 500, {150, 120}},
        {"past minX and -extentY", true, -500, -500, {50, -30}},
        {"moveX off: only y, clamped to maxY", false, 500, 40, {100, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from 100, 100, so the results do not build on each other: 20, -10
        // gives 120, 90, and with moveX off a dy of 40 would give 140, which is cut to 120.
        panel->MoveBy(V2{100, 100} - panel->screenPos);
        panel->moveX = c.moveX;
        Drag(c.dx, c.dy);
        EXPECT_EQ(panel->screenPos, c.at);
        EXPECT_EQ(child->screenPos, (c.at + V2{10, 10})) << "the subtree moves with it";
        // Releasing the button ends the drag, so the next case begins with a new press.
        Drag(0, 0, false);
    }
    EXPECT_FALSE(panel->CanTakeFocus());
}

TEST_F(ScrollPanels, WithoutAButtonHeldThePanelStays)
{
    Drag(30, 30, false);
    EXPECT_EQ(panel->screenPos, (V2{100, 100}));
}

// --- message console --------------------------------------------------------------------------------

TEST(MessageConsols, LinesExpireOneAShowTimeAndTheTextGoesWithTheLast)
{
    x::H<MessageConsol> consol(new MessageConsol);
    consol->lines = {u"one", u"two", u"three"};
    consol->text = u"one\ntwo\nthree";
    zo::FrameTime = 2.5f;
    EventList list;
    std::vector<size_t> left;
    // The timer keeps its remainder when a line goes: the fifth frame brings it to 12.5, and 2.5
    // stays after the 10 is taken off. The next lines therefore go in frames 9 and 13; a timer
    // reset to zero would drop them in frames 10 and 15.
    for (int frame = 0; frame < 13; ++frame) {
        consol->Update(list);
        left.push_back(consol->lines.size());
    }
    // 10 seconds is 4 frames; a line goes once the timer exceeds it, in the fifth.
    EXPECT_EQ(left, (std::vector<size_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0}));
    EXPECT_EQ(consol->lines.size(), 0u);
    EXPECT_TRUE(consol->text.empty());
    // These tests have no fixture to restore the global frame time, so each one resets it at its
    // end.
    zo::FrameTime = 0;
}

TEST(MessageConsols, AShowTimeOfNothingDropsEveryLineAtOnce)
{
    // Zero and negative times need a path of their own: taking such a value off the timer again
    // and again would never bring it down, so one short frame has to clear the lines and the text
    // together.
    for (float showTime : {0.0f, -1.0f}) {
        SCOPED_TRACE(showTime);
        x::H<MessageConsol> consol(new MessageConsol);
        consol->showTime = showTime;
        consol->lines = {u"a", u"b"};
        consol->text = u"a\nb";
        zo::FrameTime = 0.01f;
        EventList list;
        consol->Update(list);
        EXPECT_TRUE(consol->lines.empty());
        EXPECT_TRUE(consol->text.empty());
    }
    zo::FrameTime = 0;
}

TEST(MessageConsols, AnEmptyConsoleKeepsItsTimerWithinOneShowTime)
{
    x::H<MessageConsol> consol(new MessageConsol);
    // In float, 1e30 minus 1e-30 is still 1e30, so reducing the timer one show time after another
    // would not end. The remainder has to be found in one step, even with no lines to drop.
    consol->showTime = 1e-30f;
    zo::FrameTime = 1e30f;
    EventList list;
    consol->Update(list);   // must not walk 1e60 steps
    EXPECT_LE(consol->lineTimer, consol->showTime);
    zo::FrameTime = 0;
}

// --- registration --------------------------------------------------------------------------------

TEST(ControlClasses, RegisterWithTheirPropertiesAndMethodsAndPopupInfoIsAbstract)
{
    x::ClassRegistry& registry = x::ClassRegistry::Instance();
    struct Case {
        const char16_t* name;
        const char16_t* base;
        std::vector<std::u16string> properties;
        std::vector<std::u16string> methods;
    } cases[] = {
        {u"ScrollPanel", u"Window", {u"moveX", u"moveY"}, {}},
        {u"MessageConsol", u"Window", {u"lineHeight", u"showTime", u"stringCount"}, {}},
        {u"Transition", nullptr, {u"flyInTime", u"flyOutTime"}, {}},
        {u"MenuControl", u"Window", {u"id"}, {}},
        {u"PopupInfo", u"Window", {u"shift", u"showStart", u"showEnd", u"id"}, {}},
        {u"GfxMenuPanel", u"GfxImage", {u"repeatCount"}, {}},
        {u"GfxDialog", u"GfxImage", {u"autoFocusChildID"},
         {u"AddLabel", u"AddButtonOk", u"AddButtonCancel", u"AddButtonIgnore"}},
        {u"GfxMultilineText", u"GfxImage",
         {u"wrapText", u"maxLines", u"menuEnabled", u"enableSelection", u"selectionBackground", u"menuBackground"},
         {u"AddLine", u"AddVSlider", u"AddHSlider"}},
        {u"ProgressData", nullptr, {}, {}},
        {u"ProgressValue", nullptr, {u"Name", u"Value"}, {}},
    };
    for (const Case& c : cases) {
        // The names are narrowed one character at a time for the failure message, which works
        // because they are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        x::Class* cls = registry.FindClass(c.name);
        ASSERT_NE(cls, nullptr);
        if (c.base) {
            EXPECT_TRUE(cls->IsKindOf(registry.FindClass(c.base)->GetId()));
        }
        for (const std::u16string& p : c.properties)
            EXPECT_NE(cls->FindProperty(p), nullptr) << std::string(p.begin(), p.end());
        for (const std::u16string& m : c.methods)
            EXPECT_NE(cls->FindMethod(m), nullptr) << std::string(m.begin(), m.end());
    }
    // The class was found in the registry above, yet it cannot be created: an abstract class
    // yields null here, so a caller that creates objects by name has to check the result.
    EXPECT_EQ(registry.CreateObject(u"PopupInfo"), nullptr);
    x::H<x::ManipulatedObject> t(registry.CreateObject(u"Transition"));
    auto* transition = x::DynamicCast<Transition>(t.GetPtr());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->flyInTime, 0);
    EXPECT_EQ(transition->flyOutTime, 0);
}

} // namespace
