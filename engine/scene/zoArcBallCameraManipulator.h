#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"

namespace zo {

// An orbit camera around a centre point: yaw and pitch turn it, the distance zooms it,
// panning moves the centre over the ground. It acts only while "misc:arcBall" is on;
// locked, it reads no input but still applies its view.
class ArcBallCameraManipulator : public x::RefCount {
public:
    static constexpr float kDefaultYaw = 3.14159f;
    static constexpr float kDefaultPitch = 1.0f;
    static constexpr float kPitchLimit = x::kPi / 2;
    static constexpr float kDistanceMax = 1000.0f;
    static constexpr float kDistanceMin = 0.1f;

    // Centre and target at the origin, distance and target distance 2, until SetTarget
    // and Reset give them.
    ArcBallCameraManipulator();
    ~ArcBallCameraManipulator() override = default;

    virtual void ReadInput();
    virtual void Update() {}
    virtual void Apply();
    virtual x::Vector3_<float> GetEye() const { return eye_; }
    virtual void SetTarget(const x::Vector3_<float>& point, float distance);
    virtual void Reset();
    virtual void SetBounds(const x::Vector3_<float>& min, const x::Vector3_<float>& max);
    virtual void ClearBounds() { boundsEnabled_ = false; }
    virtual void SetPitchLimits(float min, float max);
    virtual void ResetPitchLimits();
    virtual void SetDistanceLimits(float min, float max);
    virtual void ResetDistanceLimits();
    virtual void Lock() { locked_ = true; }
    virtual void Unlock() { locked_ = false; }
    virtual void SetAngles(float yaw, float pitch);
    virtual void Zoom(float steps);
    virtual void Pan(float dx, float dy);
    virtual void Rotate(float dx, float dy);   // degrees
    virtual void Recompute();

    void SetButtonMode(bool on) { buttonMode_ = on; }
    bool GetButtonMode() const { return buttonMode_; }
    bool IsLocked() const { return locked_; }
    const x::Vector3_<float>& GetCentre() const { return centre_; }
    float GetDistance() const { return distance_; }
    void SetDistance(float distance) { distance_ = distance; }
    float GetYaw() const { return yaw_; }
    float GetPitch() const { return pitch_; }
    const x::Matrix4x4& GetView() const { return view_; }

private:
    x::Matrix4x4 Rotation() const;

    bool buttonMode_ = true;   // panning, zooming and rotating need the middle button
    x::Vector3_<float> target_{0, 0, 0};
    float targetDistance_ = 2.0f;
    x::Vector3_<float> centre_{0, 0, 0};
    float distance_ = 2.0f;
    float yaw_ = kDefaultYaw;
    float pitch_ = kDefaultPitch;
    x::Vector3_<float> eye_;
    x::Matrix4x4 view_;
    bool boundsEnabled_ = false;
    x::Vector3_<float> boundsMin_{0, 0, 0};
    x::Vector3_<float> boundsMax_{0, 0, 0};
    float pitchMin_ = -kPitchLimit;
    float pitchMax_ = kPitchLimit;
    float distanceMax_ = kDistanceMax;
    float distanceMin_ = kDistanceMin;
    bool locked_ = false;
};

} // namespace zo
