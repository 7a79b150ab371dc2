#pragma once
#include "platform/os/pfMessageBox.h"

#include <string>

namespace zo {

// The message boxes of the engine: real dialogs in a player's run, a script in tests and
// headless runs. The caller keeps the backend alive while it is set; without one every
// box answers None.
void SetMessageBoxes(pf::MessageBoxes* boxes);
pf::MessageBoxes* GetMessageBoxes();

pf::MessageBoxAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                                    pf::MessageBoxButtons buttons, pf::MessageBoxIcon icon);

} // namespace zo
