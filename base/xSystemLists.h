#pragma once
#include "base/xEvent.h"

#include <string>

namespace x {

// The machine's services and processes, one line each, for a report the player sends us.
// A list that cannot be read fires nothing.
void ListServices(Event<const std::u16string&>& line);
void ListProcesses(Event<const std::u16string&>& line);

} // namespace x
