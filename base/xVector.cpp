#include "base/xVector.h"

#include <algorithm>

namespace x {

Vector3_<float> GetPitchYaw(const Vector3_<float>& direction)
{
    Vector3_<float> d = direction;
    d.Normalize();
    float pitch = std::asin(std::clamp(-d.y, -1.0f, 1.0f));
    float yaw = 0;
    float c = std::cos(pitch);
    if (!IsZero(c)) {
        auto yawFrom = [&](float cosPitch) {
            const float s = std::clamp(d.x / cosPitch, -1.0f, 1.0f);
            const float k = std::clamp(d.z / cosPitch, -1.0f, 1.0f);
            return AngleFromSinCos(yaw, s, k);
        };
        // The pitch of asin lies in -pi/2 to pi/2; a direction whose sine and cosine of
        // yaw do not fit lies behind, over the top.
        if (!yawFrom(c)) {
            pitch = kPi - pitch;
            c = std::cos(pitch);
            yawFrom(c);
        }
    }
    return {pitch, yaw, 0.0f};
}

void CopyThreeVector3(Vector3_<float>* destination, const Vector3_<float>* source)
{
    std::copy(source, source + 3, destination);
}

} // namespace x
