#pragma once
#include <string>
#include <vector>

namespace x {

// The words of a command line, split at tabs, line feeds, carriage returns and blanks.
// A word in double quotes may hold white space, and \" in it stands for a quote; a
// quoted word that never closes is dropped. A text starting with white space gives an
// empty first word. A null text leaves the list as it was; otherwise it is emptied first.
void SplitCommandLine(std::vector<std::u16string>& words, const char16_t* text);

} // namespace x
