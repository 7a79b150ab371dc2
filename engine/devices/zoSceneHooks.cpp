#include "engine/devices/zoSceneHooks.h"

namespace zo {

namespace {
CurrentCameraProbe gCameraProbe = nullptr;
CurrentCamera* gCurrentCamera = nullptr;
} // namespace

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
