/*
 * Supplies the dialog's comparison patch and its text fields. The alpha and hexadecimal fields
 * turn Enter into a confirmed flag that is set anew at each update, so the dialog must read it
 * before the next one. Keys are examined ahead of the base edit's update, because that update
 * takes them.
 */
#include "ui/uiColorDialogFields.h"

#include "base/xException.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/os/pfClipboard.h"

namespace ui_ColorDialog {

namespace {

bool Held(zo::Keyboard& keyboard, int32_t code) { return keyboard.GetKey(code).IsDown(false); }
bool Pressed(zo::Keyboard& keyboard, int32_t code) { return keyboard.GetKey(code).WasPressed(true); }

} // namespace

ColorComparer::ColorComparer(const V2& position, const V2& extent)
    : left(new ui::GfxRect), right(new ui::GfxRect)
{
    pos.SetOffset(position);
    size.SetOffset(extent);
    // The halves meet in the middle: a width of 100 at x 220 gives 220 to 270 and 270 to 320.
    const V2 half{extent.x / 2, extent.y};
    left->pos.SetOffset(position);
    left->size.SetOffset(half);
    right->pos.SetOffset({position.x + extent.x / 2, position.y});
    right->size.SetOffset(half);
    left->color.SetOffset({1, 1, 1, 1});
    right->color.SetOffset({1, 1, 1, 1});
    AddChild(left.GetPtr());
    AddChild(right.GetPtr());
}

Edit::Edit(const V2& position, const V2& extent) : ui::SpinnerEdit(position, extent, true, true)
{
    Spinner->WaitAutoSet = 0.5f;
    Spinner->SpinningSpeed = 1.0f;
    Spinner->AutoSetAccelerate = 10.0f;
}

int32_t Edit::GetClamped()
{
    // A value of 300 is changed to 255 in the field as well, while 12.7 returns 12 and stays 12.7
    // in the field.
    const int32_t n = int32_t(value);
    if (n > 255)
        SetValue(255);
    else if (n < 0)
        SetValue(0);
    return int32_t(value);
}

void AlphaEdit::UpdateSelf(ui::EventList& list)
{
    // Looked at before the edit's own update, which takes the press.
    zo::Keyboard* keyboard = zo::GetKeyboard();
    const bool enter = keyboard && ui::FocusWindow == this && keyboard->GetKey(pf::kKeyEnter).WasPressed(false);
    ui::GfxEdit::UpdateSelf(list);
    confirmed = enter;
}

void ColorInput::UpdateSelf(ui::EventList& list)
{
    confirmed = false;
    zo::Keyboard* keyboard = zo::GetKeyboard();
    if (keyboard && ui::FocusWindow == this) {
        const bool ctrl = Held(*keyboard, pf::kKeyLeftCtrl);
        const bool shift = Held(*keyboard, pf::kKeyLeftShift);
        // The modifier is tested first, so a C or V typed without Ctrl is not taken here and is
        // left for the edit's update.
        if (ctrl && (Pressed(*keyboard, pf::kKeyC) || Pressed(*keyboard, pf::kKeyInsert)))
            CopyText();
        else if ((ctrl && Pressed(*keyboard, pf::kKeyV)) || (shift && Pressed(*keyboard, pf::kKeyInsert)))
            SetString(PasteText());
        if (Pressed(*keyboard, pf::kKeyEnter))
            confirmed = true;
    }
    ui::GfxEdit::UpdateSelf(list);
}

void ColorInput::CopyText() { pf::GetClipboard().SetText(GetText()); }

std::u16string ColorInput::PasteText()
{
    std::u16string text;
    try {
        text = pf::GetClipboard().GetText();
    } catch (...) {
        // Whatever the clipboard throws leaves as an x::Exception, the type this program's
        // handlers catch.
        throw x::Exception(u"Failed GetText from Clipboard");
    }
    // A text over the limit is dropped whole, not cut.
    return text.size() <= kMaxPaste ? text : std::u16string();
}

} // namespace ui_ColorDialog
