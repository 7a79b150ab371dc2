#pragma once
#include <string>

namespace x {

// The process-wide hook through which any code prints one line of text to whatever
// log or console is current. Does nothing until the program points it somewhere.
using LogOutputFunc = void (*)(const std::u16string& text);
extern LogOutputFunc LogOutput;

void NoLogOutput(const std::u16string& text);

} // namespace x
