#pragma once
#include "base/xSmartPtr.h"
#include "ui/uiGfxDialog.h"

#include <cstdint>
#include <string>

namespace g {

// A dialog of the data: the layout's root when it is a dialog, else nothing. A layout
// that does not read ends the controller's construction with the dialog's own text.
x::H<ui::GfxDialog> LoadDialog(const std::u16string& fileName, const std::u16string& failure);

// Captions of a dialog's windows; a window that is missing or of another kind is left.
void SetCaption(ui::GfxButton* button, const std::u16string& text);
void SetLabel(ui::Window* dialog, int32_t id, const std::u16string& text);

} // namespace g
