/*
 * Keeps one camera pointer without owning it; until the setter runs, readers get null.
 */
#include "engine/devices/zoSoundScene.h"

namespace zo {

namespace {

SoundCamera* g_camera = nullptr;

} // namespace

SoundCamera* GetSoundCamera()
{
    return g_camera;
}

void SetSoundCamera(SoundCamera* camera)
{
    g_camera = camera;
}

} // namespace zo
