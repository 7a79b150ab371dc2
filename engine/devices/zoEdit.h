#pragma once
#include "base/xClassBuilder.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace zo {

// One line of editable text: the text, a cursor, a selection, eight steps of undo and of
// redo, the clipboard and a filter of allowed characters. It draws nothing: the edit
// controls and the console that embed it call Update once a frame while they have the
// keyboard's focus, and draw its text, selection and cursor themselves.
class Edit : public x::ImplementType<Edit> {
public:
    static void DescribeClass(x::StdClass& cls);

    static constexpr int32_t kUndoSteps = 8;
    static constexpr size_t kMaxClipboardText = 1024;

    // Kinds of change, for grouping the undo steps.
    enum Change : int32_t { kNoChange = 0, kTyping = 1, kDeleting = 2, kOtherChange = 3 };

    int32_t SetCursor(int32_t pos, bool collapse);
    void SelectAll();
    std::pair<int32_t, int32_t> GetSelection() const;   // (lower end, length)
    std::u16string GetSelectedText() const;
    std::u16string TextBeforeCursor();
    bool IsCursorVisible() const;
    bool CanUndo() const { return undoCount_ > 0; }
    bool CanRedo() const { return redoCount_ > 0; }

    void Undo();
    void Redo();
    void Copy();
    void Cut();
    void Paste();
    void DeleteSelection();
    // 1 inserted, 0 nothing happened, -1 refused by the allowed characters.
    int32_t InsertChar(int32_t code, char16_t ch);
    void SetLastChange(int32_t kind) { lastChange_ = kind; }

    // The frame's keys: shortcuts, deleting, cursor moves and typed characters.
    void Update();

    // The clipboard's text when it holds at most 1024 characters, else empty.
    static std::u16string ReadClipboardText();
    static bool IsClipboardEmpty() { return ReadClipboardText().empty(); }

    double blinkPeriod = 0.5;
    bool cursorMovable = false;
    bool groupUndo = true;
    bool insertMode = true;
    std::u16string text;
    int32_t maxLength = 255;
    int32_t selStart = 0;
    int32_t selEnd = 0;
    std::u16string enabledCharacters;
    int32_t cursor = 0;
    double blinkTime = 0;

private:
    struct State {
        std::u16string text;
        int32_t selStart = 0;
        int32_t selEnd = 0;
        int32_t cursor = 0;
    };

    int32_t Length() const { return static_cast<int32_t>(text.size()); }
    State Current() const { return {text, selStart, selEnd, cursor}; }
    void Restore(const State& state);
    static void Push(std::array<State, kUndoSteps>& list, int32_t& count, const State& state);
    void RecordUndo(int32_t kind);
    void RemoveSelection();   // without recording a step
    bool Allowed(char16_t ch) const;
    bool TranslatesKeys() const;
    int32_t WordLeft() const;
    int32_t WordRight() const;
    void TypeTranslatedKeys(bool shift, bool caps);

    std::array<State, kUndoSteps> undo_;
    int32_t undoCount_ = 0;
    std::array<State, kUndoSteps> redo_;
    int32_t redoCount_ = 0;
    int32_t lastChange_ = kNoChange;
};

} // namespace zo
