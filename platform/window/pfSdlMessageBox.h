#pragma once
#include "platform/os/pfMessageBox.h"
#include "platform/window/pfDialog.h"

#include <functional>
#include <memory>
#include <string>

namespace pf {

// Called with one line when a box was answered without anyone seeing it.
using UnseenMessageBoxReport = std::function<void(const std::string& line)>;

// Real dialogs: SDL's own box, and where SDL cannot make one (an X server without core
// fonts) the same question as one of our own dialog windows. A box that no window can
// show takes its default answer (what Return gives: Yes, OK) and is told to `unseen`
// (standard error when it is empty). A box asked from another thread is shown by the
// thread that pumps SDL's events.
std::unique_ptr<MessageBoxes> MakeSdlMessageBoxes(UnseenMessageBoxReport unseen = {});

// The answer a box takes when no one can be asked.
MessageBoxAnswer DefaultMessageBoxAnswer(MessageBoxButtons buttons);

// The question as one of our own dialogs: the text in lines (broken at its line breaks
// and at blanks to fit the width), the buttons centred below it, the default one first.
Dialog MakeMessageBoxDialog(const std::u16string& caption, const std::u16string& text, MessageBoxButtons buttons);
// What the dialog's end means: its button, or for a dialog closed without one, what
// Esc gives (No, OK).
MessageBoxAnswer MessageBoxDialogAnswer(int32_t result, MessageBoxButtons buttons);

} // namespace pf
