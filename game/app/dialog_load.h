#pragma once
#include "ui/uiGfxDialog.h"

#include <string>

namespace g {

// A dialog of the data: the layout's root when it is a dialog, else nothing. A layout
// that does not read ends the controller's construction with the dialog's own text.
x::H<ui::GfxDialog> LoadDialog(const std::u16string& fileName, const std::u16string& failure);

} // namespace g
