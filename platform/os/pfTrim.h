#pragma once
#include <string_view>

namespace pf {

// The text without the blanks, tabs and line ends around it, as the system's text files
// (/proc, /sys, the registry stand-in) pad their fields.
inline std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

} // namespace pf
