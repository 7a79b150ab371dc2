#pragma once
#include <string>

namespace x {

// The product version of one of the programs: the build's own version, for a program
// file that is there; an empty text when it is not.
std::u16string GetProductVersion(const std::u16string& fileName);
extern const char16_t kProductVersion[];

// The running system: name and release, " build ", the build, " " and the machine
// ("Linux 6.1.0-18-amd64 build #1 SMP ... x86_64"); "Unknown Windows" when the system
// does not say.
std::u16string GetOSName();

// Puts a copy of the text on the clipboard; nothing happens when it is held elsewhere.
void SetClipboardText(const std::u16string& text);

} // namespace x
