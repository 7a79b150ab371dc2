/*
 * Adapts a SpinnerEdit to a property row, converting between the row's text and the field's float
 * value.
 */
#include "devtools/uiSpinnerPropEdit.h"

#include "base/xException.h"
#include "base/xPropertyText.h"

namespace ui {

SpinnerPropEdit::SpinnerPropEdit(zo::PropertyList* properties, bool integer) : PropertyEditor(properties)
{
    field_ = new SpinnerEdit({0, 0}, {100, 13}, integer, true);
    if (field_->Edit) {
        field_->Edit->SetTextScale(0.6f);
        field_->Edit->SetTextColor({0.7f, 0.7f, 0.5f, 1});
    }
    AddChild(field_.GetPtr());
}

bool SpinnerPropEdit::SetFocus() { return field_->SetFocus(); }

void SpinnerPropEdit::SetText(const std::u16string& text)
{
    // The placeholder is not a number, so the field stays as it is.
    if (text == u"<N/A>")
        return;
    float number = 0;
    try {
        if (field_->integerMode) {
            int32_t whole = 0;
            x::FromText(whole, text);
            number = float(whole);
        } else {
            x::FromText(number, text);
        }
    } catch (const x::Exception&) {
        return;   // a row without entries reads as no number: the field keeps what it shows
    }
    field_->value = number;
    if (field_->Spinner)
        field_->Spinner->value = number;
    // While editing is set and changed is not, the visible text is left alone although value is
    // already new.
    if (!field_->editing || field_->changed)
        field_->ShowValue();
}

std::u16string SpinnerPropEdit::GetText()
{
    // The cast drops the fraction: 7.9 reads back as 7.
    if (field_->integerMode)
        return x::ToText(int32_t(field_->value));
    return x::ToText(field_->value);
}

} // namespace ui
