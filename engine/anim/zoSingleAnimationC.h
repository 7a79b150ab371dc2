#pragma once
#include "base/xClone.h"
#include "engine/anim/zoAnimControl.h"
#include "engine/anim/zoBaseMatrixC.h"

namespace zo {

// A controller that makes one elementary transform from one animation control. The
// control advances itself, once a frame, whenever its value is read, so Update has
// nothing to do. These controllers register no class of their own: they report
// "BaseMatrixC" and are written to object XML as one.
template <class T>
class SingleAnimationC : public BaseMatrixC {
public:
    bool IsStatic() const override { return false; }
    void SetPlaybackSpeed(float speed) override { control_.SetPlaybackSpeed(speed); }
    float GetPlaybackSpeed() const override { return control_.GetPlaybackSpeed(); }
    void SetTime(float time) override { control_.SetTimeProperty(time); }
    float GetTime() override { return control_.GetTime(); }
    void SetCycle(bool on) override { control_.SetCycle(on); }

    AnimControl<T>& GetControl() { return control_; }

protected:
    AnimControl<T> control_;
};

} // namespace zo
