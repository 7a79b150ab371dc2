#include "engine/devices/zoSoundScene.h"

namespace zo {

namespace {

SoundCamera* g_camera = nullptr;
SoundDebugPanel* g_panel = nullptr;

} // namespace

SoundCamera* GetSoundCamera()
{
    return g_camera;
}

void SetSoundCamera(SoundCamera* camera)
{
    g_camera = camera;
}

SoundDebugPanel* GetSoundDebugPanel()
{
    return g_panel;
}

void SetSoundDebugPanel(SoundDebugPanel* panel)
{
    g_panel = panel;
}

} // namespace zo
