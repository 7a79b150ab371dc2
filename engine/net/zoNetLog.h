#pragma once
#include <string>

namespace zo {

// One line to the run log (the base library's log output), colour codes included.
void NetLog(const std::u16string& text);

} // namespace zo
