#include "engine/devices/zoSceneHooks.h"

namespace zo {

namespace {
DebugPanel* gDebugPanel = nullptr;
CurrentCameraProbe gCameraProbe = nullptr;
} // namespace

DebugPanel* GetDebugPanel()
{
    return gDebugPanel;
}

void SetDebugPanel(DebugPanel* panel)
{
    gDebugPanel = panel;
}

bool HasCurrentCamera()
{
    return gCameraProbe && gCameraProbe();
}

void SetCurrentCameraProbe(CurrentCameraProbe probe)
{
    gCameraProbe = probe;
}

} // namespace zo
