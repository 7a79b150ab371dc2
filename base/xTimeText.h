#pragma once
#include <string>

namespace x {

// The local time of the call as text.
std::u16string GetTimeText();     // "%02d:%02d:%02d"
std::u16string GetTimeTextMs();   // "%02d:%02d:%02d:%03d", the run log's time stamp
std::u16string GetDateText();     // "%02d/%02d/%d": day, month, year

} // namespace x
