/*
 * Keeps the pointers through which the device layer reaches the current camera and scene. All
 * start null; until they are set, HasCurrentCamera answers false and MakeCurrentCamera does
 * nothing. Nothing here owns its object, so the pointer has to be cleared or replaced before the
 * object goes.
 */
#include "engine/devices/zoSceneHooks.h"

namespace zo {

namespace {
CurrentCameraProbe gCameraProbe = nullptr;
CurrentCamera* gCurrentCamera = nullptr;
CurrentScene* gCurrentScene = nullptr;
CurrentCameraMaker gCameraMaker = nullptr;
} // namespace

void SetCurrentCameraMaker(CurrentCameraMaker maker)
{
    gCameraMaker = maker;
}

void MakeCurrentCamera(bool make)
{
    if (gCameraMaker)
        gCameraMaker(make);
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

CurrentScene* GetCurrentScene()
{
    return gCurrentScene;
}

void SetCurrentScene(CurrentScene* scene)
{
    gCurrentScene = scene;
}

} // namespace zo
