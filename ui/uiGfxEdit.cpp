/*
 * Runs a one-line text field on top of the embedded editor `edit`, which owns the typed text,
 * cursor, selection and undo state. Key, mouse and menu handlers change only that editor.
 * UpdateSelf then compares its text with lastText_, appends a change event, refreshes the shown
 * string and recomputes caretX and scroll, which RenderSelf and the mouse hit test rely on. The
 * context menu works in a loop: it is built here, takes the focus while menuOpen is set, and sends
 * its row click back through HandleEvent to RunCommand.
 */
#include "ui/uiGfxEdit.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiClip.h"
#include "ui/uiControlSound.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiKeep.h"

#include <algorithm>

namespace ui {

namespace {

// Its width, measured in the field's own font and scale, is the gap kept between the caret and
// either edge, so the gap grows with the text.
const char16_t* const kScrollMargin = u"_";

// The embedded editor as a child object. Loading writes into the editor itself; what is
// read out (by the tools, by a saved layout) is a copy with the password starred.
class EditChildProperty : public x::ScalarChildProperty {
public:
    using ScalarChildProperty::ScalarChildProperty;

    x::Class* GetChildClass() const override { return zo::Edit::GetStaticClass(); }
    std::u16string GetChildTypeName() const override { return zo::Edit::GetStaticClass()->GetName(); }
    // The editor is a member of the field and already exists, so adding a default creates nothing
    // and returns the real one to be filled in.
    x::ManipulatedObject* AddDefault(x::ManipulatedObject* object) override { return HandOut(Real(object)); }
    x::ManipulatedObject* SetChild(x::ManipulatedObject* object, x::ManipulatedObject*, bool) override
    {
        // The child passed in is not used: the editor cannot be swapped, only written to.
        return HandOut(Real(object));
    }
    x::ManipulatedObject* Get(x::ManipulatedObject* object, const x::ChildPosition&) const override
    {
        // Reading goes through GetReflectedEdit and not Real, which is what keeps a password out
        // of the result.
        auto* field = x::DynamicCast<GfxEdit>(object);
        return field ? HandOut(&field->GetReflectedEdit()) : nullptr;
    }
    void Seek(x::ManipulatedObject* object, x::ManipulatedObject* child, x::ChildPosition& position) const override
    {
        auto* field = x::DynamicCast<GfxEdit>(object);
        // Index 0 is the single child and 1 is past the end. Both the real and the masked editor
        // count as that child, since either may have been handed out.
        position.index = field && (child == &field->edit || child == &field->GetReflectedEdit()) ? 0 : 1;
    }
    bool Erase(x::ManipulatedObject*, x::ChildPosition&) override { return false; }
    void Clear(x::ManipulatedObject*) override {}

private:
    static zo::Edit* Real(x::ManipulatedObject* object)
    {
        auto* field = x::DynamicCast<GfxEdit>(object);
        return field ? &field->edit : nullptr;
    }
    // Embedded objects die with their owner, never with the handles taken to them.
    static x::ManipulatedObject* HandOut(zo::Edit* edit)
    {
        if (edit)
            edit->AddRef();
        return edit;
    }
};

} // namespace

void GfxEdit::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxEdit", &x::NewObject<GfxEdit>);
    // Properties registered with accessors need work on each access, such as masking or a range
    // check. The plain fields below are written directly, so a new mode shows on screen only at
    // the next UpdateSelf.
    cls.AddProtectedProperty(u"soundName", &GfxEdit::GetSoundName, &GfxEdit::SetSoundName,
                             u"путь к звуковому файлу, который будет проигрываться при клике на эдите");
    cls.AddProtectedProperty(u"string", &GfxEdit::GetStringProperty, &GfxEdit::SetStringProperty,
                             u"текст, набранный пользователем (может отличаться от текста на экране - напр., ввод пароля)");
    cls.AddPublicProperty(u"mode", &GfxEdit::mode, u"режим работы: 0 - обычный, 1 - ввод пароля");
    cls.AddProtectedProperty(u"maxText", &GfxEdit::GetMaxText, &GfxEdit::SetMaxText,
                             u"максимально допустимое количество символов для ввода");
    cls.AddPublicProperty(u"readOnly", &GfxEdit::readOnly, u"если 0, текст можно редактировать, иначе - нельзя");
    cls.AddPublicProperty(u"clrSelection", &GfxEdit::clrSelection, u"цвет фона выбранного фрагмента текста");
    cls.AddPublicProperty(u"menuEnabled", &GfxEdit::menuEnabled,
                          u"усли не 0, то по правому щелчку мыши доступно контекстное меню редактирования");
    cls.AddChildProperty(new EditChildProperty(u"edit", u"низкоуровневый эдит"));
    cls.AddPublicProperty(u"cursorChar", &GfxEdit::cursorChar, u"символ, обозначающий курсор");
}

GfxEdit::GfxEdit() { edit.cursorMovable = true; }

// lastText_ is copied with the editor, so the copy does not report again a text the original has
// already reported. masked_ and contextMenu_ are left out: the first is refilled at each password
// read, and the second sends its events to the original field.
GfxEdit::GfxEdit(const GfxEdit& other)
    : x::ImplementType<GfxEdit, GfxLabel>(other), sound(other.sound), edit(other.edit), soundName(other.soundName),
      cursorChar(other.cursorChar), mode(other.mode), readOnly(other.readOnly), clrSelection(other.clrSelection),
      menuEnabled(other.menuEnabled), menuOpen(other.menuOpen), scroll(other.scroll), caretX(other.caretX),
      lastText_(other.lastText_)
{
}

GfxEdit::~GfxEdit()
{
    // Another handle may keep the menu alive longer than the field, so the menu must stop pointing
    // at it as its receiver.
    if (contextMenu_)
        contextMenu_->SetEventReceiver(nullptr);
}

void GfxEdit::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

void GfxEdit::SetMaxText(int32_t value)
{
    // A negative limit is ignored and the old one stays. Text that is already longer than the new
    // limit is not cut here.
    if (value >= 0)
        edit.maxLength = value;
}

std::u16string GfxEdit::GetShownText() const
{
    // One star stands for each char16_t, so an index into the shown text is also an index into
    // edit.text. Cursor, selection and mouse placement all depend on this match.
    return IsPassword() ? std::u16string(edit.text.size(), u'*') : edit.text;
}

zo::Edit& GfxEdit::GetReflectedEdit()
{
    if (!IsPassword())
        return edit;
    // The copy is refilled at each call, so writes to it never reach the real editor and are
    // partly overwritten by the next read. A setting added to the editor has to be added to this
    // list to be seen in password mode.
    masked_.text = GetShownText();
    masked_.blinkPeriod = edit.blinkPeriod;
    masked_.cursorMovable = edit.cursorMovable;
    masked_.groupUndo = edit.groupUndo;
    masked_.insertMode = edit.insertMode;
    masked_.maxLength = edit.maxLength;
    masked_.selStart = edit.selStart;
    masked_.selEnd = edit.selEnd;
    masked_.enabledCharacters = edit.enabledCharacters;
    masked_.cursor = edit.cursor;
    return masked_;
}

float GfxEdit::Width(const std::u16string& s) const
{
    // A missing font or an empty string measures 0, so callers can pass an empty prefix without a
    // check.
    return text.font && !s.empty() ? text.font->GetTextWidth(s.c_str(), const_cast<GfxText&>(text).scale.GetValue()) : 0;
}

// --- focus ------------------------------------------------------------------------------------------

bool GfxEdit::OnGainFocus()
{
    // A set flag means the focus is coming back from the context menu: the selection must survive
    // for the chosen command, so only the flag is cleared. On any other gain the whole text is
    // selected, ready to be typed over.
    if (menuOpen) {
        menuOpen = false;
        return true;
    }
    edit.SelectAll();
    return true;
}

bool GfxEdit::OnLoseFocus()
{
    // Opening the menu takes the focus away. Resetting the selection at that point would leave
    // Cut, Copy and Delete with nothing to work on.
    if (menuOpen)
        return true;
    edit.SetCursor(0, true);
    edit.selStart = edit.selEnd = 0;
    edit.SetLastChange(zo::Edit::kNoChange);
    return true;
}

// --- text ---------------------------------------------------------------------------------------------

void GfxEdit::SetString(const std::u16string& value)
{
    // Must be read before the text is replaced. With "abc" selected from 0 to 3 in the focused
    // field, setting "hello" selects 0 to 5; with a partial selection the cursor goes to 5 with
    // nothing selected. An empty text does not count as selected.
    const int32_t oldLength = int32_t(edit.text.size());
    const bool wasAllSelected = edit.selStart == 0 && edit.selEnd == oldLength && oldLength != 0;
    edit.text = value;
    // Keeping lastText_ in step means that a text set by code raises no change event at the next
    // update.
    lastText_ = value;
    SetText(GetShownText());
    if (FocusWindow == this) {
        if (wasAllSelected) {
            edit.SelectAll();
        } else {
            edit.SetCursor(int32_t(value.size()), true);
            edit.selStart = edit.selEnd = edit.cursor;
        }
    } else {
        // Without focus the cursor returns to the start, and the scroll follows it, so a long text
        // shows its beginning.
        edit.SetCursor(0, true);
        edit.selStart = edit.selEnd = 0;
    }
}

int32_t GfxEdit::CharIndexAtMouse()
{
    const zo::Mouse* mouse = zo::GetMouse();
    if (!mouse || !text.font)
        return 0;
    const std::u16string shown = GetShownText();
    // Undoes the drawing offset. With the mouse at 130, the field at 100, no text offset and a
    // scroll of 20, x is 50 within the text.
    const float x = mouse->x - screenPos.x - text.offset.x + scroll;
    float fraction = 0;
    int32_t index = text.font->GetCharIndexAt(shown.c_str(), x, text.scale.GetValue(), fraction);
    // Past the middle of a character the caret goes to the gap after it. The clamp then puts a
    // click beyond the text at its end.
    if (fraction > 0.5f)
        ++index;
    return std::clamp(index, 0, int32_t(shown.size()));
}

// --- input -----------------------------------------------------------------------------------------

void GfxEdit::HandleKeys(EventList& list)
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    if (!readOnly && keyboard) {
        if (IsPassword()) {
            // A password never reaches the clipboard: its copy and cut keys are taken here.
            auto key = [keyboard](int32_t code) -> zo::Key& { return keyboard->GetKey(code); };
            const bool ctrl = key(pf::kKeyLeftCtrl).IsDown(false) || key(pf::kKeyRightCtrl).IsDown(false);
            const bool shift = key(pf::kKeyLeftShift).IsDown(false) || key(pf::kKeyRightShift).IsDown(false);
            // The results are ignored on purpose: the calls are made to use up the presses, and
            // this has to happen before edit.Update looks at the keys.
            if (ctrl) {
                key(pf::kKeyC).WasPressed(true);
                key(pf::kKeyX).WasPressed(true);
                key(pf::kKeyInsert).WasPressed(true);
            }
            // Shift+Delete is a cut only when something is selected. Repeats are taken as well, or
            // a held key would still get through.
            if (shift && edit.selStart != edit.selEnd)
                key(pf::kKeyDelete).WasPressedOrRepeated(true);
        }
        edit.Update();
    }
    GfxLabel::HandleKeys(list);
}

void GfxEdit::HandleMouse(EventList& list)
{
    zo::Mouse* mouse = zo::GetMouse();
    if (!readOnly && mouse) {
        zo::Key& left = mouse->GetKey(pf::kMouseLeft);
        // While captured, the cursor follows the mouse and stretches the selection from the point
        // of the press. The position is applied before the button is tested, so the place of
        // release counts too.
        if (CaptureWindow == this) {
            edit.SetCursor(CharIndexAtMouse(), false);
            if (!left.IsDown(false))
                ReleaseCapture();
        } else if (left.WasPressed(true)) {
            Keep self(this);
            // The focus comes first because OnGainFocus selects the whole text; the lines after it
            // replace that selection with a bare caret under the mouse.
            SetFocus();
            SetCapture();
            edit.SetCursor(CharIndexAtMouse(), true);
            edit.selStart = edit.selEnd = edit.cursor;
        }
    }
    GfxLabel::HandleMouse(list);
}

bool GfxEdit::OnPress(EventList& list, bool byMouse)
{
    // Only a press that did not come from the mouse is reported as a click, since a mouse press
    // just places the caret.
    if (!byMouse)
        Append(list, {0, 0, kEventClick, this});
    return GfxLabel::OnPress(list, byMouse);
}

bool GfxEdit::OnContextPress(EventList& list, bool byMouse)
{
    if (!menuEnabled)
        return GfxLabel::OnContextPress(list, byMouse);
    Keep self(this);
    // The cast relies on CreateContextMenu returning a GfxContextMenu, and an override has to keep
    // to that.
    x::H<GfxContextMenu> menu(static_cast<GfxContextMenu*>(CreateContextMenu()));
    ShowContextMenuOf(*this, *menu, byMouse);
    return true;
}

Window* GfxEdit::CreateContextMenu()
{
    // Which rows can be chosen is settled once, from the editor and clipboard as they are when the
    // menu is built.
    const bool selection = edit.selStart != edit.selEnd;
    struct Item {
        const char16_t* text;
        int32_t id;
        bool separator;
        bool enabled;
    } items[] = {
        {u"Select all", kSelectAll, false, true},
        {u"Cut", kCut, true, selection && !IsPassword()},
        {u"Copy", kCopy, false, selection && !IsPassword()},
        {u"Paste", kPaste, false, !zo::Edit::IsClipboardEmpty()},
        {u"Delete", kDelete, false, selection},
        {u"Undo", kUndo, true, edit.CanUndo()},
        {u"Redo", kRedo, false, edit.CanRedo()},
    };
    x::H<GfxContextMenu> menu(new GfxContextMenu);
    for (const Item& item : items) {
        x::H<GfxContextMenu::Node> node(new GfxContextMenu::Node);
        node->SetText(item.text);
        node->id = item.id;
        node->SetSeparator(item.separator);
        node->SetSelectable(item.enabled);
        // A row that has no font of its own borrows the field's.
        if (!node->text.font)
            node->text.font = text.font;
        menu->AddNode(node.GetPtr(), true);
    }
    menu->SetEventReceiver(this);
    // Set before the menu is shown, so that the loss of focus it causes leaves the selection
    // alone.
    menuOpen = true;
    contextMenu_ = menu;   // held until the next menu replaces it
    return menu.GetPtr();
}

bool GfxEdit::HandleEvent(const Event& event)
{
    // Only the menu held now is obeyed; a row click from any other sender goes on to the label.
    // The event's id is the MenuItem given to the row.
    if (menuEnabled && event.code == kEventRowClicked && contextMenu_ && event.sender == contextMenu_.GetPtr()) {
        RunCommand(event.id);
        return true;
    }
    return GfxLabel::HandleEvent(event);
}

void GfxEdit::RunCommand(int32_t item)
{
    // Commands touch only the editor; the shown text and the change event follow at the next
    // UpdateSelf. Cut and Copy test the mode again, as it may have changed since the menu was
    // built. Unknown ids do nothing.
    switch (item) {
    case kSelectAll:
        edit.SelectAll();
        break;
    case kCut:
        if (!IsPassword())
            edit.Cut();
        break;
    case kCopy:
        if (!IsPassword())
            edit.Copy();
        break;
    case kPaste:
        edit.Paste();
        break;
    case kDelete:
        edit.DeleteSelection();
        break;
    case kUndo:
        edit.Undo();
        break;
    case kRedo:
        edit.Redo();
        break;
    default:
        break;
    }
}

// --- update and drawing ------------------------------------------------------------------------

void GfxEdit::UpdateSelf(EventList& list)
{
    // The caret and scroll are measured from the left edge, so other alignments would put them out
    // of step with the text.
    text.align = kAlignLeft;
    PlaceText();
    GfxImage::UpdateSelf(list);
    PlaceText();
    // Several edits between two updates give one event, and a text changed and then restored gives
    // none.
    if (edit.text != lastText_) {
        lastText_ = edit.text;
        Append(list, {id, 0, kEventEditChanged, this});
    }
    text.str = GetShownText();
    const int32_t cursor = std::clamp(edit.cursor, 0, int32_t(text.str.size()));
    caretX = Width(text.str.substr(0, size_t(cursor)));
    const float full = Width(text.str);
    // Where the caret falls in the field at the old scroll. With w 100, m 8, a text 200 wide and
    // scroll 0, a caret at 150 sets scroll to 58 and shows at 92. Moved back to 60 it would show
    // at 2, so scroll becomes 52 and it shows at 8. In between, the scroll stays put.
    const float rel = caretX - scroll;
    const float m = Width(kScrollMargin);
    const float w = size.GetValue().x;
    if (m + full < w)
        scroll = 0;
    else if (m > rel)
        scroll = std::max(caretX - m, 0.0f);
    else if (m + rel > w)
        scroll = caretX + m - w;
}

void GfxEdit::RenderSelf(int32_t pass)
{
    GfxImage::RenderSelf(pass);
    if (pass != 0)
        return;
    ViewportClip clip;
    // Scrolled text runs past both sides of the field and has to be cut at its rectangle.
    clip.Push(GetRect());
    const V2 at{screenPos.x - scroll, screenPos.y};
    if (enabled && IsVisible()) {
        const auto [start, length] = edit.GetSelection();
        zo::ImageRenderer* renderer = zo::GetImageRenderer();
        if (length > 0 && renderer && text.font && (FocusWindow == this || menuOpen)) {
            const std::u16string& shown = text.str;
            // The shown string dates from the last update while the selection is read now, so both
            // ends are limited to the string to keep substr in range.
            const size_t s0 = size_t(std::clamp(start, 0, int32_t(shown.size())));
            const size_t n = std::min(size_t(length), shown.size() - s0);
            const float x0 = at.x + Width(shown.substr(0, s0));
            const float y0 = at.y + text.offset.y;
            // Drawn before the text so that the highlight lies behind the letters.
            renderer->color = clrSelection;
            renderer->DrawRect({x0, y0, x0 + Width(shown.substr(s0, n)), y0 + text.font->GetHeight() * text.scale.GetValue()},
                               nullptr);
        }
        text.Draw(at);
        if (!readOnly && FocusWindow == this && edit.IsCursorVisible())
            text.DrawString(cursorChar.c_str(), {at.x + caretX, at.y}, text.color.GetValue());
    } else {
        text.DrawWithColor(at, text.disabledColor);
    }
    clip.Restore();
}

} // namespace ui
