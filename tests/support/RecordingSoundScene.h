#pragma once
// Header-only: the suites that use it link the devices library themselves.
#include "engine/devices/zoSoundScene.h"

#include <string>
#include <vector>

namespace test {

// A camera the listener follows, standing where the test puts it; the current camera
// while it lives.
class RecordingSoundCamera : public zo::SoundCamera {
public:
    RecordingSoundCamera() { zo::SetSoundCamera(this); }
    ~RecordingSoundCamera() override { zo::SetSoundCamera(nullptr); }
    RecordingSoundCamera(const RecordingSoundCamera&) = delete;
    RecordingSoundCamera& operator=(const RecordingSoundCamera&) = delete;

    x::Vector3_<float> GetEyePosition() const override { return eye; }
    x::Vector3_<float> GetTarget() const override { return target; }

    x::Vector3_<float> eye;
    x::Vector3_<float> target{0, 0, 1};
};

} // namespace test
