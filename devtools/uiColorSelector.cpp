/*
 * Connects the colour dialog to the property editor: text is parsed into the dialog's colour and
 * formatted back from it, while UpdateSelf turns the dialog's button clicks into Apply and the end
 * of the modal state.
 */
#include "devtools/uiColorSelector.h"

#include "base/xPropertyText.h"
#include "ui/uiKeep.h"

namespace ui_ColorDialog {

ColorSelector::ColorSelector(zo::PropertyList* properties, const V2& position, const V2& extent)
    : PropertyEditor(properties)
{
    dialog_ = new Dlg(position, extent);
    AddChild(dialog_.GetPtr());
}

void ColorSelector::SetText(const std::u16string& text)
{
    x::Vector4_<float> colour{0, 0, 0, 1};
    x::FromText(colour, text);
    dialog_->SetColor(colour);
}

std::u16string ColorSelector::GetText() { return x::ToText(dialog_->GetColor()); }

void ColorSelector::EndModalState()
{
    // Clears the modal slot only while this editor holds it, so another modal element is not
    // dismissed.
    if (IsActiveModal())
        ShowModal(nullptr);
}

void ColorSelector::UpdateSelf(ui::EventList& list)
{
    ui::Keep self(this);
    PropertyEditor::UpdateSelf(list);
    if (ui::FindEvent(list, dialog_->okButton.GetPtr(), ui::kEventClick, true)) {
        Apply();
        EndModalState();
    }
    if (ui::FindEvent(list, dialog_->cancelButton.GetPtr(), ui::kEventClick, true))
        EndModalState();
}

} // namespace ui_ColorDialog
