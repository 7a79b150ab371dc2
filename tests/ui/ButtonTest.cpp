// Buttons, region buttons and their sounds under scripted input: presses, clicks, check
// boxes, radio groups, cancelling, turned regions, locked states and the counts of the
// click and hover sounds on the recording sound device.
#include "UiFixture.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoSound.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaveBuilder.h"
#include "ui/uiButton.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxCustomButtons.h"
#include "ui/uiGfxRect.h"
#include "ui/uiGfxRgnButton.h"
#include "ui/uiRgnWindow.h"

#include <numbers>

namespace {

using namespace ui;
using test::Seen;

// The name is widened one char at a time, which suits plain ASCII names only. The local handle
// goes away at the return, so the raw pointer handed back relies on the parent keeping the
// control: it must not be used after the root is replaced or released.
template <class T>
T* AddControl(Window* parent, const char* name, int32_t id, float left, float top, float width, float height)
{
    x::H<T> w(new T);
    w->name = std::u16string(name, name + std::char_traits<char>::length(name));
    w->id = id;
    w->pos.SetOffset({left, top});
    w->size.SetOffset({width, height});
    parent->AddChild(w.GetPtr());
    return w.GetPtr();
}

// The square (0, 0) to (20, 20) as a region.
const std::vector<x::Vector2_<float>> kSquare{{0, 0}, {20, 0}, {20, 20}, {0, 20}};

class Buttons : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // The root covers the points the tests move the mouse to, so a press that misses the
        // control under test lands on the root.
        root = Make("root", 1, 0, 0, 640, 480);
    }
    // A second apart, so that no two presses make a double click.
    void Down()
    {
        clock.AdvanceSeconds(1);
        Hub().MouseButton(0, true);
    }
    void Up() { Hub().MouseButton(0, false); }
    // Each call runs a frame and returns what that frame sent, without the mouse-over events.
    // Calling Step first would run the frame with the awaited events and lose them.
    std::vector<Seen> Events() { return WithoutMouseOver(Step()); }
};

// Counts the onClick signal apart from the recorded window events, so that a click reported by one
// and not the other is noticed.
struct ClickCounter {
    void OnClick(Button*) { ++clicks; }
    int clicks = 0;
};

TEST_F(Buttons, PushButtonClicksOnlyWhenReleasedOverIt)
{
    auto* b = AddControl<Button>(root.GetPtr(), "push", 5, 100, 100, 50, 20);
    ClickCounter counter;
    b->onClick.Connect(&counter, &ClickCounter::OnClick);
    struct Case {
        const char* name;
        // The button covers x 100 to 150, so a release at 300 is outside it and one at 120 is over
        // it. The press is at 120 in both cases.
        float releaseX;
        std::vector<Seen> atRelease;
        int clicks;
    } cases[] = {
        {"released outside", 300, {}, 0},
        {"released over it", 120, {{kEventClick, 0, "push"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counter.clicks = 0;
        MoveMouse(120, 110);
        Step();
        Down();
        // In the recorded events a press carries the control's id, here 5, while a click carries 0
        // and is told apart by the name.
        EXPECT_EQ(Events(), (std::vector<Seen>{{kEventPress, 5, "push"}}));
        EXPECT_TRUE(b->pressed);
        EXPECT_EQ(CaptureWindow, b);
        EXPECT_EQ(Focus(), "push");
        MoveMouse(c.releaseX, 110);
        Step();
        EXPECT_TRUE(b->pressed) << "still held";
        Up();
        EXPECT_EQ(Events(), c.atRelease);
        EXPECT_EQ(counter.clicks, c.clicks);
        EXPECT_FALSE(b->pressed);
        EXPECT_EQ(CaptureWindow, nullptr) << "the capture goes back";
    }
    // From the keyboard: Enter pressed presses it, Enter released clicks it.
    counter.clicks = 0;
    // The focus is still on the button from the last mouse case, which is why Enter reaches it
    // without another SetFocus.
    Press(pf::kKeyEnter);
    EXPECT_EQ(Events(), (std::vector<Seen>{{kEventPress, 5, "push"}}));
    EXPECT_TRUE(b->pressed);
    EXPECT_EQ(CaptureWindow, nullptr) << "no capture from the keyboard";
    Release(pf::kKeyEnter);
    EXPECT_EQ(Events(), (std::vector<Seen>{{kEventClick, 0, "push"}}));
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(Buttons, APushButtonThatLosesTheFocusComesUp)
{
    auto* b = AddControl<Button>(root.GetPtr(), "push", 5, 100, 100, 50, 20);
    auto* other = AddControl<Button>(root.GetPtr(), "other", 6, 300, 100, 50, 20);
    MoveMouse(120, 110);
    Step();
    Down();
    Step();
    ASSERT_TRUE(b->pressed);
    // No frame runs between this call and the checks: losing the focus lifts the button and gives
    // back the capture within SetFocus itself. The mouse release that follows then finds the
    // button up and makes no click.
    ASSERT_TRUE(other->SetFocus());
    EXPECT_FALSE(b->pressed);
    EXPECT_EQ(CaptureWindow, nullptr);
    Up();
    EXPECT_TRUE(Only(Events(), kEventClick).empty());
}

TEST_F(Buttons, AButtonHeldDownReportsADoubleClickOfTheMouse)
{
    auto* b = AddControl<Button>(root.GetPtr(), "push", 5, 100, 100, 50, 20);
    // The mouse stays away from the button, so the double click below can reach it only because it
    // is held down through Enter, not because it was hit.
    MoveMouse(400, 400);
    Step();
    ASSERT_TRUE(b->SetFocus());
    Press(pf::kKeyEnter);
    Step();
    ASSERT_TRUE(b->pressed);
    clock.AdvanceSeconds(1);
    Click();
    Click();   // the second press within the double-click time
    const std::vector<Seen> seen = Events();
    EXPECT_EQ(Only(seen, kEventButtonDoubleClick), (std::vector<Seen>{{kEventButtonDoubleClick, 0, "push"}}));
    EXPECT_TRUE(Only(seen, kEventDoubleClick).empty()) << "taken by the button before the window under the mouse";
    Release(pf::kKeyEnter);
    Step();
}

TEST_F(Buttons, CheckBoxTogglesAndShowsItsChildrenWhileTicked)
{
    auto* box = AddControl<Button>(root.GetPtr(), "box", 6, 100, 100, 20, 20);
    box->type = kButtonCheckBox;
    Window* mark = Add(box, "mark", 60, 100, 100, 5, 5);
    MoveMouse(110, 110);
    Step();
    Down();
    Step();
    EXPECT_TRUE(box->pressed);
    // The tick was set at the press, so the release merely reports the click. Unlike a push
    // button, a check box does not need the mouse over it for that.
    MoveMouse(400, 400);
    Step();
    Up();
    EXPECT_EQ(Events(), (std::vector<Seen>{{kEventClick, 0, "box"}})) << "a release outside still clicks";
    EXPECT_EQ(Focus(), "mark") << "the first child that takes it gets the focus";
    EXPECT_TRUE(box->ShowChildren());

    // Escape in the child of the ticked box clears the tick; the box takes the focus.
    Tap(pf::kKeyEscape);
    // Escape changes the tick without a click event, so code that listens for clicks alone does
    // not hear of this change.
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(box->pressed);
    EXPECT_EQ(Focus(), "box");
    EXPECT_FALSE(box->ShowChildren());
    (void)mark;

    MoveMouse(110, 110);
    Step();
    Down();
    Step();
    Up();
    Step();
    // The press before this one ticked the box again, and this one unticks it. The state turns at
    // the press and the click follows at the release, both ways.
    Down();
    Step();
    EXPECT_FALSE(box->pressed) << "a second press unticks it";
    Up();
    EXPECT_EQ(Events(), (std::vector<Seen>{{kEventClick, 0, "box"}}));
}

TEST_F(Buttons, ARadioResetReachesOnlyRadioSiblings)
{
    Button* radios[3];
    for (int i = 0; i < 3; ++i) {
        const std::string name = "radio" + std::to_string(i);
        // The three buttons stand 30 apart from y 100 down, so the middle one covers 130 to 150
        // and the press at y 140 hits it.
        radios[i] = AddControl<Button>(root.GetPtr(), name.c_str(), 10 + i, 100, 100 + 30.0f * float(i), 50, 20);
        radios[i]->type = kButtonRadio;
    }
    auto* box = AddControl<Button>(root.GetPtr(), "box", 20, 300, 100, 20, 20);
    box->type = kButtonCheckBox;
    box->pressed = true;
    auto* push = AddControl<Button>(root.GetPtr(), "push", 21, 300, 200, 20, 20);
    push->pressed = true;
    // Two radios are set by hand, a state that presses alone would not leave behind. It shows that
    // the reset goes through all the radio siblings and does not stop at the first pressed one, or
    // at those before the button.
    radios[0]->pressed = radios[2]->pressed = true;
    MoveMouse(120, 140);
    Step();
    Down();
    Step();
    Up();
    EXPECT_EQ(Events(), (std::vector<Seen>{{kEventClick, 0, "radio1"}}));
    EXPECT_FALSE(radios[0]->pressed);
    EXPECT_TRUE(radios[1]->pressed) << "a radio button stays selected after its release";
    EXPECT_FALSE(radios[2]->pressed);
    EXPECT_TRUE(box->pressed) << "other siblings are untouched";
    EXPECT_TRUE(push->pressed);
}

// Held down, a button shows its children, and the child under the pointer (a radio's
// mark) sees the release before the button does; a release in a later frame than the
// press still clicks, whichever kind the button is.
TEST_F(Buttons, AReleaseOverTheShownMarkInALaterFrameClicks)
{
    struct Case {
        const char* name;
        int32_t type;
        bool pressedAfter;
    } cases[] = {
        {"push button", kButtonStandard, false},
        {"radio button", kButtonRadio, true},
        {"check box", kButtonCheckBox, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root per case drops the previous button with its state, so a button still selected
        // or ticked cannot influence the next kind.
        root = Make("root", 1, 0, 0, 640, 480);
        auto* b = AddControl<Button>(root.GetPtr(), "button", 7, 100, 100, 40, 40);
        b->type = c.type;
        // The mark covers 112 to 128 both ways, so the mouse at (120, 120) is over it as soon as
        // the press makes it show.
        Add(b, "mark", 70, 112, 112, 16, 16);
        ClickCounter counter;
        b->onClick.Connect(&counter, &ClickCounter::OnClick);
        MoveMouse(120, 120);
        Step();
        Down();
        EXPECT_EQ(Events(), (std::vector<Seen>{{kEventPress, 7, "button"}}));
        ASSERT_TRUE(b->ShowChildren()) << "the mark shows while the button is down";
        Up();
        EXPECT_EQ(Events(), (std::vector<Seen>{{kEventClick, 0, "button"}}));
        EXPECT_EQ(counter.clicks, 1);
        EXPECT_EQ(b->pressed, c.pressedAfter);
        EXPECT_EQ(CaptureWindow, nullptr) << "the capture goes back";
        // The release passes both the mark and the button. Another frame shows that it was used up
        // and is not turned into a second click later.
        Step();
        EXPECT_EQ(counter.clicks, 1) << "one click for one release";
    }
}

TEST_F(Buttons, FindChildAsAnswersOnlyTheWantedClass)
{
    AddControl<GfxButton>(root.GetPtr(), "skinned", 30, 0, 0, 10, 10);
    AddControl<Button>(root.GetPtr(), "plain", 31, 0, 0, 10, 10);
    EXPECT_NE(FindChildAs<GfxButton>(root.GetPtr(), 30), nullptr);
    EXPECT_EQ(FindChildAs<GfxButton>(root.GetPtr(), 31), nullptr);
    // A GfxButton is also a Button, so the search by the base class finds it, while the plain
    // Button under id 31 gives null for the derived class. An id without a child gives null too.
    EXPECT_NE(FindChildAs<Button>(root.GetPtr(), 30), nullptr);
    EXPECT_EQ(FindChildAs<Button>(root.GetPtr(), 99), nullptr);
}

TEST_F(Buttons, ARotatedSquareIsHitWhereItLies)
{
    auto* region = AddControl<RgnWindow>(root.GetPtr(), "region", 40, 100, 100, 20, 20);
    // An eighth of a turn about the window's corner at (100, 100) makes the square a diamond. Its
    // diagonal is 20 times the root of 2, about 28.3, so it reaches down to y 128.3 and, at y
    // 114.1, about 14.1 to either side. Hence (88, 114) is a hit, while (112, 104) is 12 to the
    // side at a depth of only 4 and misses.
    region->angle.SetOffset(std::numbers::pi_v<float> / 4);
    struct Case {
        float x, y;
        bool over;
    } cases[] = {
        {100, 105, true},    // near the corner it turns about
        {100, 125, true},    // below that corner, inside the diamond
        {112, 104, false},   // inside the unturned square, outside the turned one
        {88, 114, true},     // left of the window, where the turned square reaches
        {100, 129, false},   // past the diamond's bottom point (about 128.3)
        {80, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Emptying the region first also clears mouseOver from the case before, so a hit found
        // afterwards comes from this case's point.
        region->region.clear();
        MoveMouse(c.x, c.y);
        Step();
        EXPECT_FALSE(region->mouseOver) << "an empty region is never under the mouse";
        region->region = kSquare;
        Step();
        EXPECT_EQ(region->mouseOver, c.over);
    }
    // The translation stands in the third row of the matrix and the sine in the first row's second
    // column, so points are multiplied as row vectors.
    EXPECT_NEAR(region->regionTransform.m[2][0], 100, 1e-5) << "the last hit test's transform";
    EXPECT_NEAR(region->regionTransform.m[0][1], std::sin(std::numbers::pi_v<float> / 4), 1e-6);
}

TEST_F(Buttons, RegionButtonClicksOnPress)
{
    auto* b = AddControl<RgnButton>(root.GetPtr(), "rgn", 50, 100, 100, 20, 20);
    b->region = kSquare;
    MoveMouse(110, 110);
    Step();
    Down();
    // The order matters: the click is sent before the press event, both in the frame of the press.
    // A listener that waits for the press first would already have missed the click.
    EXPECT_EQ(Events(), (std::vector<Seen>{{kEventClick, 0, "rgn"}, {kEventPress, 50, "rgn"}}));
    EXPECT_FALSE(b->pressed) << "a standard one is pressed within the frame of its press only";
    EXPECT_EQ(CaptureWindow, nullptr);
    Up();
    EXPECT_TRUE(Events().empty()) << "nothing at the release";
}

TEST_F(Buttons, APressedRegionRadioReportsADoubleClickOfTheMouse)
{
    auto* b = AddControl<RgnButton>(root.GetPtr(), "rgn", 51, 100, 100, 20, 20);
    b->region = kSquare;
    b->type = kButtonRadio;
    // Set by hand, so that the mouse need not touch the button: its pressed state alone decides
    // whether it takes a double click made elsewhere.
    b->pressed = true;
    MoveMouse(400, 400);
    Step();
    clock.AdvanceSeconds(1);
    Click();
    Click();   // the second press within the double-click time
    std::vector<Seen> seen = Events();
    EXPECT_EQ(Only(seen, kEventButtonDoubleClick), (std::vector<Seen>{{kEventButtonDoubleClick, 0, "rgn"}}));
    EXPECT_TRUE(Only(seen, kEventDoubleClick).empty()) << "taken by the button before the window under the mouse";
    EXPECT_TRUE(b->pressed);

    // Not pressed, it leaves the double click to the window under the mouse.
    b->pressed = false;
    // The second apart keeps the first of these clicks from pairing with the last one above, which
    // would count as another double click.
    clock.AdvanceSeconds(1);
    Click();
    Click();
    seen = Events();
    EXPECT_TRUE(Only(seen, kEventButtonDoubleClick).empty());
    EXPECT_EQ(Only(seen, kEventDoubleClick).size(), 1u);
}

TEST_F(Buttons, LockedRegionButtonsKeepTheirState)
{
    struct Case {
        const char* name;
        int32_t type;
        bool pressedBefore;
    } cases[] = {{"ticked check box", kButtonCheckBox, true}, {"radio", kButtonRadio, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root = Make("root", 1, 0, 0, 640, 480);
        auto* locked = AddControl<GfxCustomRgnButton>(root.GetPtr(), "locked", 60, 100, 100, 20, 20);
        auto* sibling = AddControl<Button>(root.GetPtr(), "sibling", 61, 300, 300, 20, 20);
        sibling->type = kButtonRadio;
        // The sibling starts selected, so a radio reset sent by the locked button would show as a
        // change here.
        sibling->pressed = true;
        locked->region = kSquare;
        locked->type = c.type;
        locked->pressed = c.pressedBefore;
        // The lock holds the state, not the input: the click event is still sent. Without it the
        // press would untick the check box and select the radio, so each case starts from the
        // state a press would change.
        locked->lockedOnState = true;
        MoveMouse(110, 110);
        Step();
        Down();
        EXPECT_EQ(Only(Events(), kEventClick), (std::vector<Seen>{{kEventClick, 0, "locked"}}));
        EXPECT_EQ(locked->pressed, c.pressedBefore);
        EXPECT_TRUE(sibling->pressed) << "no radio reset from a locked button";
        Up();
        Step();
    }
}

// --- sounds --------------------------------------------------------------------------------

class ButtonSounds : public Buttons {
protected:
    // The pack manager, the files and the sound system have to be in place before a test calls
    // SetSoundName, because the sound is loaded within that call. The recording member is built
    // with the fixture, before this runs, so it is there when the sound system is made.
    void SetUp() override
    {
        Buttons::SetUp();
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        folder.Write("click.wav", test::SilentWave(441));
        folder.Write("hover.wav", test::SilentWave(441));
        zo::g_Sound = new zo::Sound(nullptr);
        zo::g_Sound->SetCooperativeLevel();
    }
    void TearDown() override
    {
        // The controls hold sound buffers, so they go first, then the sound system that made the
        // buffers, then the packs: the reverse of the order in SetUp.
        root = nullptr;
        zo::g_Sound.Reset();
        x::g_PackManager.Reset();
        Buttons::TearDown();
    }
    // Gives null for a control whose sound was not loaded, so a test can assert on the result
    // before it reads the counts.
    static pf::sound::RecordingBuffer* Rec(zo::SoundBuffer* buffer)
    {
        return buffer ? pf::sound::RecordingSound::Of(buffer->GetInterface()) : nullptr;
    }

    test::InTempFolder folder;
    pf::sound::RecordingSound recording;
};

TEST_F(ButtonSounds, ClickSoundRestartsAtEveryPressAndHoverPlaysOncePerEntry)
{
    auto* b = AddControl<GfxButton>(root.GetPtr(), "skinned", 70, 100, 100, 50, 20);
    b->SetSoundName(u"click.wav");
    b->SetMouseSoundName(u"hover.wav");
    pf::sound::RecordingBuffer* click = Rec(b->sound.GetPtr());
    pf::sound::RecordingBuffer* hover = Rec(b->mouseSound.GetPtr());
    ASSERT_NE(click, nullptr);
    ASSERT_NE(hover, nullptr);
    MoveMouse(120, 110);
    Steps(3);
    EXPECT_EQ(hover->plays, 1) << "once on entry, not every frame";
    EXPECT_EQ(click->plays, 0);
    Down();
    Step();
    EXPECT_EQ(click->plays, 1) << "the click sounds at the press";
    Up();
    Step();
    EXPECT_EQ(click->plays, 1) << "not at the release";
    EXPECT_TRUE(click->playing);
    // Stops are compared with a count taken just before the second press, since the first play may
    // have added some of its own. The restart then shows as one more stop, one more play and a
    // cursor back at 0.
    const int32_t stops = click->stops;
    Down();
    Step();
    EXPECT_EQ(click->plays, 2);
    EXPECT_EQ(click->stops, stops + 1) << "a second press while it plays restarts it";
    EXPECT_EQ(click->cursor, 0u);
    Up();
    MoveMouse(400, 400);
    // The button must see a frame with the mouse outside before it comes back, or the return would
    // not count as a new entry and the hover sound would stay at one play.
    Steps(2);
    MoveMouse(120, 110);
    Steps(2);
    EXPECT_EQ(hover->plays, 2) << "again after leaving and coming back";
    b->enabled = false;
    MoveMouse(400, 400);
    Step();
    MoveMouse(120, 110);
    Step();
    EXPECT_EQ(hover->plays, 2) << "a disabled button is silent";
}

TEST_F(ButtonSounds, SoundsLoadOnlyWithADeviceAndInsideTheDataRoots)
{
    x::H<GfxRect> rect(new GfxRect);
    {
        // The capture covers the refused load alone. The path climbs out of the data root, so the
        // sound stays null and the refusal is logged.
        test::LogCapture log;
        rect->SetSoundName(u"..\\click.wav");
        EXPECT_EQ(rect->sound, nullptr);
        EXPECT_FALSE(log.Text().empty());
    }
    rect->SetSoundName(u"click.wav");
    ASSERT_NE(rect->sound, nullptr);
    EXPECT_EQ(rect->GetSoundName(), u"click.wav");
    EXPECT_EQ(Rec(rect->sound.GetPtr())->plays, 0) << "a rect loads its sound but never plays it";

    x::H<GfxButton> b(new GfxButton);
    b->SetSoundName(u"click.wav");
    // The buffer is shared between controls that name the same file, so playing or stopping it
    // through one of them affects the others, and so do its counts.
    EXPECT_EQ(b->sound, rect->sound) << "a sound loaded under the name is reused";
    zo::g_Sound.Reset();
    x::H<GfxButton> silent(new GfxButton);
    silent->SetSoundName(u"click.wav");
    EXPECT_EQ(silent->sound, nullptr) << "no sound system, no sound";
    // The name is kept even when nothing could be loaded, so GetSoundName says nothing about
    // whether there is a sound to play.
    EXPECT_EQ(silent->GetSoundName(), u"click.wav");
}

TEST_F(ButtonSounds, RegionAndTextButtonsSoundWhenTheirStateChanges)
{
    auto* radio = AddControl<GfxRgnButton>(root.GetPtr(), "rgn", 80, 100, 100, 20, 20);
    radio->region = kSquare;
    radio->type = kButtonRadio;
    radio->SetSoundName(u"click.wav");
    auto* plain = AddControl<GfxRgnButton>(root.GetPtr(), "plain", 81, 300, 100, 20, 20);
    plain->region = kSquare;
    plain->SetSoundName(u"hover.wav");
    MoveMouse(110, 110);
    Step();
    Down();
    Step();
    Up();
    Step();
    EXPECT_EQ(Rec(radio->sound.GetPtr())->plays, 1);
    MoveMouse(310, 110);
    Step();
    Down();
    Step();
    // The button goes down and up again within one frame, so no change of state is left for the
    // sound to follow. The radio above stays down, which is why it did sound.
    EXPECT_EQ(Rec(plain->sound.GetPtr())->plays, 0) << "a standard region button is down within its frame only";
    Up();
    Step();

    auto* text = AddControl<GfxCustomTextButton>(root.GetPtr(), "text", 82, 100, 300, 150, 20);
    text->SetSoundName(u"hover.wav");
    pf::sound::RecordingBuffer* sound = Rec(text->sound.GetPtr());
    // The plain button already loaded hover.wav and a loaded name is reused, so this buffer may
    // have been played before. The checks therefore count from here.
    const int32_t before = sound->plays;
    MoveMouse(120, 310);
    Step();
    Down();
    Step();
    EXPECT_EQ(sound->plays, before + 1) << "going down";
    // The sound is ended by hand, so the release finds it idle and its play is counted as a fresh
    // start.
    sound->Finish();
    Up();
    Step();
    EXPECT_EQ(sound->plays, before + 2) << "and coming up";
}

} // namespace
