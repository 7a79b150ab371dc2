#pragma once
#include <string>
#include <string_view>

namespace pf {

// UTF-8 is spoken only at the operating system's edge: file names, the command line,
// the environment and the terminal. Unpaired surrogates and malformed bytes become
// U+FFFD instead of failing, since such names still have to be shown somewhere.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace pf
