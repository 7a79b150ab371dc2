#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"

#include <cstdint>

namespace zo {

// The free-flying camera of the tools: W, S, A/Q and D/E move it, R and F change its
// speed, the mouse turns it. It acts only while "misc:freeFly" is on, and takes over
// the current view each time that switch changes.
class FreeFlyCameraManipulator : public x::RefCount {
public:
    static constexpr uint32_t kForward = 0x100;
    static constexpr uint32_t kBack = 0x200;
    static constexpr uint32_t kLeft = 0x400;
    static constexpr uint32_t kRight = 0x800;
    static constexpr uint32_t kFaster = 0x1000;
    static constexpr uint32_t kSlower = 0x2000;

    ~FreeFlyCameraManipulator() override = default;

    virtual void ReadInput();
    virtual void Update(x::Matrix4x4 currentView);
    virtual void Apply();
    virtual x::Vector3_<float> GetPosition() const { return position; }

    const x::Matrix4x4& GetView() const { return view; }

    uint32_t keys = 0;
    x::Vector3_<float> position{80, 50, -80};
    x::Vector3_<float> angles{0.3f, -0.8f, 0};   // about X, Y and Z, radians
    float mouseDeltaX = 0;
    float mouseDeltaY = 0;
    float velocity = 3.25f;                       // units a second
    x::Matrix4x4 view;
};

} // namespace zo
