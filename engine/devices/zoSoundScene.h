#pragma once
#include "base/xVector.h"

namespace zo {

// What the sounds need of the scene, until that layer takes this place: the current
// camera the listener follows, absent (null) while no scene is shown. Positional sounds
// draw themselves on the tools' debug panel (zoDebugPanel.h).

class SoundCamera {
public:
    virtual ~SoundCamera() = default;
    virtual x::Vector3_<float> GetEyePosition() const = 0;
    virtual x::Vector3_<float> GetTarget() const = 0;
};

SoundCamera* GetSoundCamera();
void SetSoundCamera(SoundCamera* camera);

} // namespace zo
