#include "engine/devices/zoSceneHooks.h"

namespace zo {

namespace {
DebugPanel* gDebugPanel = nullptr;
CurrentCameraProbe gCameraProbe = nullptr;
CurrentCamera* gCurrentCamera = nullptr;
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

CurrentCamera* GetCurrentCamera()
{
    return gCurrentCamera;
}

void SetCurrentCamera(CurrentCamera* camera)
{
    gCurrentCamera = camera;
}

} // namespace zo
