#pragma once
#include "base/xThreadLock.h"

namespace zo {

// The one network lock of the process. The transports' receiving threads hold it for a
// whole event and the main thread for a whole update, so every reaction runs under it;
// it is re-entrant, so a reaction may send.
extern x::CriticalSection NetLock;

} // namespace zo
