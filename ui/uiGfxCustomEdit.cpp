/*
 * Runs a text entry whose working copy lives in edit and whose lasting value lives in an optional
 * script variable. An update first loads the variable if reload is set, then, with the focus,
 * handles Enter, takes the clipboard keys and lets edit process the rest. Losing the focus stores
 * and rereads at once, while Enter stores and leaves the rereading to the next update. Without a
 * string or integer variable the text stays in edit alone.
 */
#include "ui/uiGfxCustomEdit.h"

#include "base/xStr.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoFont.h"
#include "ui/uiControlSound.h"
#include "ui/uiGfxCustomCheckbox.h"

#include <algorithm>

namespace ui {

void GfxCustomEdit::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxCustomEdit", &x::NewObject<GfxCustomEdit>);
    cls.AddChildObject(u"text", &GfxCustomEdit::text, u"");
    cls.AddProtectedProperty(u"soundName", &GfxCustomEdit::GetSoundName, &GfxCustomEdit::SetSoundName, u"");
    cls.AddChildObject(u"edit", &GfxCustomEdit::edit, u"");
    cls.AddPublicProperty(u"password", &GfxCustomEdit::password, u"");
}

GfxCustomEdit::GfxCustomEdit() { edit.cursorMovable = true; }

// reload and hadFocus are copied too, so a copy made before the first update still loads its
// variable.
GfxCustomEdit::GfxCustomEdit(const GfxCustomEdit& other)
    : x::ImplementType<GfxCustomEdit, Button>(other), text(other.text), sound(other.sound), variable(other.variable),
      edit(other.edit), password(other.password), reload(other.reload), hadFocus(other.hadFocus),
      soundName(other.soundName)
{
}

void GfxCustomEdit::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

std::u16string GfxCustomEdit::ShownText() const
{
    if (!password)
        return edit.text;
    return std::u16string(edit.text.size(), u'*');
}

void GfxCustomEdit::StoreAndReread()
{
    if (auto* s = dynamic_cast<x::script::StringVar*>(variable.GetPtr())) {
        s->Set(edit.text);
        edit.text = s->Get();
    } else if (auto* n = dynamic_cast<x::script::IntVar*>(variable.GetPtr())) {
        // The number goes out and back as text, so "007" would return as "7".
        n->Set(x::ToInt(edit.text.c_str()));
        edit.text = x::IntToStr(n->Get());
    }
    edit.SetCursor(edit.cursor, true);   // the text may have become shorter
}

bool GfxCustomEdit::KillFocus()
{
    // The base may refuse to let go; the text is stored after it agreed, so a refused change
    // leaves the entry as typed.
    const bool released = Button::KillFocus();
    if (released)
        StoreAndReread();
    return released;
}

void GfxCustomEdit::TakeClipboardKeys()
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    if (!password || !keyboard)
        return;
    auto key = [keyboard](int32_t code) -> zo::Key& { return keyboard->GetKey(code); };
    const bool ctrl = key(pf::kKeyLeftCtrl).IsDown(false) || key(pf::kKeyRightCtrl).IsDown(false);
    const bool shift = key(pf::kKeyLeftShift).IsDown(false) || key(pf::kKeyRightShift).IsDown(false);
    if (ctrl) {
        // The results are dropped: asking takes the press, so edit.Update, which must run after
        // this, no longer finds it.
        key(pf::kKeyC).WasPressed(true);
        key(pf::kKeyX).WasPressed(true);
        key(pf::kKeyInsert).WasPressed(true);
    }
    if (shift && edit.selStart != edit.selEnd)
        key(pf::kKeyDelete).WasPressedOrRepeated(true);
}

void GfxCustomEdit::UpdateSelf(EventList& list)
{
    // Starts true, so the variable must be assigned before the first update; one assigned later is
    // not loaded until reload is set again.
    if (reload) {
        if (auto* s = dynamic_cast<x::script::StringVar*>(variable.GetPtr()))
            edit.text = s->Get();
        else if (auto* n = dynamic_cast<x::script::IntVar*>(variable.GetPtr()))
            edit.text = x::IntToStr(n->Get());
        edit.SetCursor(edit.cursor, true);
        reload = false;
    }
    const bool focused = FocusWindow == this;
    // Done on the frame the focus arrives; repeated on later ones, it would hold the cursor at the
    // end.
    if (focused && !hadFocus)
        edit.SetCursor(int32_t(edit.text.size()), true);
    hadFocus = focused;
    if (focused) {
        zo::Keyboard* keyboard = zo::GetKeyboard();
        if (keyboard && keyboard->GetKey(pf::kKeyEnter).WasPressed(true)) {
            if (auto* s = dynamic_cast<x::script::StringVar*>(variable.GetPtr()))
                s->Set(edit.text);
            else if (auto* n = dynamic_cast<x::script::IntVar*>(variable.GetPtr()))
                n->Set(x::ToInt(edit.text.c_str()));
            reload = true;
        }
        TakeClipboardKeys();
        edit.Update();
    }
    Button::UpdateSelf(list);
}

void GfxCustomEdit::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    const Colour colour = OptionCaptionColour(text, *this, pressed);
    const std::u16string shown = ShownText();
    text.DrawString(shown.c_str(), screenPos, colour);
    if (FocusWindow != this || !edit.IsCursorVisible())
        return;
    // Clamped before the cast, as a negative cursor would become a huge size. With "abc" and
    // cursor 2 the mark stands after the width of two characters.
    const size_t cut = size_t(std::clamp(edit.cursor, 0, int32_t(shown.size())));
    float x = screenPos.x;
    if (text.font)
        x += text.font->GetTextWidth(shown.substr(0, cut).c_str(), text.scale.GetValue());
    text.DrawString(u"_", {x, screenPos.y}, colour);
}

bool GfxCustomEdit::HandleEvent(const Event& event)
{
    const bool acted = Button::HandleEvent(event);
    return text.HandleEvent(event) || acted;
}

} // namespace ui
