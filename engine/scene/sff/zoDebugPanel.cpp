#include "engine/scene/sff/zoDebugPanel.h"

namespace zo {

namespace {
DebugPanel* g_debugPanel = nullptr;
} // namespace

DebugPanel* GetDebugPanel() { return g_debugPanel; }

void SetDebugPanel(DebugPanel* panel) { g_debugPanel = panel; }

} // namespace zo
