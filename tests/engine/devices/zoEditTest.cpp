/*
 * Drives the text editor frame by frame and compares its text, cursor, selection, undo steps and
 * clipboard use with what a player would expect. Input goes to the keyboard first, Frame then
 * makes it the current frame's input, and only then does the editor's Update consume it; a test
 * that skips one of these sees no change. EditTest feeds ready characters as a window would, while
 * EditKeysTest turns that off and has the editor translate key codes by layout, Shift and Caps
 * Lock. The clipboard and the frame time are shared state, so tests put them back.
 */
#include "InputFixture.h"
#include "base/xReflection.h"
#include "engine/devices/zoEdit.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/os/pfClipboard.h"
#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kCtrl = pf::kKeyLeftCtrl;
constexpr int32_t kShift = pf::kKeyLeftShift;

// The editor driven by the keyboard as a player drives it: each step is one frame.
class EditTest : public test::InputFixture {
protected:
    void TearDown() override
    {
        // The clipboard outlives the fixture, so it is emptied to keep one test's text out of the
        // next.
        pf::GetClipboard().SetText(u"");
        InputFixture::TearDown();
    }

    // Characters arrive as the window's character messages.
    void Type(const std::u16string& text)
    {
        // One character per frame and Update, so each letter reaches the editor as a change of its
        // own. The undo test counts on this.
        for (char16_t ch : text) {
            Kb().AppendTypedChar(ch);
            Frame();
            edit.Update();
        }
    }
    void Press(int32_t code, const std::vector<int32_t>& held = {})
    {
        // Tap brings the key and its held modifiers to the keyboard and runs the frames; the
        // editor is then updated once.
        Tap(code, held);
        edit.Update();
    }
    std::string Text() const { return pf::Utf16ToUtf8(edit.text); }

    zo::Edit edit;
};

// A collapsing cursor move leaves both selection ends at the cursor it came from, so an
// empty selection may sit apart from the cursor.
struct Expect {
    const char* text;
    int32_t cursor;
    // The lower end, whichever way the selection was drawn: in "abcd", Left and two Shift+Left
    // give cursor 1, start 1 and length 2.
    int32_t selectionStart;
    int32_t selectionLength;
};

void Check(const zo::Edit& edit, const Expect& e)
{
    EXPECT_EQ(pf::Utf16ToUtf8(edit.text), e.text);
    EXPECT_EQ(edit.cursor, e.cursor);
    EXPECT_EQ(edit.GetSelection().first, e.selectionStart);
    EXPECT_EQ(edit.GetSelection().second, e.selectionLength);
}

TEST_F(EditTest, KeyScriptsGiveTextCursorAndSelection)
{
    struct Step {
        const char16_t* typed;   // or else a key with its modifiers
        int32_t code;
        std::vector<int32_t> held;
    };
    struct Case {
        const char* name;
        // With a fixed cursor the text can change only at its end, yet Ctrl+A may still select all
        // of it.
        bool cursorMovable;
        // Some results need tracing. In "ab.; cd" Ctrl+Right passes the word, both signs and the
        // blank and stops at 5. Left after a selection from 4 to 2 stays at 2 rather than moving
        // to 1. In the Delete case Home leaves the empty selection at 3, and it remains there when
        // the text shrinks to two characters.
        std::vector<Step> steps;
        Expect result;
    } cases[] = {
        {"fixed cursor: Left, Home and placing stay at the end", false,
         {{u"abc", 0, {}}, {nullptr, pf::kKeyLeft, {}}, {nullptr, pf::kKeyHome, {}}}, {"abc", 3, 3, 0}},
        {"Left and Shift+Left select", true,
         {{u"abcd", 0, {}}, {nullptr, pf::kKeyLeft, {}}, {nullptr, pf::kKeyLeft, {kShift}},
          {nullptr, pf::kKeyLeft, {kShift}}}, {"abcd", 1, 1, 2}},
        {"typing replaces the selection", true,
         {{u"abcd", 0, {}}, {nullptr, pf::kKeyHome, {kShift}}, {u"x", 0, {}}}, {"x", 1, 1, 0}},
        {"Left without Shift drops the selection at its lower end", true,
         {{u"abcd", 0, {}}, {nullptr, pf::kKeyLeft, {kShift}}, {nullptr, pf::kKeyLeft, {kShift}},
          {nullptr, pf::kKeyLeft, {}}}, {"abcd", 2, 2, 0}},
        {"Right without Shift drops it at its upper end", true,
         {{u"abcd", 0, {}}, {nullptr, pf::kKeyHome, {}}, {nullptr, pf::kKeyRight, {kShift}},
          {nullptr, pf::kKeyRight, {kShift}}, {nullptr, pf::kKeyRight, {}}}, {"abcd", 2, 2, 0}},
        {"Ctrl+Left twice", true,
         {{u"hello world", 0, {}}, {nullptr, pf::kKeyLeft, {kCtrl}}}, {"hello world", 6, 11, 0}},
        {"Ctrl+Right over a word, its signs and the blank", true,
         {{u"ab.; cd", 0, {}}, {nullptr, pf::kKeyHome, {}}, {nullptr, pf::kKeyRight, {kCtrl}}},
         {"ab.; cd", 5, 0, 0}},
        {"Delete before the end, Backspace at the start", true,
         {{u"abc", 0, {}}, {nullptr, pf::kKeyHome, {}}, {nullptr, pf::kKeyDelete, {}},
          {nullptr, pf::kKeyBackspace, {}}}, {"bc", 0, 3, 0}},
        {"Ctrl+A then Backspace", false, {{u"abc", 0, {}}, {nullptr, pf::kKeyA, {kCtrl}}, {nullptr, pf::kKeyBackspace, {}}},
         {"", 0, 0, 0}},
        {"control characters are ignored", false, {{u"a\x01\tb\x1f", 0, {}}}, {"ab", 2, 2, 0}},
        {"Ctrl+A types nothing", false, {{u"ab", 0, {}}, {nullptr, pf::kKeyA, {kCtrl}}}, {"ab", 2, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor per case, so neither text nor undo steps carry over.
        edit = zo::Edit();
        edit.cursorMovable = c.cursorMovable;
        for (const Step& s : c.steps) {
            if (s.typed)
                Type(s.typed);
            else
                Press(s.code, s.held);
        }
        // The row's own step ends at 6. The second Ctrl+Left goes on to 0; End and one more
        // Ctrl+Left then lead from 11 back to 6, leaving the empty selection at 11 as the row
        // expects.
        if (std::string(c.name) == "Ctrl+Left twice") {
            Press(pf::kKeyLeft, {kCtrl});
            EXPECT_EQ(edit.cursor, 0);
            Press(pf::kKeyEnd);
            Press(pf::kKeyLeft, {kCtrl});
        }
        if (!c.cursorMovable) {
            // Placing a fixed cursor answers with the end of the text, 3 for "abc". The check
            // below then shows that the attempt also left the selection alone.
            EXPECT_EQ(edit.SetCursor(0, true), static_cast<int32_t>(edit.text.size()));
        }
        Check(edit, c.result);
    }
}

TEST_F(EditTest, UndoGroupsTypingAndKeepsEightSteps)
{
    Type(u"abc");
    EXPECT_TRUE(edit.CanUndo());
    edit.Undo();
    EXPECT_EQ(Text(), "") << "three letters are one step";
    EXPECT_FALSE(edit.CanUndo());
    edit.Redo();
    EXPECT_EQ(Text(), "abc");

    edit = zo::Edit();
    Type(u"ab");
    // Two deletions in a row form one step, as letters do; the change of kind from typing to
    // deleting starts a new one.
    Press(pf::kKeyBackspace);
    Press(pf::kKeyBackspace);
    EXPECT_EQ(Text(), "");
    edit.Undo();
    EXPECT_EQ(Text(), "ab") << "typing, then deleting, are two steps";
    edit.Undo();
    EXPECT_EQ(Text(), "");

    // The ninth change drops the oldest state.
    edit = zo::Edit();
    // With grouping on, the nine letters would be a single step. Without it there are nine, and
    // the eight that are kept lead back to "1", not to the empty text.
    edit.groupUndo = false;
    Type(u"123456789");
    int undos = 0;
    while (edit.CanUndo()) {
        edit.Undo();
        ++undos;
    }
    EXPECT_EQ(undos, 8);
    EXPECT_EQ(Text(), "1");

    // Backspace at position 0 changes nothing but still counts as deleting.
    edit = zo::Edit();
    edit.cursorMovable = true;
    Type(u"ab");
    edit.SetLastChange(zo::Edit::kNoChange);
    // Takes back the typing, so that no step is left to undo.
    edit.Undo();
    // Assigned directly, past the undo steps, so that CanUndo still answers false below and a
    // later true can only come from Backspace.
    edit.text = u"ab";
    edit.SetCursor(0, true);
    ASSERT_FALSE(edit.CanUndo());
    Press(pf::kKeyBackspace);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(edit.cursor, 0);
    EXPECT_TRUE(edit.CanUndo());

    // Ctrl+Z and Ctrl+Y are the keys for both.
    edit = zo::Edit();
    Type(u"xy");
    Press(pf::kKeyZ, {kCtrl});
    EXPECT_EQ(Text(), "");
    Press(pf::kKeyY, {kCtrl});
    EXPECT_EQ(Text(), "xy");
}

TEST_F(EditTest, ClipboardPasteFitsOrInsertsNothing)
{
    struct Case {
        int32_t length;
        const char16_t* clip;
        size_t expectedLength;
    } cases[] = {{250, u"12345", 255}, {250, u"123456", 250}, {0, u"", 0}};
    // The limit is 255 characters. 250 + 5 just fits, while 250 + 6 is one too many, and then
    // nothing is inserted rather than the part that fits.
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.clip));
        edit = zo::Edit();
        edit.text.assign(static_cast<size_t>(c.length), u'a');
        // Assigning the text doesn't move the cursor, so it is set to the end by hand.
        edit.cursor = c.length;
        pf::GetClipboard().SetText(c.clip);
        Press(pf::kKeyV, {kCtrl});
        EXPECT_EQ(edit.text.size(), c.expectedLength);
        EXPECT_EQ(edit.cursor, static_cast<int32_t>(c.expectedLength));
    }

    // More than 1024 characters on the clipboard count as none.
    pf::GetClipboard().SetText(std::u16string(1025, u'x'));
    EXPECT_TRUE(zo::Edit::IsClipboardEmpty());
    pf::GetClipboard().SetText(std::u16string(1024, u'x'));
    EXPECT_FALSE(zo::Edit::IsClipboardEmpty());

    // Copy and cut with the keys, paste with Shift+Insert.
    edit = zo::Edit();
    edit.cursorMovable = true;
    Type(u"hello world");
    // Selects back from 11 to 6, which is "world".
    Press(pf::kKeyLeft, {kCtrl, kShift});
    Press(pf::kKeyC, {kCtrl});
    EXPECT_EQ(pf::Utf16ToUtf8(pf::GetClipboard().GetText()), "world");
    Press(pf::kKeyX, {kCtrl});
    EXPECT_EQ(Text(), "hello ");
    Press(pf::kKeyHome);
    Press(pf::kKeyInsert, {kShift});
    // The pasted word goes in at 0 and the cursor ends behind it, at 5, with nothing selected.
    Check(edit, {"worldhello ", 5, 5, 0});
}

TEST_F(EditTest, EnabledCharactersFilterTypingAndPasting)
{
    edit.enabledCharacters = u"0123456789";
    Type(u"a1b2");
    EXPECT_EQ(Text(), "12");
    // Three answers: -1 for a character that isn't allowed, 1 for one inserted, and 0, seen below,
    // when the text is full.
    EXPECT_EQ(edit.InsertChar(0, u'x'), -1);
    EXPECT_EQ(edit.InsertChar(0, u'3'), 1);
    pf::GetClipboard().SetText(u"x4y5z");
    // Here the paste is filtered and not refused: "x4y5z" adds 4 and 5 to "123".
    edit.Paste();
    EXPECT_EQ(Text(), "12345");

    edit.maxLength = 5;
    EXPECT_EQ(edit.InsertChar(0, u'6'), 0) << "full";
    EXPECT_EQ(Text(), "12345");
}

TEST_F(EditTest, CursorBlinksEachHalfSecond)
{
    struct Case {
        float frameTime;
        bool visible;
    } cases[] = {{0.2f, false}, {0.2f, false}, {0.2f, true}, {0.35f, true}, {0.1f, false}};
    // The time left over at a switch is carried on. The sum reaches 0.6 and the cursor shows, 0.95
    // keeps it, and 1.05 hides it. Counting from zero at the switch would reach only 0.45 by the
    // last row and leave it visible.
    for (const Case& c : cases) {
        zo::FrameTime = c.frameTime;
        edit.Update();
        EXPECT_EQ(edit.IsCursorVisible(), c.visible) << edit.blinkTime;
    }
    // The frame time is global, so it goes back to 0 for the tests that follow.
    zo::FrameTime = 0;
}

// Without text from the window's messages the editor translates keys itself.
class EditKeysTest : public EditTest {
protected:
    // Replaces the base SetUp, so the keyboard starts without text from the window and characters
    // have to come from the key codes.
    void SetUp() override { Start(false); }
};

TEST_F(EditKeysTest, LayoutsShiftCapsAndTheNumericPad)
{
    // The codes number keys, not characters: 30 is the A key, and 3 the key with 2 and @. Either
    // Shift counts, the pad's plus ignores it, and grave gives nothing without it.
    struct Case {
        const char* name;
        int32_t code;
        std::vector<int32_t> held;
        const char* typed;
    } cases[] = {
        {"a", 30, {}, "a"}, {"Shift+a", 30, {kShift}, "A"}, {"1", 2, {}, "1"}, {"Shift+2", 3, {kShift}, "@"},
        {"grave without Shift", 41, {}, ""}, {"Shift+grave", 41, {pf::kKeyRightShift}, "~"},
        {"pad divide", 181, {}, "/"}, {"pad 7", 71, {}, "7"}, {"pad plus", 78, {kShift}, "+"},
        {"slash", 53, {}, "/"}, {"space", 57, {}, " "}, {"backslash", 43, {}, "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit = zo::Edit();
        Press(c.code, c.held);
        EXPECT_EQ(Text(), c.typed);
    }

    // Caps Lock turns the case over, Shift turns it back.
    Hub().SetLockKeys({true, false, false});
    edit = zo::Edit();
    Press(pf::kKeyA);
    Press(pf::kKeyA, {kShift});
    // Caps Lock affects letters only, so the digit stays a digit.
    Press(pf::kKey1);
    EXPECT_EQ(Text(), "Aa1");
    Hub().SetLockKeys({});

    // Alt+Shift: the Cyrillic layout.
    Hub().Key(pf::kKeyLeftAlt, true);
    Frame();
    // Alt is already down from the frame before, and tapping Shift while it is held switches the
    // layout.
    Tap(kShift, {pf::kKeyLeftAlt});
    Hub().Key(pf::kKeyLeftAlt, false);
    Frame();
    ASSERT_EQ(Kb().GetLayout(), 1);
    edit = zo::Edit();
    Press(pf::kKeyQ);
    Press(pf::kKeyQ, {kShift});
    // In this layout the slash key gives a full stop, and a comma with Shift.
    Press(pf::kKeySlash);
    Press(pf::kKeySlash, {kShift});
    Press(pf::kKey3, {kShift});
    EXPECT_EQ(edit.text, u"йЙ.,#");

    // Keys pressed within one frame go in as they were pressed, whatever their codes.
    Hub().Key(kShift, false);
    edit = zo::Edit();
    // Each key is down and up again before the single Frame, so a look at which keys are still
    // down would find none of them.
    for (int32_t code : {pf::kKeyL, pf::kKeyI, pf::kKeySpace, pf::kKeyA}) {
        Hub().Key(code, true);
        Hub().Key(code, false);
    }
    Frame();
    edit.Update();
    EXPECT_EQ(edit.text, u"дш ф") << "in the Cyrillic layout";

    // A key held past half a second types again each frame.
    edit = zo::Edit();
    // The press types once. At 0.3 s nothing is added, at 0.6 s the second letter comes, and the
    // short frame after it adds the third.
    Hub().Key(pf::kKeyE, true);
    Frame();
    edit.Update();
    Frame(0.3);
    edit.Update();
    Frame(0.3);
    edit.Update();
    Frame(0.02);
    edit.Update();
    EXPECT_EQ(edit.text, u"ууу");
    Hub().Key(pf::kKeyE, false);
}

} // namespace

namespace {

TEST(EditClass, ReflectedAsEditWithItsAllowedCharacters)
{
    x::StdClass* cls = zo::Edit::GetStaticClass();
    EXPECT_EQ(x::ClassRegistry::Instance().FindClass(u"Edit"), cls);
    // Asserted, because the lines below take property 0.
    ASSERT_EQ(cls->GetPropertyCount(), 1);
    EXPECT_EQ(cls->GetProperty(0)->GetName(), u"enabledCharacters");
    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"Edit"));
    // The registry returns the general object type, so the cast also proves that the name "Edit"
    // makes a real editor.
    auto* edit = x::DynamicCast<zo::Edit>(made.GetPtr());
    ASSERT_NE(edit, nullptr);
    cls->GetProperty(0)->SetText(edit, u"0123456789");
    EXPECT_EQ(edit->enabledCharacters, u"0123456789");
    EXPECT_EQ(edit->maxLength, 255);
    EXPECT_FALSE(edit->cursorMovable);
}

} // namespace
