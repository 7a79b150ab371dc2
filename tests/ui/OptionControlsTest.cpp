// Check boxes, string lists and custom edits bound to console variables under scripted
// input: a variable changed elsewhere shows silently, the player's change is stored in
// the same frame with its sound, values step and wrap, typed numbers go through ToInt on
// Enter and on focus loss, and a password never reaches the clipboard.
#include "OptionFixture.h"

#include "platform/os/pfClipboard.h"
#include "script/console/zoStringEnumVar.h"
#include "script/console/zoStringVar.h"
#include "script/console/zoVar.h"
#include "ui/uiGfxCustomCheckbox.h"
#include "ui/uiGfxCustomEdit.h"
#include "ui/uiGfxCustomStringList.h"

namespace {

using namespace ui;
using test::Seen;

// Nothing is added to the fixture. The class gives these tests their suite name and serves as the
// base of OptionEdits.
class Options : public test::OptionFixture {};

// --- check box -------------------------------------------------------------------------------

TEST_F(Options, CheckboxFollowsAScriptSilentlyAndStoresAClickInTheSameFrameWithItsSound)
{
    auto* box = AddControl<GfxCustomCheckbox>("box", 5, 100, 100, 40, 20);
    EXPECT_EQ(box->type, kButtonCheckBox);
    box->SetSoundName(u"click.wav");
    ASSERT_NE(box->sound, nullptr);
    x::H<zo::BoolVar> flag(new zo::BoolVar(false));
    box->variable = flag.GetPtr();

    // The variable is set behind the control's back. The next update copies it into pressed, and
    // the sound must stay quiet because the player did nothing.
    flag->Set(true);   // as a console script would
    Step();
    EXPECT_TRUE(box->pressed);
    EXPECT_EQ(Plays(box->sound), 0) << "a change made elsewhere is silent";

    MoveMouse(110, 110);
    Down();
    // The press alone turns the box from true to false and stores it, before the button is
    // released.
    Step();
    EXPECT_FALSE(flag->Get()) << "written back in the frame of the press";
    EXPECT_EQ(Plays(box->sound), 1);
    Up();
    // The click event follows on release. The variable is read once more after it, since a second
    // toggle on release would bring it back to true.
    EXPECT_EQ(Only(Events(), kEventClick), (std::vector<Seen>{{4, 0, "box"}}));
    EXPECT_FALSE(flag->Get());
}

TEST_F(Options, CheckboxArrowKeysToggleOnceAFrameWithoutAClick)
{
    auto* box = AddControl<GfxCustomCheckbox>("box", 5, 100, 100, 40, 20);
    x::H<zo::BoolVar> flag(new zo::BoolVar(false));
    box->variable = flag.GetPtr();
    box->SetFocus();
    Step();
    struct Case {
        // The cases build on each other, as the flag is not reset between them. Left and right in
        // one frame toggle once, false to true, then right gives false, left gives true, and no
        // key leaves it true. Either arrow toggles; neither stands for on or off.
        std::vector<int32_t> keys;
        bool expected;
    };
    const Case cases[] = {{{pf::kKeyLeft, pf::kKeyRight}, true}, {{pf::kKeyRight}, false}, {{pf::kKeyLeft}, true}, {{}, true}};
    for (const Case& c : cases) {
        for (int32_t key : c.keys)
            Tap(key);
        const std::vector<Seen> seen = Events();
        EXPECT_EQ(flag->Get(), c.expected) << c.keys.size() << " keys";
        EXPECT_TRUE(Only(seen, kEventClick).empty());
    }
}

// --- string list -----------------------------------------------------------------------------

x::H<zo::StringEnumVar> ThreeValues()
{
    // The helper sets no index, so a test chooses its own starting value with SetIndex before it
    // relies on one.
    x::H<zo::StringEnumVar> choice(new zo::StringEnumVar);
    for (const char16_t* v : {u"low", u"mid", u"high"})
        choice->AddValue(v);
    return choice;
}

TEST_F(Options, StringListKeysStepAndWrapBothWaysAndEnterPressesNothing)
{
    auto* chooser = AddControl<GfxCustomStringList>("list", 6, 100, 100, 60, 20);
    x::H<zo::StringEnumVar> choice = ThreeValues();
    chooser->variable = choice;
    chooser->SetFocus();
    Step();
    struct Case {
        int32_t start;
        std::vector<int32_t> keys;
        const char16_t* expected;
    };
    // With three values a step forward from 2 wraps to 0 and a step back from 0 wraps to 2. Unlike
    // the check box, the list counts each key of a frame: right and Enter take 0 to 2, right and
    // left take 1 back to 1.
    const Case cases[] = {
        {2, {pf::kKeyRight}, u"low"},                       // wraps forward
        {2, {pf::kKeyLeft}, u"mid"},
        {0, {pf::kKeyLeft}, u"high"},                       // wraps back
        {0, {pf::kKeyEnter}, u"mid"},                // Enter steps forward
        {0, {pf::kKeyRight, pf::kKeyEnter}, u"high"},       // two keys, two steps
        {1, {pf::kKeyRight, pf::kKeyLeft}, u"mid"},
    };
    for (const Case& c : cases) {
        // The index is set afresh for each case, so these cases do not depend on their order.
        choice->SetIndex(c.start);
        for (int32_t key : c.keys)
            Tap(key);
        const std::vector<Seen> seen = Events();
        EXPECT_EQ(choice->Get(), c.expected) << "from " << c.start;
        EXPECT_TRUE(Only(seen, kEventClick).empty()) << "Enter is taken by the step";
        EXPECT_FALSE(chooser->pressed);
    }
}

TEST_F(Options, StringListClicksStepWithoutTakingTheFocusAndUnboundActsAsAButton)
{
    auto* chooser = AddControl<GfxCustomStringList>("list", 6, 100, 100, 60, 20);
    chooser->SetSoundName(u"click.wav");
    x::H<zo::StringEnumVar> choice = ThreeValues();
    choice->SetIndex(0);
    chooser->variable = choice;
    // Another control holds the focus first, so that a list which took it on a click would be
    // noticed.
    root->GetChild(0)->SetFocus();   // "other"
    MoveMouse(110, 110);
    Step();

    // The press steps from 0 to 1 and is used up by that: no press event, and no click event after
    // the release.
    Down();
    std::vector<Seen> seen = Events();
    Up();
    const std::vector<Seen> after = Events();
    EXPECT_EQ(choice->Get(), u"mid");
    EXPECT_EQ(Focus(), "other");
    EXPECT_TRUE(Only(seen, kEventPress).empty());
    EXPECT_TRUE(Only(after, kEventClick).empty());
    EXPECT_EQ(Plays(chooser->sound), 1);

    chooser->sound->Stop();   // a buffer still playing is not started again
    Down(1);
    seen = Events();
    Up(1);
    Step();
    EXPECT_EQ(choice->Get(), u"low") << "the right button steps back";
    EXPECT_EQ(Focus(), "other");
    EXPECT_EQ(Plays(chooser->sound), 2);

    // Without a variable the same control falls back to plain button behaviour: it takes the focus
    // and sends its click, and the old variable keeps "low".
    chooser->variable = nullptr;
    Down();
    Step();
    Up();
    EXPECT_EQ(Only(Events(), kEventClick), (std::vector<Seen>{{4, 0, "list"}}));
    EXPECT_EQ(Focus(), "list");
    EXPECT_EQ(choice->Get(), u"low");
}

// --- custom edit -----------------------------------------------------------------------------

struct EditCase {
    const char* what;
    bool byEnter;
    bool ranged;
    const char16_t* stored;   // the text shown afterwards
    int32_t value;
};

// The fixture combines the option setup with gtest's parameter access, so each EditCase runs as a
// test with fresh controls.
class OptionEdits : public Options, public ::testing::WithParamInterface<EditCase> {};

TEST_P(OptionEdits, TypedNumberGoesThroughToIntAndShowsWhatTheVariableKept)
{
    const EditCase& c = GetParam();
    auto* edit = AddControl<GfxCustomEdit>("edit", 7, 100, 100, 60, 20);
    x::H<zo::IntVar> plain(new zo::IntVar(5));
    x::H<zo::RangedIntVar> ranged(new zo::RangedIntVar(5, 0, 10));
    // The two variable classes are different pointer types. The cast to their common base on one
    // side lets the conditional convert the other.
    x::script::IntVar* number = c.ranged ? static_cast<x::script::IntVar*>(ranged.GetPtr()) : plain.GetPtr();
    edit->variable = number;
    Step();
    EXPECT_EQ(edit->edit.text, u"5");
    // The cursor is first put in front of the "5", so that finding it at 1 after the focus came in
    // proves that entering moved it to the end.
    edit->edit.SetCursor(0, true);
    edit->SetFocus();
    Step();
    EXPECT_EQ(edit->edit.cursor, 1) << "entered with the cursor at the end";
    // Backspace removes the "5", then the three keys give "12x". Each key gets its own frame, and
    // the x is there to show that ToInt stops at the digits.
    for (int32_t key : {pf::kKeyBackspace, pf::kKey1, pf::kKey2, pf::kKeyX})
        Tap(key), Step();
    EXPECT_EQ(edit->edit.text, u"12x");
    EXPECT_EQ(number->Get(), 5) << "nothing stored while typing";
    if (c.byEnter) {
        Tap(pf::kKeyEnter);
        EXPECT_TRUE(Only(Events(), kEventClick).empty()) << "Enter is taken by the store";
        EXPECT_EQ(Focus(), "edit");
    } else {
        root->GetChild(0)->SetFocus();   // "other"
    }
    // "12x" becomes 12, and the ranged variable with limits 0 and 10 keeps 10. On focus loss this
    // is read before another Step, so the store happens in the focus change itself.
    EXPECT_EQ(number->Get(), c.value);
    // One more update brings the kept value back into the edit, replacing the "12x" that was
    // typed.
    Step();
    EXPECT_EQ(edit->edit.text, c.stored);
}

// The names come from the field what. gtest takes only letters, digits and underscores there and
// wants each name once.
INSTANTIATE_TEST_SUITE_P(Ways, OptionEdits,
                         ::testing::Values(EditCase{"Enter", true, false, u"12", 12},
                                           EditCase{"FocusLost", false, false, u"12", 12},
                                           EditCase{"EnterRanged", true, true, u"10", 10},
                                           EditCase{"FocusLostRanged", false, true, u"10", 10}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Options, EditOfAStringStoresTheTextAndAPasswordNeverReachesTheClipboard)
{
    pf::GetClipboard().SetText(u"");
    auto* edit = AddControl<GfxCustomEdit>("edit", 7, 100, 100, 60, 20);
    x::H<zo::StringVar> secret(new zo::StringVar(u"ab"));
    edit->variable = secret.GetPtr();
    edit->password = true;
    edit->SetFocus();
    Step();
    EXPECT_EQ(edit->ShownText(), u"**");
    Tap(pf::kKeyA);
    Step();
    // All of the text is selected, so a copy or a cut would have something to take. Neither may
    // reach the clipboard, and the cut must not delete the text either.
    edit->edit.SelectAll();
    Press(pf::kKeyLeftCtrl);
    Step();
    Tap(pf::kKeyC);
    Step();
    Tap(pf::kKeyX);
    Step();
    Release(pf::kKeyLeftCtrl);
    Step();
    EXPECT_EQ(pf::GetClipboard().GetText(), u"");
    EXPECT_EQ(edit->edit.text, u"aba") << "nothing was cut";
    Tap(pf::kKeyEnter);
    Step();
    EXPECT_EQ(secret->Get(), u"aba");

    // A RealVar is not a kind this edit reads. Even with a reload asked for, the text stays as it
    // was.
    x::H<zo::RealVar> other(new zo::RealVar(1.5));
    edit->variable = other.GetPtr();
    edit->reload = true;
    Step();
    EXPECT_EQ(edit->edit.text, u"aba") << "a variable of another kind is ignored";
    pf::GetClipboard().SetText(u"");
}

} // namespace
