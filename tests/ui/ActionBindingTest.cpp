// Action buttons and the action binder over the real keys: captions from the bound keys,
// a capture started by Enter or a mouse button, a third key replacing two, a key taken
// from another action, Escape and Backspace, and a binder selecting by region.
#include "OptionFixture.h"

#include "tests/support/ErrorText.h"
#include "ui/uiGfxActionBinder.h"
#include "ui/uiGfxActionButton.h"

namespace {

using namespace ui;

constexpr int32_t kA = 30, kB = 48, kC = 46, kK = 37, kBackspace = 14;
// The script text is what ties a key to an action: a key counts as bound when its text equals the
// button's script. The two therefore have to differ, or a key of one action would be listed for
// the other.
const std::u16string kFire = u"maxFPS = 30.0;";
const std::u16string kJump = u"maxFPS = 40.0;";

class Actions : public test::OptionFixture {
protected:
    void SetUp() override
    {
        OptionFixture::SetUp();
        button = AddControl<GfxActionButton>("action", 9, 100, 100, 80, 20);
        button->script = kFire;
        button->orStr = u" or ";
        button->pressAKeyStr = u"press";
    }
    static zo::Keyboard& Kb() { return *zo::GetKeyboard(); }
    // The condition comes in as a plain integer and is cast here, so that tests can loop over
    // event numbers. Left out, it means the pressed event, the one a capture writes in these
    // tests.
    static zo::Script& On(zo::KeyDevice& device, int32_t code, int32_t condition = zo::kKeyPressed)
    {
        return device.GetKey(code).GetScript(zo::KeyCondition(condition));
    }
    static std::u16string Name(int32_t code) { return Kb().GetKey(code).GetName(); }
    // Over the button with the focus, then Enter: waiting for a key.
    void StartCapture()
    {
        // The point lies inside the button, which covers x 100 to 180 and y 100 to 120. The mouse
        // has to be there first, because a button the mouse leaves loses the focus and would not
        // get the Enter.
        MoveMouse(110, 110);
        button->SetFocus();
        Step();
        Tap(pf::kKeyEnter);
        Step();
        // A failed ASSERT ends this helper and not the test that called it, so the caller's later
        // checks still run and fail as well.
        ASSERT_TRUE(button->capturing);
    }

    GfxActionButton* button = nullptr;
};

TEST_F(Actions, CaptionListsTheBoundKeysOfBothDevices)
{
    struct Case {
        std::vector<int32_t> keys;
        bool multiLine;
        bool withMouse;
        std::u16string expected;
        int32_t count;
    };
    const std::u16string mouse0 = Ms().GetKey(0).GetName();
    const Case cases[] = {
        {{kA}, false, false, Name(kA), 1},
        {{kA, kB}, false, false, Name(kA) + u" or " + Name(kB), 2},
        {{kA, kB}, true, false, Name(kA) + u" or \n" + Name(kB), 2},
        {{kA}, true, true, Name(kA) + u" or " + mouse0, 2},   // no line break between the devices
        {{}, false, false, u"", 0},
    };
    for (const Case& c : cases) {
        // Scripts stay on the keys from one case to the next, so both keys are emptied before the
        // case binds its own.
        for (int32_t code : {kA, kB})
            On(Kb(), code).SetScript(u"");
        On(Ms(), 0).SetScript(c.withMouse ? kFire : u"");
        for (int32_t code : c.keys)
            On(Kb(), code).SetScript(kFire);
        On(Kb(), kC, zo::kKeyHolding).SetScript(kFire);   // another event: never listed
        button->multiLineText = c.multiLine;
        Step();
        EXPECT_EQ(button->text.str, c.expected);
        EXPECT_EQ(button->boundCount, c.count);
    }
}

TEST_F(Actions, EnterThenAKeyBindsItAndAThirdKeyReplacesBoth)
{
    button->SetSoundName(u"click.wav");
    StartCapture();
    EXPECT_EQ(Plays(button->sound), 1) << "waiting starts with the sound";
    EXPECT_TRUE(Only(Events(), kEventClick).empty());
    button->sound->Stop();   // a buffer still playing is not started again
    Tap(kA);
    Step();
    EXPECT_FALSE(button->capturing);
    EXPECT_EQ(Plays(button->sound), 2);
    EXPECT_EQ(On(Kb(), kA).GetText(), kFire);

    // The second key is bound directly and not through the button. With two keys listed, the next
    // capture has to empty both before it binds kC.
    On(Kb(), kB).SetScript(kFire);
    Step();
    EXPECT_EQ(button->boundCount, 2);
    Tap(pf::kKeyEnter);
    Step();
    Tap(kC);
    Step();
    EXPECT_EQ(On(Kb(), kA).GetText(), u"");
    EXPECT_EQ(On(Kb(), kB).GetText(), u"");
    EXPECT_EQ(On(Kb(), kC).GetText(), kFire);
    Step();
    EXPECT_EQ(button->text.str, Name(kC));
}

TEST_F(Actions, AKeyTakenFromAnotherActionLosesItsOtherScripts)
{
    // The key starts with another action on three of its events. Binding kFire to the pressed
    // event must also empty the other two, or one key would go on serving both actions.
    On(Kb(), kK).SetScript(kJump);
    On(Kb(), kK, zo::kKeyUnpressed).SetScript(kJump);
    On(Kb(), kK, zo::kKeyHolding).SetScript(kJump);
    StartCapture();
    Tap(kK);
    Step();
    EXPECT_EQ(On(Kb(), kK).GetText(), kFire);
    for (int32_t e : {1, 2, 3})
        EXPECT_EQ(On(Kb(), kK, e).GetText(), u"") << "event " << e;
}

TEST_F(Actions, EscapeCancelsSilentlyBackspaceClearsAndAMouseButtonBindsWhenNoKeyCame)
{
    button->SetSoundName(u"click.wav");
    On(Kb(), kA).SetScript(kFire);
    On(Ms(), 1).SetScript(kFire);
    On(Kb(), kB).SetScript(kJump);
    StartCapture();
    // Starting a capture plays the sound itself, so the count is taken after the start and any
    // rise from here on would come from the cancel.
    const int before = Plays(button->sound);
    Tap(pf::kKeyEscape);
    Step();
    EXPECT_FALSE(button->capturing);
    EXPECT_EQ(Plays(button->sound), before) << "no sound for a cancel";
    EXPECT_EQ(On(Kb(), pf::kKeyEscape).GetText(), u"") << "Escape is never bound";

    // No capture is running now, so Backspace acts as the clearing key: it removes kFire from the
    // keyboard and the mouse and leaves kB, whose script differs.
    Tap(kBackspace);
    Step();
    EXPECT_EQ(On(Kb(), kA).GetText(), u"");
    EXPECT_EQ(On(Ms(), 1).GetText(), u"");
    EXPECT_EQ(On(Kb(), kB).GetText(), kJump) << "another action keeps its key";

    Down(2);   // a mouse button over the focused button starts the capture too
    const std::vector<test::Seen> seen = Events();
    Up(2);
    Step();
    EXPECT_TRUE(button->capturing);
    EXPECT_TRUE(Only(seen, kEventPress).empty()) << "the press that starts waiting reaches nobody";
    Down(1);
    Step();
    Up(1);
    Step();
    EXPECT_FALSE(button->capturing);
    EXPECT_EQ(On(Ms(), 1).GetText(), kFire);
    EXPECT_EQ(On(Ms(), 2).GetText(), u"") << "the press that started it was taken";
}

TEST_F(Actions, TheFocusGoesWithTheMouseAndTheCaptureWaitsForItsReturn)
{
    StartCapture();
    MoveMouse(300, 300);
    Step();
    EXPECT_EQ(Focus(), "-");
    // Without the focus the key goes unnoticed: it is not bound, and the capture stays open until
    // the button has the mouse and the focus again.
    Tap(kA);
    Step();
    EXPECT_TRUE(button->capturing);
    EXPECT_EQ(On(Kb(), kA).GetText(), u"");
    MoveMouse(110, 110);
    button->SetFocus();
    Step();
    Tap(kB);
    Step();
    EXPECT_EQ(On(Kb(), kB).GetText(), kFire);
}

TEST_F(Actions, AnEmptyScriptListsFreeKeysAndAConditionPastThreeListsNothing)
{
    button->script = u"";
    Step();
    // The number of keys without a script depends on the devices, so it is measured here and the
    // next check looks for a drop of exactly one.
    const int32_t free = button->boundCount;
    EXPECT_GT(free, 100) << "every key without a script matches";
    On(Kb(), kA).SetScript(kJump);
    Step();
    EXPECT_EQ(button->boundCount, free - 1);

    button->script = kFire;
    // No key event answers to condition 4, so even kB, which holds kFire on its pressed event, is
    // not found and ClearBindings has nothing to remove.
    button->condition = 4;
    On(Kb(), kB).SetScript(kFire);
    Step();
    EXPECT_EQ(button->boundCount, 0);
    button->ClearBindings();
    EXPECT_EQ(On(Kb(), kB).GetText(), kFire) << "removes nothing";
    StartCapture();
    Tap(kB);
    Step();
    // The capture empties the scripts of all four events of the chosen key, kFire among them, but
    // has no event 4 to write to, so the key ends up bound to nothing.
    for (int32_t e = 0; e < 4; ++e)
        EXPECT_EQ(On(Kb(), kB, e).GetText(), u"") << "event " << e;
}

TEST_F(Actions, WithoutAConsoleTheBindingsErrorLeavesTheUpdate)
{
    StartCapture();
    // The environment is gone just for the one Step that binds. It is put back before the checks,
    // because SetScript needs it and the second key has to bind normally. The capture ends after a
    // successful binding, so the error leaves it open for that key.
    zo::SetEnvironment(nullptr);
    Tap(kA);
    EXPECT_EQ(test::ErrorText([&] { Step(); }), u"Script::SetScript() - env == NULL");
    zo::SetEnvironment(env.GetPtr());
    EXPECT_TRUE(button->capturing) << "nothing was bound";
    Tap(kB);
    Step();
    EXPECT_EQ(On(Kb(), kB).GetText(), kFire);
}

// --- the binder --------------------------------------------------------------------------------

TEST_F(Actions, BinderSelectsByRegionKeepsItWhileCapturingAndBindsTheSelectedAction)
{
    auto* binder = AddControl<GfxActionBinder>("binder", 10, 200, 200, 120, 40);
    auto action = [](float left, const std::u16string& script) {
        GfxActionBinder::ActionInfo info;
        // Regions are relative to the binder's corner at (200, 200) and leave gaps of 10 between
        // them. The mouse at (250, 210) is at (50, 10) inside the binder, within 40 to 70, which
        // selects action 1. At x 235 it is at 35, in the gap, which selects -1.
        info.region = {left, 0, left + 30, 30};
        info.script = script;
        return info;
    };
    binder->actions = {action(0, kFire), action(40, kJump), action(80, u"maxFPS = 50.0;")};
    On(Kb(), kA).SetScript(kJump);
    MoveMouse(250, 210);
    binder->SetFocus();
    Step();
    EXPECT_EQ(binder->selected, 1);
    EXPECT_EQ(binder->actions[1].str, Name(kA));
    EXPECT_EQ(binder->actions[1].bindedKeysCount, 1);
    EXPECT_EQ(binder->actions[0].str, u"");

    MoveMouse(205, 210);
    Step();
    EXPECT_EQ(binder->selected, 0);
    MoveMouse(235, 210);   // between the regions
    Step();
    EXPECT_EQ(binder->selected, -1);

    MoveMouse(285, 215);
    Step();
    Tap(pf::kKeyEnter);
    Step();
    ASSERT_TRUE(binder->capturing);
    // This point lies in the region of action 0, yet the capture began for action 2 and must bind
    // that one. Once the key is taken the selection follows the mouse again and becomes 0, so the
    // Backspace further down clears kFire and not the script just bound.
    MoveMouse(205, 210);
    Step();
    EXPECT_EQ(binder->selected, 2) << "the selection stays while waiting";
    Tap(kB);
    Step();
    EXPECT_EQ(On(Kb(), kB).GetText(), u"maxFPS = 50.0;");
    EXPECT_EQ(binder->selected, 0);
    Tap(kBackspace);
    Step();
    EXPECT_EQ(On(Kb(), kB).GetText(), u"maxFPS = 50.0;") << "Backspace clears the selected action only";
}

} // namespace
