#pragma once
#include <string>

namespace zo {

// Names and hosts as the server list's HTTP exchange carries them: units outside
// 0x21..0x7F and the four units % & / \ become "%" and their hexadecimal value.
std::u16string UrlEscape(const std::u16string& text);
// Every "%" with two hexadecimal digits becomes the unit of that value.
std::u16string UrlUnescape(const std::u16string& text);

} // namespace zo
