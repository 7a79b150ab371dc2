// The spinner and the number field under scripted input at 60 frames a second: the first
// step, the accelerating repeat, the drag with its wrap, the right button, and the field's
// text while it is being typed in.
#include "UiFixture.h"

#include "engine/frame/zoFrameTime.h"
#include "ui/uiLayout.h"
#include "ui/uiSpinner.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace ui;

// A spinner at (100, 100), 10 wide and 20 high: the top half is y 100 to 110.
class Spinners : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // The frame time is a global shared with other tests; TearDown puts back what was there.
        savedFrameTime_ = zo::FrameTime;
        zo::FrameTime = 1.0f / 60;
        root = Make("root", 1, 0, 0, 640, 480);
    }
    void TearDown() override
    {
        // The handles are members and would keep their windows alive past the base class's
        // TearDown, so they let go first.
        spinner = nullptr;
        field = nullptr;
        zo::FrameTime = savedFrameTime_;
        UiFixture::TearDown();
    }
    // The new spinner is held both by the member and by root. A test that makes several must empty
    // root in between, or the old one still lies under the mouse at the same place.
    Spinner* MakeSpinner(bool integer, float value)
    {
        spinner = new Spinner({100, 100}, {10, 20}, integer, false);
        spinner->value = value;
        root->AddChild(spinner.GetPtr());
        return spinner.GetPtr();
    }
    // The mouse moves before the button goes down, so the press lands on the given half. On return
    // the first step is already in the value and the button is still held.
    void HoldLeftAt(float x, float y)
    {
        MoveMouse(x, y);
        Hub().MouseButton(0, true);
        Step();
    }
    void ReleaseLeft()
    {
        // The release takes effect in the step that follows it.
        Hub().MouseButton(0, false);
        Step();
    }

    x::H<Spinner> spinner;
    x::H<SpinnerEdit> field;
    float savedFrameTime_ = 0;
};

TEST_F(Spinners, TheFirstStepIsOneOrOnePercentOfTheValueAtThePress)
{
    struct Case {
        bool integer;
        float start;
        float y;
        float expected;
    };
    // The hundredth keeps the sign of the value: -50 gives a step of -0.5, and the upper half
    // leads to -50.5. A start of 0 has no hundredth to use and steps by 1. Integer spinners step
    // by 1 whatever the value, and 7.5 keeps its fraction.
    const Case cases[] = {
        {false, 0, 105, 1},       {false, 0, 115, -1},  {false, 200, 105, 202},
        {false, -50, 105, -50.5f}, {true, 200, 115, 199}, {true, 7.5f, 105, 8.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " y " << c.y << " integer " << c.integer);
        MakeSpinner(c.integer, c.start);
        HoldLeftAt(105, c.y);
        EXPECT_FLOAT_EQ(spinner->value, c.expected);
        EXPECT_TRUE(spinner->changed);
        // The flag holds for the one step that changed the value, so a reader has to look at it
        // every frame.
        Step();
        EXPECT_FALSE(spinner->changed) << "one step until the repeat starts";
        ReleaseLeft();
        // Leaves the place at (100, 100) free for the next case's spinner.
        root->RemoveAllChildren();
    }
}

TEST_F(Spinners, HoldingRepeatsAtAnAcceleratingRateWithASteadyStep)
{
    MakeSpinner(false, 200);
    HoldLeftAt(105, 105);
    std::vector<float> times;
    float last = spinner->value;
    // Frames are counted from the step that took the press. 125 of them are about 2.08 seconds,
    // just enough for the fifth repeat at 2.02.
    for (int frame = 1; frame <= 125; ++frame) {
        Step();
        if (spinner->value != last) {
            // The base step is fixed at the press: 200 gives 2, and it stays 2 at 204 or 210. The
            // check also shows that no frame holds two repeats.
            EXPECT_FLOAT_EQ(spinner->value - last, 2) << "2 percent of the value at the press, however large it grew";
            times.push_back(float(frame) / 60);
            last = spinner->value;
        }
    }
    // The first repeat includes the delay; after it the gaps shrink from 0.19 to 0.12 seconds. A
    // repeat can only fall on a frame, so the tolerance is a little more than one frame's 0.0167.
    const float expected[] = {1.43f, 1.62f, 1.77f, 1.90f, 2.02f};
    ASSERT_GE(times.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(times[i], expected[i], 0.02f) << "repeat " << i;
}

TEST_F(Spinners, WithoutADelayHoldingNeverRepeatsButLeavingTheHalfStillDrags)
{
    // A wait of 0 switches the repeat off: four seconds of holding leave the value at the 1 of the
    // press.
    MakeSpinner(false, 0)->WaitAutoSet = 0;
    HoldLeftAt(105, 105);
    Steps(240);
    EXPECT_FLOAT_EQ(spinner->value, 1);
    // Leaving the upper half turns the press into a drag. That move adds nothing; the drag counts
    // from here, so going from 120 up to 110 adds 10 steps.
    MoveMouse(105, 120);
    Step();
    EXPECT_TRUE(spinner->spinning);
    MoveMouse(105, 110);
    Step();
    EXPECT_FLOAT_EQ(spinner->value, 1 + 10) << "upward increases; base step 1 for a press on 0";
}

TEST_F(Spinners, TheRightButtonGivesZeroWhenIdleAndUndoesADrag)
{
    MakeSpinner(false, 40);
    MoveMouse(105, 105);
    Click(1);
    Step();
    EXPECT_FLOAT_EQ(spinner->value, 0);
    EXPECT_TRUE(spinner->changed);

    // The base step is a hundredth of 100, so the press gives 101 and each unit of the drag is
    // worth 1.
    spinner->value = 100;
    HoldLeftAt(105, 105);   // 101
    MoveMouse(105, 130);
    Step();
    MoveMouse(105, 90);
    Step();
    EXPECT_FLOAT_EQ(spinner->value, 101 + 40);
    // The value goes back to the 100 from before the press, not to the 101 its first step made.
    Click(1);
    Step();
    EXPECT_FLOAT_EQ(spinner->value, 100) << "back to the value at the press";
    EXPECT_TRUE(spinner->spinning) << "the drag goes on until the release";
    // The drag counts on from the last mouse position: 90 to 80 is 10 units, added to the restored
    // 100.
    MoveMouse(105, 80);
    Step();
    EXPECT_FLOAT_EQ(spinner->value, 110);
    ReleaseLeft();
    EXPECT_FALSE(spinner->pressed);
}

TEST_F(Spinners, TheDragWrapsTheCursorAtTheScreenEdgesWithoutAStep)
{
    struct Case {
        float to;
        float wrapped;
    };
    // The screen is 480 high. A cursor near the top comes back near the bottom at 470, and one
    // near the bottom comes back at 10.
    for (const Case& c : {Case{5, 470}, Case{475, 10}}) {
        MakeSpinner(true, 0);
        HoldLeftAt(105, 115);   // bottom half: -1
        MoveMouse(105, 95);
        Step();
        ASSERT_TRUE(spinner->spinning);
        MoveMouse(105, c.to);
        Step();
        EXPECT_FLOAT_EQ(Ms().y, c.wrapped);
        // The movement up to the edge still counts in full: 95 to 5 gives -1 + 90 = 89, and 95 to
        // 475 gives -1 - 380 = -381.
        EXPECT_FLOAT_EQ(spinner->value, -1 + (95 - c.to));
        const float before = spinner->value;
        // Plays the mouse move that follows when the cursor is set elsewhere. Taken as a drag, 5
        // to 470 would subtract 465.
        MoveMouse(105, c.wrapped);
        Step();
        EXPECT_FLOAT_EQ(spinner->value, before) << "the jump itself is no step";
        ReleaseLeft();
        root->RemoveAllChildren();
    }
}

TEST_F(Spinners, AFactorySpinnerTakesItsHitAreaFromItsWindow)
{
    // Create takes no position or size, so the press has to be judged by what is set on the window
    // afterwards. The -1 shows that y 115 was found in the lower half.
    spinner = x::DynamicCast<Spinner>(Spinner::Create());
    ASSERT_TRUE(spinner);
    spinner->pos.SetOffset({100, 100});
    spinner->size.SetOffset({10, 20});
    root->AddChild(spinner.GetPtr());
    HoldLeftAt(105, 115);
    EXPECT_FLOAT_EQ(spinner->value, -1);
}

TEST_F(Spinners, TheFieldShowsTruncatedIntegersAndAnIntegerDragKeepsFractions)
{
    field = new SpinnerEdit({50, 100}, {40, 20}, true, true);
    root->AddChild(field.GetPtr());
    ASSERT_TRUE(field->Spinner);
    // The spinner begins 2 beyond the field's right edge at 90 and is about 15.4 wide, so the
    // presses at x 95 hit it.
    EXPECT_FLOAT_EQ(field->Spinner->x, 92);
    EXPECT_FLOAT_EQ(field->Spinner->width, 20 * 0.7692308f);
    HoldLeftAt(95, 105);
    EXPECT_TRUE(field->changed);
    EXPECT_EQ(field->Edit->GetText(), u"1");
    // 112.5 is below the upper half and starts the drag. The 2.5 units back up to 110 make 1 + 2.5
    // = 3.5, of which the text shows 3, cut and not rounded.
    MoveMouse(95, 112.5f);
    Step();
    MoveMouse(95, 110);
    Step();
    EXPECT_FLOAT_EQ(field->value, 3.5f);
    EXPECT_EQ(field->Edit->GetText(), u"3");
    ReleaseLeft();

    // This field is in no window tree and no step is run, so SetValue itself must write the text.
    auto real = x::H<SpinnerEdit>(new SpinnerEdit({50, 200}, {40, 20}, false, true));
    real->SetValue(2.5f);
    EXPECT_EQ(real->Edit->GetText(), u"2.500000");
}

TEST_F(Spinners, TypedTextStaysWhileEditingAndEnterConfirmsIt)
{
    field = new SpinnerEdit({50, 100}, {40, 20}, false, true);
    root->AddChild(field.GetPtr());
    field->SetValue(5);
    Step();
    EXPECT_EQ(field->Edit->GetText(), u"5.000000");
    ASSERT_TRUE(field->SetFocus());
    // The old text is emptied first, so that the two keys make exactly 12.
    field->Edit->SetString(u"");
    Step();
    Tap(pf::kKey1);
    Tap(pf::kKey2);
    Step();
    // A value set from outside while the user types must not overwrite the text. Enter then takes
    // the typed 12, and the 7 is lost.
    field->SetValue(7);
    Step();
    EXPECT_TRUE(field->editing);
    EXPECT_EQ(field->Edit->GetText(), u"12") << "the typed text is kept";
    Tap(pf::kKeyEnter);
    Step();
    EXPECT_FLOAT_EQ(field->value, 12);
    EXPECT_FLOAT_EQ(field->Spinner->value, 12);
    // Reading the confirmation clears it, so one Enter is reported to one reader.
    EXPECT_TRUE(field->TakeConfirmed());
    EXPECT_FALSE(field->TakeConfirmed()) << "read once";
    // Focus and capture are static in Window and outlive the fixture, so they must not go on
    // naming the field.
    root->RemoveAllChildren();
    Window::ResetFocusAndCapture();
}

TEST_F(Spinners, ATextThatIsNoNumberIsShownAndChangesNothing)
{
    std::vector<std::u16string> shown;
    const auto saved = SpinnerEdit::showError;
    // The hook is static and the lambda refers to the local list, so it must not stay installed
    // after this test.
    SpinnerEdit::showError = [&](Window*, const std::u16string& text) { shown.push_back(text); };
    field = new SpinnerEdit({50, 100}, {40, 20}, false, true);
    root->AddChild(field.GetPtr());
    field->SetValue(4);
    ASSERT_TRUE(field->SetFocus());
    field->Edit->SetString(u"");
    Step();
    Tap(pf::kKeyA);
    Step();
    Tap(pf::kKeyEnter);
    Step();
    // Put back before the assertions, because a failed ASSERT leaves the function at once.
    SpinnerEdit::showError = saved;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].empty());
    EXPECT_FLOAT_EQ(field->value, 4);
    EXPECT_FALSE(field->TakeConfirmed());
    root->RemoveAllChildren();
    Window::ResetFocusAndCapture();
}

TEST_F(Spinners, TheClassesAreReflectedWithTheirProperties)
{
    struct Case {
        x::Class* cls;
        const char16_t* name;
        std::vector<const char16_t*> properties;
    };
    const Case cases[] = {
        {Spinner::GetStaticClass(), u"Spinner",
         {u"WaitAutoSet", u"AutoSetSpeed", u"AutoSetAccelerate", u"SpinningSpeed", u"ImageNormal", u"ImagePressTop",
          u"ImagePressBottom", u"ImageSpinning"}},
        {SpinnerEdit::GetStaticClass(), u"SpinnerEdit", {u"Edit", u"Spinner", u"UseRange", u"LowRange", u"HiRange"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cls->GetName(), c.name);
        ASSERT_EQ(c.cls->GetBaseCount(), 1);
        EXPECT_EQ(c.cls->GetBase(0), Window::GetStaticClass());
        EXPECT_EQ(x::ClassRegistry::Instance().FindClass(c.name), c.cls) << "registered at start-up";
        // A name may be a plain property or one that holds a child object, and either lookup will
        // do.
        for (const char16_t* p : c.properties)
            EXPECT_TRUE(c.cls->FindProperty(p) || c.cls->FindChildProperty(p))
                << std::string(p, p + std::char_traits<char16_t>::length(p));
    }
    // The registry creates the object without the edit and the spinner. Those come from the
    // constructor with a position and size or from a layout, so code that gets such a field must
    // allow for empty handles.
    x::H<SpinnerEdit> made(x::DynamicCast<SpinnerEdit>(x::ClassRegistry::Instance().CreateObject(u"SpinnerEdit")));
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->Edit);
    EXPECT_FALSE(made->UseRange);
    EXPECT_EQ(made->LowRange, 0);
    EXPECT_EQ(made->HiRange, 0);
}

} // namespace

namespace {

TEST(SpinnerLayout, ALayoutNamesTheSpinnerAndTheNumberFieldWithTheirProperties)
{
    const std::filesystem::path saved = std::filesystem::current_path();
    // The layout is opened by a relative name, so the working directory moves to its folder for
    // the load. It is process-wide and is put back before the first assertion can leave the test.
    // VK_SOURCE_DIR must be set.
    std::filesystem::current_path(std::filesystem::path(std::getenv("VK_SOURCE_DIR")) / "tests/ui/layouts");
    x::H<ui::Window> root = ui::LoadLayout(u"spinners.xml");
    std::filesystem::current_path(saved);
    ASSERT_TRUE(root);
    auto* spinner = x::DynamicCast<ui::Spinner>(root->FindChild(2));
    ASSERT_TRUE(spinner);
    EXPECT_FLOAT_EQ(spinner->WaitAutoSet, 0.5f);
    EXPECT_FLOAT_EQ(spinner->AutoSetSpeed, 2);
    EXPECT_FLOAT_EQ(spinner->AutoSetAccelerate, 5);
    EXPECT_FLOAT_EQ(spinner->SpinningSpeed, 0.5f);
    EXPECT_TRUE(spinner->ImageNormal);
    auto* field = x::DynamicCast<ui::SpinnerEdit>(root->FindChild(3));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->UseRange);
    EXPECT_EQ(field->LowRange, -5);
    EXPECT_EQ(field->HiRange, 9);
    ASSERT_TRUE(field->Edit);
    ASSERT_TRUE(field->Spinner);
    // The name comes from the layout's own spinner element, so loading filled the handle with that
    // window.
    EXPECT_EQ(field->Spinner->name, u"numberSpinner");
    // The parts are the field's children, the edit first, as the constructor makes them.
    ASSERT_EQ(field->GetChildCount(), 2);
    EXPECT_EQ(field->GetChild(0), field->Edit.GetPtr());
    EXPECT_EQ(field->GetChild(1), field->Spinner.GetPtr());
    EXPECT_EQ(field->Edit->GetParent(), field);
    EXPECT_EQ(field->Spinner->GetParent(), field);
    // OnLoaded must recognise the parts that are already children, or the field would hold each of
    // them twice.
    field->OnLoaded();   // a second pass adds nothing
    EXPECT_EQ(field->GetChildCount(), 2);
}

} // namespace
