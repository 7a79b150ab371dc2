/*
 * Turns one frame's key presses into changes of a single line of text. Update reads the modifiers,
 * then handles Ctrl shortcuts, deleting and cursor moves in that order, and last hands characters
 * to InsertChar, either from the keyboard's typed text or, through TypeTranslatedKeys, from the
 * key tables here. The methods share text, cursor, selStart and selEnd; the two ends may stand in
 * either order, and equal ends mean no selection. RecordUndo saves the state as it stands, so it
 * has to run before the change it covers.
 */
#include "engine/devices/zoEdit.h"

#include "base/xSystem.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputHost.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/os/pfClipboard.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace zo {

namespace {

// Character classes of the word moves. ASCII follows the C library's classes; beyond it
// the letters of the scripts a player types count as letters, the wide blanks as blanks
// and the rest (Latin-1 signs, general punctuation) as punctuation.
bool IsSpace(char16_t c)
{
    // 0x09 to 0x0D run from tab to carriage return; 0xA0 is the no-break space and 0x3000 the
    // ideographic one.
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000;
}

bool IsAlnum(char16_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented
    // Latin-1 letters.
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return false;
    return !IsSpace(c) && !(c >= 0x2000 && c <= 0x206F);
}

// Defined by what the other two tests leave over, so no character falls in two classes. DEL and
// the control characters below the blank that IsSpace does not take belong to none, and the word
// moves stop at them.
bool IsPunct(char16_t c) { return c > u' ' && c != 0x7F && !IsSpace(c) && !IsAlnum(c); }

struct KeyChar {
    int32_t code;
    char16_t ch;
};

// Letters by code, small and capital: US QWERTY and Russian ЙЦУКЕН.
struct KeyLetter {
    int32_t code;
    char16_t latin;
    char16_t cyrillic;   // small; the capital is 0x20 below for these 32 letters
};

// A 0 in the Latin column marks a key that is a letter in Russian only: code 26 is х there and a
// bracket in the Latin tables. TypeTranslatedKeys passes over the 0 and finds the sign in the
// Latin tables instead.
const KeyLetter kLetters[] = {
    {16, u'q', u'й'}, {17, u'w', u'ц'}, {18, u'e', u'у'}, {19, u'r', u'к'}, {20, u't', u'е'},
    {21, u'y', u'н'}, {22, u'u', u'г'}, {23, u'i', u'ш'}, {24, u'o', u'щ'}, {25, u'p', u'з'},
    {26, 0, u'х'}, {27, 0, u'ъ'},
    {30, u'a', u'ф'}, {31, u's', u'ы'}, {32, u'd', u'в'}, {33, u'f', u'а'}, {34, u'g', u'п'},
    {35, u'h', u'р'}, {36, u'j', u'о'}, {37, u'k', u'л'}, {38, u'l', u'д'}, {39, 0, u'ж'}, {40, 0, u'э'},
    {44, u'z', u'я'}, {45, u'x', u'ч'}, {46, u'c', u'с'}, {47, u'v', u'м'}, {48, u'b', u'и'},
    {49, u'n', u'т'}, {50, u'm', u'ь'}, {51, 0, u'б'}, {52, 0, u'ю'},
};

// The other characters of each table; the letter keys of a layout are not listed.
const KeyChar kPlainLatin[] = {
    {2, u'1'}, {3, u'2'}, {4, u'3'}, {5, u'4'}, {6, u'5'}, {7, u'6'}, {8, u'7'}, {9, u'8'}, {10, u'9'},
    {11, u'0'}, {12, u'-'}, {13, u'='}, {26, u'['}, {27, u']'}, {39, u';'}, {40, u'\''}, {43, u'\\'},
    {51, u','}, {52, u'.'}, {53, u'/'}, {57, u' '},
};
// Codes 26, 27, 39, 40, 51 and 52 are left out because they are letters in this layout; listed
// here too, they would be offered twice.
const KeyChar kPlainCyrillic[] = {
    {2, u'1'}, {3, u'2'}, {4, u'3'}, {5, u'4'}, {6, u'5'}, {7, u'6'}, {8, u'7'}, {9, u'8'}, {10, u'9'},
    {11, u'0'}, {12, u'-'}, {13, u'='}, {43, u'\\'}, {53, u'.'}, {57, u' '},
};
const KeyChar kShiftedLatin[] = {
    {2, u'!'}, {3, u'@'}, {4, u'#'}, {5, u'$'}, {6, u'%'}, {7, u'^'}, {8, u'&'}, {9, u'*'}, {10, u'('},
    {11, u')'}, {12, u'_'}, {13, u'+'}, {26, u'{'}, {27, u'}'}, {39, u':'}, {40, u'"'}, {41, u'~'},
    {43, u'|'}, {51, u'<'}, {52, u'>'}, {53, u'?'}, {57, u' '},
};
// The signs differ from the Latin ones on the same keys: code 3 gives a double quote here and @
// there, code 53 a comma here and a question mark there.
const KeyChar kShiftedCyrillic[] = {
    {2, u'!'}, {3, u'"'}, {4, u'#'}, {5, u';'}, {6, u'%'}, {7, u':'}, {8, u'?'}, {9, u'*'}, {10, u'('},
    {11, u')'}, {12, u'_'}, {13, u'+'}, {41, u'~'}, {43, u'|'}, {53, u','}, {57, u' '},
};
// Offered in both layouts and with or without Shift.
const KeyChar kNumericPad[] = {
    {82, u'0'}, {79, u'1'}, {80, u'2'}, {81, u'3'}, {75, u'4'}, {76, u'5'}, {77, u'6'}, {71, u'7'},
    {72, u'8'}, {73, u'9'}, {83, u'.'}, {181, u'/'}, {55, u'*'}, {74, u'-'}, {78, u'+'},
};

// a-z and а-я lie 0x20 above their capitals.
char16_t Upper(char16_t small) { return static_cast<char16_t>(small - 0x20); }

bool IsDebugMode()
{
    const InputHost* host = GetInputHost();
    return host && host->IsDebugMode();
}

} // namespace

void Edit::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Edit", &x::NewObject<Edit>);
    cls.AddPublicProperty(u"enabledCharacters", &Edit::enabledCharacters, u"");
}

int32_t Edit::SetCursor(int32_t pos, bool collapse)
{
    // A cursor that cannot move stays at the end of the text, and the selection is left as it was.
    if (!cursorMovable) {
        cursor = Length();
        return cursor;
    }
    pos = std::clamp(pos, 0, Length());
    if (collapse) {
        // Both ends go to the cursor's old place, not to pos. Only their being equal matters, so
        // code that reads them must compare them before using their values.
        selStart = selEnd = cursor;
    } else {
        // The first extending move anchors selStart at the old cursor, and later ones move selEnd
        // alone. From cursor 5, extending to 4 gives the ends 5 and 4; extending on to 3 gives 5
        // and 3.
        if (selStart == selEnd)
            selStart = cursor;
        selEnd = pos;
    }
    cursor = pos;
    return cursor;
}

void Edit::SelectAll()
{
    // The cursor moves before the ends are set, because a collapsing SetCursor writes both of
    // them.
    if (cursorMovable)
        SetCursor(Length(), true);
    else
        cursor = Length();
    selStart = 0;
    selEnd = Length();
}

std::pair<int32_t, int32_t> Edit::GetSelection() const
{
    // Extending leftwards leaves selStart above selEnd: the ends 5 and 3 give (3, 2).
    return {std::min(selStart, selEnd), std::abs(selEnd - selStart)};
}

std::u16string Edit::GetSelectedText() const
{
    // Ends past the text (a collapsed selection may keep an old cursor) select nothing there.
    const int32_t low = std::clamp(std::min(selStart, selEnd), 0, Length());
    const int32_t high = std::clamp(std::max(selStart, selEnd), 0, Length());
    return text.substr(static_cast<size_t>(low), static_cast<size_t>(high - low));
}

std::u16string Edit::TextBeforeCursor()
{
    cursor = std::clamp(cursor, 0, Length());
    return text.substr(0, static_cast<size_t>(cursor));
}

bool Edit::IsCursorVisible() const
{
    if (blinkPeriod <= 0)
        return true;
    // The odd periods show the cursor. With blinkPeriod 0.5, a blinkTime of 0.2 gives 0 and hides
    // it, 0.7 gives 1 and shows it, 1.1 gives 2 and hides it again.
    return static_cast<int64_t>(std::floor(blinkTime / blinkPeriod)) % 2 == 1;
}

void Edit::Restore(const State& state)
{
    text = state.text;
    selStart = state.selStart;
    selEnd = state.selEnd;
    cursor = state.cursor;
}

void Edit::Push(std::array<State, kUndoSteps>& list, int32_t& count, const State& state)
{
    // A full list forgets its oldest step: entries 1 to 7 move down to 0 to 6, and the new state
    // takes slot 7.
    if (count == kUndoSteps) {
        std::move(list.begin() + 1, list.end(), list.begin());
        --count;
    }
    list[static_cast<size_t>(count++)] = state;
}

void Edit::RecordUndo(int32_t kind)
{
    // A run of typing or of deleting shares one step: typing "abc" saves only the state before the
    // a, so one Undo takes back all three letters. kOtherChange never joins a group. An empty list
    // takes the state even within a run, or there would be nothing to go back to.
    const bool continuesGroup = groupUndo && (kind == kTyping || kind == kDeleting) && kind == lastChange_;
    if (!continuesGroup)
        Push(undo_, undoCount_, Current());
    else if (undoCount_ == 0)
        Push(undo_, undoCount_, Current());
    lastChange_ = kind;
}

void Edit::Undo()
{
    if (undoCount_ == 0)
        return;
    // The present state goes to the other list before Restore overwrites it, which is what lets
    // Redo return to it.
    Push(redo_, redoCount_, Current());
    Restore(undo_[static_cast<size_t>(--undoCount_)]);
}

void Edit::Redo()
{
    if (redoCount_ == 0)
        return;
    Push(undo_, undoCount_, Current());
    Restore(redo_[static_cast<size_t>(--redoCount_)]);
}

void Edit::Copy() { x::SetClipboardText(GetSelectedText()); }

void Edit::RemoveSelection()
{
    if (selStart == selEnd)
        return;
    // A collapsed or older selection can lie past the end of the text, and erase throws when its
    // start does, hence the clamps.
    const int32_t low = std::clamp(std::min(selStart, selEnd), 0, Length());
    const int32_t high = std::clamp(std::max(selStart, selEnd), 0, Length());
    text.erase(static_cast<size_t>(low), static_cast<size_t>(high - low));
    if (cursorMovable) {
        const int32_t old = cursor;
        cursor = std::clamp(low, 0, Length());
        selStart = selEnd = old;
    } else {
        cursor = Length();
        selStart = selEnd = cursor;
    }
}

void Edit::DeleteSelection()
{
    if (selStart == selEnd)
        return;
    // Recording is kept out of RemoveSelection so that Paste can cover its removal and its
    // insertion with one step.
    RecordUndo(kOtherChange);
    RemoveSelection();
}

void Edit::Cut()
{
    if (selStart == selEnd)
        return;
    // The copy comes first, while the selected text still exists.
    Copy();
    DeleteSelection();
}

std::u16string Edit::ReadClipboardText()
{
    std::u16string clip = pf::GetClipboard().GetText();
    if (clip.size() > kMaxClipboardText)
        return {};
    return clip;
}

void Edit::Paste()
{
    // Saved before the selection goes, so a single Undo brings back the replaced text and the
    // selection with it.
    RecordUndo(kOtherChange);
    std::u16string clip = ReadClipboardText();
    // Characters outside the filter are dropped one by one and the rest is kept: with only digits
    // allowed, "12a3" goes in as "123".
    if (!enabledCharacters.empty())
        std::erase_if(clip, [this](char16_t c) { return enabledCharacters.find(c) == std::u16string::npos; });
    // The selection is removed before the length is tested, so its characters make room. With
    // maxLength 255, 250 characters and 10 of them selected, a clip of 15 just fits: 240 + 15 =
    // 255.
    RemoveSelection();
    if (Length() + static_cast<int32_t>(clip.size()) > maxLength)
        return;
    cursor = std::clamp(cursor, 0, Length());
    text.insert(static_cast<size_t>(cursor), clip);
    cursor += static_cast<int32_t>(clip.size());
    selStart = selEnd = cursor;
}

bool Edit::Allowed(char16_t ch) const
{
    return enabledCharacters.empty() || enabledCharacters.find(ch) != std::u16string::npos;
}

bool Edit::TranslatesKeys() const
{
    const Input* input = GetInput();
    // True means characters are worked out from key codes and the tables; false means they arrive
    // as finished text. Without an Input the tables are used.
    return IsDebugMode() || !input || !input->IsTextFromMessages();
}

int32_t Edit::InsertChar(int32_t code, char16_t ch)
{
    // Control characters, such as the backspace or carriage return that can come with typed text,
    // never enter the line.
    if (ch < u' ')
        return 0;
    if (!Allowed(ch))
        return -1;
    // The code is looked at only here, which is why Update can pass 0 for characters that arrive
    // as text.
    if (TranslatesKeys()) {
        Keyboard* keyboard = GetKeyboard();
        if (!keyboard || code < 0 || code >= keyboard->GetKeyCount() || !keyboard->GetKey(code).WasPressedOrRepeated(true))
            return 0;
        keyboard->GetKey(code).IsDown(true);
    }
    // Without a selection this returns at once and the typing group goes on. With one, it saves a
    // step of its own and RecordUndo saves a second, so Undo takes back the typed character first
    // and the deletion next.
    DeleteSelection();
    RecordUndo(kTyping);
    int32_t inserted = 0;
    // In overwrite mode a character replaces the one at the cursor and the length stays the same;
    // at the end of the text both modes append.
    if (Length() < maxLength) {
        cursor = std::clamp(cursor, 0, Length());
        if (cursor == Length())
            text += ch;
        else if (insertMode)
            text.insert(text.begin() + cursor, ch);
        else
            text[static_cast<size_t>(cursor)] = ch;
        ++cursor;
        inserted = 1;
    }
    selStart = selEnd = cursor;
    return inserted;
}

int32_t Edit::WordLeft() const
{
    // Starts on the character left of the cursor and passes blanks, then letters and digits, then
    // punctuation standing directly before them.
    int32_t p = std::clamp(cursor, 0, Length()) - 1;
    if (p <= 0)
        return 0;
    while (p > 0 && IsSpace(text[static_cast<size_t>(p)]))
        --p;
    while (p > 0 && IsAlnum(text[static_cast<size_t>(p)]))
        --p;
    while (p > 0 && IsPunct(text[static_cast<size_t>(p)]))
        --p;
    // The loops stop on the character before the word, hence the + 1. In "one two" with the cursor
    // at 7, p runs from 6 down to the blank at 3 and the result is 4.
    return p != 0 ? p + 1 : 0;
}

int32_t Edit::WordRight() const
{
    // Passes the rest of the word, the punctuation after it and the blanks, to land on the next
    // word: in "one, two" from 0, p goes to 3, 4 and then 5.
    int32_t p = std::clamp(cursor, 0, Length());
    while (p < Length() && IsAlnum(text[static_cast<size_t>(p)]))
        ++p;
    while (p < Length() && IsPunct(text[static_cast<size_t>(p)]))
        ++p;
    while (p < Length() && IsSpace(text[static_cast<size_t>(p)]))
        ++p;
    return p;
}

void Edit::TypeTranslatedKeys(bool shift, bool caps)
{
    Keyboard* keyboard = GetKeyboard();
    if (!keyboard)
        return;
    const bool cyrillic = keyboard->GetLayout() == 1;
    // Capitals with Shift, or with Caps Lock, not with both.
    const bool capital = shift != caps;
    // The keys are gathered before any is inserted, since their order is known only after the sort
    // below.
    std::vector<KeyChar> typed;
    auto offer = [&](int32_t code, char16_t ch) {
        if (ch && code >= 0 && code < keyboard->GetKeyCount() && keyboard->GetKey(code).WasPressedOrRepeated(false))
            typed.push_back({code, ch});
    };
    for (const KeyLetter& letter : kLetters) {
        // Caps Lock affects the letters alone; digits and signs are chosen by Shift.
        if (const char16_t small = cyrillic ? letter.cyrillic : letter.latin)
            offer(letter.code, capital ? Upper(small) : small);
    }
    if (cyrillic) {
        for (const KeyChar& key : shift ? std::span<const KeyChar>(kShiftedCyrillic) : std::span<const KeyChar>(kPlainCyrillic))
            offer(key.code, key.ch);
    } else {
        for (const KeyChar& key : shift ? std::span<const KeyChar>(kShiftedLatin) : std::span<const KeyChar>(kPlainLatin))
            offer(key.code, key.ch);
    }
    for (const KeyChar& key : kNumericPad)
        offer(key.code, key.ch);
    // Keys pressed within one frame go in in the order they were pressed, not in the
    // order of the tables: at a low frame rate a typed word would come out shuffled.
    std::stable_sort(typed.begin(), typed.end(), [keyboard](const KeyChar& a, const KeyChar& b) {
        return keyboard->GetKey(a.code).GetPressOrder() < keyboard->GetKey(b.code).GetPressOrder();
    });
    for (const KeyChar& key : typed)
        InsertChar(key.code, key.ch);
}

void Edit::Update()
{
    blinkTime += FrameTime;
    Keyboard* keyboard = GetKeyboard();
    if (!keyboard)
        return;
    auto key = [keyboard](int32_t code) -> Key& { return keyboard->GetKey(code); };
    const bool shift = key(pf::kKeyLeftShift).IsDown(false) || key(pf::kKeyRightShift).IsDown(false);
    const bool ctrl = key(pf::kKeyLeftCtrl).IsDown(false) || key(pf::kKeyRightCtrl).IsDown(false);
    const bool caps = key(pf::kKeyCapsLock).IsToggled();

    if (ctrl) {
        struct Shortcut {
            int32_t code;
            void (Edit::*action)();
        };
        static const Shortcut kShortcuts[] = {
            {pf::kKeyA, &Edit::SelectAll}, {pf::kKeyC, &Edit::Copy}, {pf::kKeyV, &Edit::Paste},
            {pf::kKeyX, &Edit::Cut},       {pf::kKeyZ, &Edit::Undo}, {pf::kKeyY, &Edit::Redo},
        };
        // At most one shortcut runs in a frame, the first of the table whose key was pressed.
        for (const Shortcut& shortcut : kShortcuts) {
            if (key(shortcut.code).WasPressed(false)) {
                (this->*shortcut.action)();
                // Takes the handled press off the key before TypeTranslatedKeys looks at the same
                // key further down.
                key(shortcut.code).SubtractPressed(1);
                break;
            }
        }
    }

    if (key(pf::kKeyBackspace).WasPressedOrRepeated(true) && !text.empty()) {
        if (selStart != selEnd) {
            DeleteSelection();
        } else {
            RecordUndo(kDeleting);
            cursor = std::clamp(cursor, 0, Length());
            if (cursor > 0) {
                text.erase(static_cast<size_t>(cursor - 1), 1);
                --cursor;
            }
            if (!cursorMovable)
                cursor = Length();
        }
    }

    // Ctrl is asked first, so Insert with both modifiers held copies.
    if (key(pf::kKeyInsert).WasPressed(true)) {
        if (ctrl)
            Copy();
        else if (shift)
            Paste();
    }

    if (key(pf::kKeyDelete).WasPressedOrRepeated(true)) {
        if (selStart != selEnd) {
            if (shift)
                Cut();
            else
                DeleteSelection();
        } else if (cursor < Length()) {
            // The cursor stays where it is and the text after it closes up.
            RecordUndo(kDeleting);
            text.erase(static_cast<size_t>(std::max(cursor, 0)), 1);
        }
    }

    if (key(pf::kKeyLeft).WasPressedOrRepeated(true)) {
        if (ctrl) {
            SetCursor(WordLeft(), !shift);
        } else if (selStart != selEnd && !shift) {
            // Leaving a selection without Shift goes to its edge, not one step on: for (3, 4),
            // Left lands on 3 and Right on 7. SetCursor collapses at the old cursor, so the next
            // line brings the ends to the new one.
            SetCursor(GetSelection().first, true);
            selStart = selEnd = cursor;
        } else {
            // May pass -1, or Length() + 1 in the Right case; SetCursor clamps both.
            SetCursor(cursor - 1, !shift);
        }
    }

    if (key(pf::kKeyRight).WasPressedOrRepeated(true)) {
        if (ctrl) {
            SetCursor(WordRight(), !shift);
        } else if (selStart != selEnd && !shift) {
            SetCursor(GetSelection().first + GetSelection().second, true);
            selStart = selEnd = cursor;
        } else {
            SetCursor(cursor + 1, !shift);
        }
    }

    if (key(pf::kKeyEnd).WasPressedOrRepeated(false))
        SetCursor(Length(), !shift);
    if (key(pf::kKeyHome).WasPressedOrRepeated(false))
        SetCursor(0, !shift);

    // Characters come after the moves and deletions, so they go in at the cursor those leave
    // behind.
    if (!TranslatesKeys()) {
        for (char16_t ch : keyboard->TakeTypedText(true))
            InsertChar(0, ch);
    } else {
        TypeTranslatedKeys(shift, caps);
    }
}

} // namespace zo
