// The edit field under scripted input: typing and Enter, focus by Tab and by the mouse,
// drag selection, the scroll that keeps the caret inside, SetString, read-only and
// limits, the editing menu by state, and password mode that never reaches the clipboard.
#include "ListFixture.h"

#include "platform/os/pfClipboard.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxEdit.h"

namespace {

using namespace ui;
using test::Seen;

// Runs one GfxEdit under scripted keys and mouse moves and compares its text, cursor, selection,
// scroll and clipboard with expected values. The field is the root's first child, at (100, 100)
// and 60 by 20, and a second window exists mainly to take focus away from it. Input calls are
// followed by Step, whose returned events Only filters by code. The tests read both the field and
// the inner `edit` object that holds its cursor and selection. The clipboard outlives a test, so
// it is emptied before and after each one.
class Edits : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        pf::GetClipboard().SetText(u"");
        root = Make("root", 1, 0, 0, 640, 480);
        edit = new GfxEdit;
        edit->name = u"edit";
        edit->id = 7;
        // Each glyph of this font is 6 wide, so letter boundary n lies at x = 100 + 6n; the mouse
        // positions in the tests are chosen from that.
        edit->text.font = test::BoxFont();
        edit->SetPos({100, 100}, false);
        edit->SetSize({60, 20});
        root->AddChild(edit.GetPtr());
        edit->SetParent(root.GetPtr());
        // This is root->GetChild(1), the window the tests focus when the field has to lose focus.
        Add(root.GetPtr(), "other", 8, 300, 300, 20, 20);
    }
    void TearDown() override
    {
        // The fixture object outlives TearDown, so without this its handle would still hold the
        // field after the base class has torn down.
        edit = nullptr;
        pf::GetClipboard().SetText(u"");
        UiFixture::TearDown();
    }
    // The pair is start and length, not start and end: a drag from boundary 1 to boundary 4 gives
    // (1, 3), and a length of 0 means nothing is selected.
    std::pair<int32_t, int32_t> Selection() const { return edit->edit.GetSelection(); }
    // Each stage gets its own frame, so the held key is already down when the second key arrives
    // and is still down while that key is handled.
    void Chord(int32_t held, int32_t key)
    {
        Press(held);
        Step();
        Tap(key);
        Step();
        Release(held);
        Step();
    }

    x::H<GfxEdit> edit;
};

TEST_F(Edits, TypingReportsTheChangeAndEnterAClickWithIdZero)
{
    edit->SetFocus();
    Step();
    Tap(pf::kKeyA);
    // The event carries the field's own id, 7, whereas the click sent for Enter below carries 0.
    EXPECT_EQ(Only(Step(), kEventEditChanged), (std::vector<Seen>{{30, 7, "edit"}}));
    EXPECT_TRUE(Only(Step(), kEventEditChanged).empty()) << "only when the text changes";
    Tap(pf::kKeyB);
    Step();
    EXPECT_EQ(edit->GetText(), u"ab");
    // The shown text equals the real text in the normal mode; in password mode the two differ.
    EXPECT_EQ(edit->text.str, u"ab");
    Tap(pf::kKeyEnter);
    EXPECT_EQ(Only(Step(), kEventClick), (std::vector<Seen>{{4, 0, "edit"}}));
    // SetString changes the text without an event.
    edit->SetString(u"set");
    EXPECT_TRUE(Only(Step(), kEventEditChanged).empty());
}

TEST_F(Edits, TabSelectsAllAClickPlacesTheCaretAndADragSelects)
{
    edit->SetString(u"hello");
    // The field has no focus yet, so SetString leaves the cursor at the start rather than at the
    // end.
    EXPECT_EQ(edit->edit.cursor, 0);
    edit->SetFocus();   // as Tab gives it
    EXPECT_EQ(Selection(), std::make_pair(0, 5));
    Step();

    MoveMouse(116, 110);   // two glyphs and two thirds of the third: the boundary after it
    Step();
    Click();
    Step();
    EXPECT_EQ(edit->edit.cursor, 3);
    EXPECT_EQ(Selection().second, 0);
    Step();
    EXPECT_EQ(ui::CaptureWindow, nullptr) << "released once the button is up";

    // x = 107 is 7 units into the field, and 7 / 6 is about 1.17, so the drag is anchored at
    // boundary 1.
    MoveMouse(107, 110);
    Step();
    Hub().MouseButton(0, true);
    Step();
    EXPECT_EQ(ui::CaptureWindow, edit.GetPtr());
    // 24 units in is exactly four glyphs, so the selection runs from 1 to 4, which is start 1 and
    // length 3, with the cursor at the moving end.
    MoveMouse(124, 110);
    Step();
    Hub().MouseButton(0, false);
    Step();
    Step();
    EXPECT_EQ(Selection(), std::make_pair(1, 3));
    EXPECT_EQ(edit->edit.cursor, 4);
    EXPECT_EQ(ui::CaptureWindow, nullptr);

    // Leaving the field puts the cursor at its start.
    root->GetChild(1)->SetFocus();
    EXPECT_EQ(edit->edit.cursor, 0);
    EXPECT_EQ(Selection().second, 0);
}

TEST_F(Edits, TheCaretStaysOneMarginInside)
{
    // Glyphs are 6 wide, the field 60, the margin (one "_") 6.
    struct Case {
        const char* text;
        bool home;
        // With the cursor at the end, the expected scroll is text width + margin - field width,
        // and not below 0: ten letters give 60 + 6 - 60 = 6, fifteen give 90 + 6 - 60 = 36.
        float scroll;
    } cases[] = {
        {"abcdefgh", false, 0},    // 48 + 6 < 60: fits
        {"abcdefghi", false, 0},   // the caret at 54, one margin from the edge
        {"abcdefghij", false, 6},  // past it: scrolled to keep the margin
        {"abcdefghijklmno", false, 36},
        {"abcdefghijklmno", true, 0},  // Home scrolls back
    };
    // Focus is needed twice over: an unfocused field would put the cursor at 0 on SetString and
    // never scroll, and Home has to reach this field.
    edit->SetFocus();
    // The same field serves all the rows, so the order matters: the Home row starts from the
    // scroll of 36 left by the row before it and has to bring it back to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit->edit.SelectAll();
        edit->edit.selEnd = 0;   // not all selected: SetString puts the cursor at the end
        edit->SetString(test::U16(c.text));
        if (c.home)
            Tap(pf::kKeyHome);
        Step();
        EXPECT_EQ(edit->scroll, c.scroll);
    }
}

TEST_F(Edits, SetStringKeepsAWholeSelectionOnAFocusedField)
{
    edit->SetString(u"old");
    // Taking focus selects all of "old", which is the state SetString is then expected to carry
    // over to the longer text.
    edit->SetFocus();
    edit->SetString(u"newer");
    EXPECT_EQ(Selection(), std::make_pair(0, 5)) << "all was selected: the new text is too";
    edit->edit.SetCursor(1, true);
    // Equal ends make the selection empty, so the whole-selection rule no longer applies and the
    // cursor goes to the end of "again", at 5.
    edit->edit.selStart = edit->edit.selEnd = 1;
    edit->SetString(u"again");
    EXPECT_EQ(edit->edit.cursor, 5);
    EXPECT_EQ(Selection().second, 0);
    root->GetChild(1)->SetFocus();
    edit->SetString(u"unfocused");
    EXPECT_EQ(edit->edit.cursor, 0);
}

TEST_F(Edits, AReadOnlyFieldIgnoresKeysAndTheMouse)
{
    edit->SetString(u"fixed");
    edit->readOnly = true;
    edit->SetFocus();
    Step();
    Tap(pf::kKeyA);
    Step();
    EXPECT_EQ(edit->GetText(), u"fixed");
    MoveMouse(107, 110);
    Step();
    Hub().MouseButton(0, true);
    Step();
    // Only the field itself is ruled out as the holder of the capture. The same press at the same
    // place does give it the capture when it is not read-only.
    EXPECT_NE(ui::CaptureWindow, edit.GetPtr()) << "no drag selection starts";
    MoveMouse(124, 110);
    Step();
    Hub().MouseButton(0, false);
    Step();
    EXPECT_EQ(edit->GetText(), u"fixed");
}

TEST_F(Edits, ANegativeLimitIsIgnored)
{
    x::ClassProperty* maxText = edit->GetClass()->FindProperty(u"maxText");
    ASSERT_NE(maxText, nullptr);
    // The limit is set through its reflected property, the path on which a negative value is
    // turned away and the earlier 255 stays.
    maxText->SetText(edit.GetPtr(), u"-1");
    EXPECT_EQ(edit->GetMaxText(), 255);
    maxText->SetText(edit.GetPtr(), u"3");
    // A valid value has to reach the inner object too, as that is the limit typing runs into.
    EXPECT_EQ(edit->edit.maxLength, 3);
    edit->SetFocus();
    Step();
    // Four keys against a limit of 3: the last B is refused and the text stays "aba".
    for (int32_t key : {pf::kKeyA, pf::kKeyB, pf::kKeyA, pf::kKeyB}) {
        Tap(key);
        Step();
    }
    EXPECT_EQ(edit->GetText(), u"aba");
}

TEST_F(Edits, TheMenuEnablesItsItemsByState)
{
    // Builds a fresh menu for the present state and lists its items in menu order as id and
    // selectable. The handle releases the menu on return, so calls do not affect each other
    // through it.
    auto enabled = [&] {
        x::H<GfxContextMenu> menu(static_cast<GfxContextMenu*>(edit->CreateContextMenu()));
        std::vector<std::pair<int32_t, bool>> out;
        for (int32_t i = 0; i < menu->GetItemCount(); ++i)
            out.push_back({menu->GetItem(i)->id, menu->GetItem(i)->selectable});
        return out;
    };
    using Items = std::vector<std::pair<int32_t, bool>>;
    // The field is empty and unfocused and the clipboard holds nothing, so just item 0 is enabled.
    EXPECT_EQ(enabled(), (Items{{0, true}, {3, false}, {4, false}, {5, false}, {6, false}, {1, false}, {2, false}}));
    pf::GetClipboard().SetText(u"clip");
    edit->SetFocus();
    Step();
    Tap(pf::kKeyA);
    Step();
    edit->edit.SelectAll();
    // Clipboard text, a typed letter and a selection enable everything except item 2.
    EXPECT_EQ(enabled(), (Items{{0, true}, {3, true}, {4, true}, {5, true}, {6, true}, {1, true}, {2, false}}));
    edit->mode = kEditPassword;
    // Changing only the mode turns off items 3 and 4 and leaves the others as they were.
    EXPECT_EQ(enabled(), (Items{{0, true}, {3, false}, {4, false}, {5, true}, {6, true}, {1, true}, {2, false}}));
    // The menus built here were dropped without a choice being made in them, so the flag is
    // cleared by hand.
    edit->menuOpen = false;
}

TEST_F(Edits, APasswordNeverReachesTheClipboardAndReadsAsStars)
{
    edit->mode = kEditPassword;
    edit->menuEnabled = true;
    edit->SetString(u"secret");
    // A known marker, so that even a copy of the stars would show as a change.
    pf::GetClipboard().SetText(u"before");
    edit->SetFocus();
    Step();
    // With nothing selected, copy and cut would have nothing to take and the checks below would
    // pass without proving anything.
    ASSERT_EQ(Selection(), std::make_pair(0, 6));
    Chord(pf::kKeyLeftCtrl, pf::kKeyC);
    Chord(pf::kKeyLeftCtrl, pf::kKeyX);
    Chord(pf::kKeyLeftCtrl, pf::kKeyInsert);
    // Shift+Delete and Ctrl+X are the two cut shortcuts, so the text is checked as well as the
    // clipboard: a refused cut must not delete the letters either.
    Chord(pf::kKeyLeftShift, pf::kKeyDelete);
    EXPECT_EQ(pf::GetClipboard().GetText(), u"before");
    EXPECT_EQ(edit->GetText(), u"secret");
    // The menu's commands too, were they chosen.
    x::H<GfxContextMenu> menu(static_cast<GfxContextMenu*>(edit->CreateContextMenu()));
    // The event goes straight to the field's handler, so the refusal is tested there and not just
    // in the disabled menu rows.
    for (int32_t item : {GfxEdit::kCopy, GfxEdit::kCut})
        edit->HandleEvent({item, 0, kEventRowClicked, menu.GetPtr()});
    EXPECT_EQ(pf::GetClipboard().GetText(), u"before");
    EXPECT_EQ(edit->GetText(), u"secret");
    edit->menuOpen = false;

    EXPECT_EQ(edit->text.str, u"******");
    // Reflection is another way to read the text, both through the `string` property and through
    // the `edit` child, and each has to give one star per letter.
    EXPECT_EQ(edit->GetClass()->FindProperty(u"string")->GetText(edit.GetPtr()), u"******");
    x::ChildProperty* inner = edit->GetClass()->FindChildProperty(u"edit");
    ASSERT_NE(inner, nullptr);
    x::ChildPosition at;
    inner->Begin(edit.GetPtr(), at);
    auto* shown = x::DynamicCast<zo::Edit>(inner->Get(edit.GetPtr(), at));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, u"******");

    // Paste still works.
    pf::GetClipboard().SetText(u"xy");
    // All six letters are still selected, so the pasted text replaces them instead of being
    // inserted among them.
    Chord(pf::kKeyLeftCtrl, pf::kKeyV);
    EXPECT_EQ(edit->GetText(), u"xy");
}

TEST_F(Edits, TheMenuOpensAtTheMouseAndSelectAllRunsInTheField)
{
    edit->menuEnabled = true;
    edit->SetString(u"hello");
    edit->SetFocus();
    Step();
    MoveMouse(110, 110);
    Step();
    // Focus has selected everything; this click clears that, so the full selection at the end can
    // only come from the menu.
    Click();   // places the caret
    Step();
    ASSERT_EQ(Selection().second, 0);
    // Button 1 is the right one. The menu opens as the root's modal child with its corner at the
    // mouse, (110, 110), which puts (115, 116) on its first row.
    Click(1);
    Step();
    ASSERT_NE(root->modalChild, nullptr);
    auto* menu = static_cast<GfxContextMenu*>(root->modalChild.GetPtr());
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(edit->menuOpen);
    MoveMouse(115, 116);   // the first item, "Select all"
    Step();
    Click();
    Steps(3);
    EXPECT_EQ(root->modalChild, nullptr);
    EXPECT_EQ(Selection(), std::make_pair(0, 5));
    EXPECT_EQ(Focus(), "edit");
    EXPECT_FALSE(edit->menuOpen);
}

} // namespace
