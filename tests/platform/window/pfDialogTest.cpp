// The dialog stand-in without a window: the procedure's calls, the posted selection
// notices, the scripted front end and its steps from the environment.
#include "platform/window/pfDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using namespace pf;

// Sets (or, with null, removes) a variable for as long as it lives.
class Env {
public:
    Env(const char* name, const char* value) : name_(name)
    {
        // The old value is copied before the change, since setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Env() { old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str()); }

private:
    std::string name_;
    // Empty when the variable did not exist, which differs from a variable set to an empty text:
    // the destructor removes the one and restores the other.
    std::optional<std::string> old_;
};

// Two lists where the first's choice fills the second, and a button.
class Cascade : public DialogProcedure {
public:
    // Fills list 10 with A0, A1 and A2, carrying 100, 101 and 102, and selects A1. The selection's
    // notice is posted, not delivered inside Select, so "init" is heard before "10:1".
    void OnInit(Dialog& dialog) override
    {
        for (int i = 0; i < 3; ++i)
            dialog.AddEntry(10, u"A" + std::u16string(1, char16_t(u'0' + i)), 100 + i);
        dialog.Select(10, 1);
        heard.push_back("init");
    }
    void OnCommand(Dialog& dialog, int32_t id, int32_t notification) override
    {
        heard.push_back(std::to_string(id) + ":" + std::to_string(notification));
        // The test for list 10 matters: selecting in list 20 below raises a CBN_SELCHANGE of its
        // own, and answering that one too would refill the list and select again without end.
        if (id == 10 && notification == CBN_SELCHANGE) {
            dialog.ResetContent(20);
            const int64_t data = dialog.GetData(10, dialog.GetSelection(10));
            // The last digit of the data names the entry, so A2 with data 102 gives B2, which
            // carries 102 as well. Tests read that data to see which choice the procedure last
            // handled.
            dialog.AddEntry(20, u"B" + std::u16string(1, char16_t(u'0' + data % 10)), data);
            dialog.Select(20, 0);
        }
        if (id == IDOK)
            dialog.End(IDOK);
    }
    std::vector<std::string> heard;
};

Dialog MakeDialog()
{
    std::vector<DialogControl> controls(4);
    // The lists start without entries and with a selection of -1; the procedure fills them. Button
    // 7 is the one disabled control.
    controls[0] = {10, DialogControlKind::DropDown, u"", 0, 0, 100, 20, true, {}, -1};
    controls[1] = {20, DialogControlKind::DropDown, u"", 0, 30, 100, 20, true, {}, -1};
    controls[2] = {IDOK, DialogControlKind::Button, u"OK", 0, 60, 50, 20, true, {}, -1};
    controls[3] = {7, DialogControlKind::Button, u"Off", 60, 60, 50, 20, false, {}, -1};
    return Dialog(u"Caption", 200, 100, std::move(controls));
}

TEST(Dialog, SelectionsFromCodeAndFromAPersonReachTheProcedureInOrder)
{
    Dialog dialog = MakeDialog();
    Cascade procedure;
    dialog.Start(procedure);
    // CBN_SELCHANGE is 1. Selecting A1 brings "10:1", whose handling selects in list 20 and so
    // brings "20:1"; both have arrived when Start returns.
    EXPECT_EQ(procedure.heard, (std::vector<std::string>{"init", "10:1", "20:1"}));
    // The text of a list is its control's own, not that of the selected entry, which is B1.
    EXPECT_EQ(dialog.GetText(20), u"");
    EXPECT_EQ(dialog.Find(20)->entries[0].text, u"B1");

    EXPECT_TRUE(dialog.Choose(10, 2));
    // List 20 is already refilled when Choose returns, so the notice was handled within the call.
    EXPECT_EQ(dialog.GetData(20, 0), 102);
    EXPECT_FALSE(dialog.Choose(10, 3)) << "no such entry";
    EXPECT_FALSE(dialog.Choose(99, 0)) << "no such list";
    EXPECT_FALSE(dialog.Press(7)) << "a disabled button";
    EXPECT_FALSE(dialog.Press(10)) << "a list is no button";
    // An index of -1, which stands for no selection, yields 0.
    EXPECT_EQ(dialog.GetData(10, -1), 0);
    EXPECT_TRUE(dialog.Press(IDOK));
    EXPECT_TRUE(dialog.HasEnded());
    EXPECT_EQ(dialog.GetResult(), IDOK);
    EXPECT_FALSE(dialog.Choose(10, 0)) << "an ended dialog takes nothing";
}

TEST(Dialog, ScriptedStepsWorkTheDialogAndEndItAsCancelWhenTheyRunOut)
{
    // A step holds the control's id, whether it chooses an entry, and the entry's text. The member
    // second is the data expected in list 20 at the end: 101 when the initial A1 was never
    // replaced.
    struct Case {
        std::vector<DialogStep> steps;
        int32_t result;
        int64_t second;
    } cases[] = {
        {{{10, true, u"A0"}, {IDOK, false, {}}}, IDOK, 100},
        {{{10, true, u"A2"}}, IDCANCEL, 102},                  // ran out
        {{{10, true, u"nope"}, {IDOK, false, {}}}, IDCANCEL, 101},   // nothing to choose
        {{{7, false, {}}, {IDOK, false, {}}}, IDCANCEL, 101},  // a disabled button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Dialog dialog = MakeDialog();
        Cascade procedure;
        ScriptedDialogs dialogs(c.steps);
        // A step that cannot be done ends the script, so the OK after "nope" or after the disabled
        // button is not pressed and the result is IDCANCEL.
        EXPECT_EQ(dialogs.Run(dialog, procedure, nullptr), c.result);
        EXPECT_EQ(dialog.GetData(20, 0), c.second);
    }
}

TEST(Dialog, StepsAreParsedFromTheirText)
{
    // The count is compared just for texts that parse. Empty text is valid and gives no steps,
    // while an empty step between commas is refused, as is an id like 12345678901 that exceeds 32
    // bits.
    struct Case {
        const char* text;
        bool ok;
        size_t count;
    } cases[] = {
        {"1031=1024 x 768, ok", true, 2}, {"OK", true, 1}, {" cancel ", true, 1}, {"1030", true, 1},
        {"", true, 0},  {"ok,,ok", false, 0}, {"yes", false, 0}, {"=800", false, 0}, {"12345678901=x", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<DialogStep> steps;
        EXPECT_EQ(ParseDialogSteps(c.text, steps), c.ok);
        if (c.ok) {
            EXPECT_EQ(steps.size(), c.count);
        }
    }
    std::vector<DialogStep> steps;
    // An equals sign makes a step that chooses an entry by its text; a bare word or number makes
    // one that presses a button. The number 2 is IDCANCEL.
    ASSERT_TRUE(ParseDialogSteps("1031=1024 x 768,ok,2", steps));
    EXPECT_EQ(steps[0].id, 1031);
    EXPECT_TRUE(steps[0].choose);
    EXPECT_EQ(steps[0].entry, u"1024 x 768");
    EXPECT_EQ(steps[1].id, IDOK);
    EXPECT_EQ(steps[2].id, IDCANCEL);
    EXPECT_FALSE(steps[2].choose);
}

TEST(Dialog, TheEnvironmentChoosesTheFrontEnd)
{
    std::string error;
    {
        Env bad(kDialogAnswersVariable, "maybe");
        // An unreadable script yields no front end at all, and the error quotes the offending
        // text.
        EXPECT_EQ(MakeDialogsFromEnvironment(error), nullptr);
        EXPECT_NE(error.find("maybe"), std::string::npos);
    }
    {
        // Scripted message boxes without steps: every dialog is cancelled.
        Env none(kDialogAnswersVariable, nullptr), boxes("VK_MESSAGE_BOX_ANSWERS", "ok");
        std::unique_ptr<DialogFrontEnd> dialogs = MakeDialogsFromEnvironment(error);
        ASSERT_NE(dialogs, nullptr);
        Dialog dialog = MakeDialog();
        Cascade procedure;
        EXPECT_EQ(dialogs->Run(dialog, procedure, nullptr), IDCANCEL);
    }
    {
        Env steps(kDialogAnswersVariable, "10=A2,ok");
        std::unique_ptr<DialogFrontEnd> dialogs = MakeDialogsFromEnvironment(error);
        ASSERT_NE(dialogs, nullptr);
        Dialog dialog = MakeDialog();
        Cascade procedure;
        EXPECT_EQ(dialogs->Run(dialog, procedure, nullptr), IDOK);
        // A2 is the third entry, so index 2: the script finds entries by text while the dialog
        // keeps the position.
        EXPECT_EQ(dialog.GetSelection(10), 2);
    }
}

} // namespace
