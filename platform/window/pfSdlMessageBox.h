#pragma once
#include "platform/os/pfMessageBox.h"

#include <memory>

namespace pf {

// Real dialogs through SDL. A box that cannot be shown (no display) answers None.
std::unique_ptr<MessageBoxes> MakeSdlMessageBoxes();

} // namespace pf
