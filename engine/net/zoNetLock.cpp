#include "engine/net/zoNetLock.h"

namespace zo {

x::CriticalSection NetLock;

} // namespace zo
