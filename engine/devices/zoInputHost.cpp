#include "engine/devices/zoInputHost.h"

namespace zo {

namespace {
InputHost* host = nullptr;
} // namespace

InputHost* GetInputHost() { return host; }
void SetInputHost(InputHost* newHost) { host = newHost; }

} // namespace zo
