#pragma once
#include "base/xVector.h"
#include "engine/particles/zoParamPlane.h"

namespace zo {

// A rectangle in the plane, Size either side of the pivot along the tangent turned by
// Angle about the normal and along the bitangent.
class ParamRect : public x::ImplementType<ParamRect, ParamPlane> {
public:
    ParamRect();

    static void DescribeClass(x::StdClass& cls);

    // Both draw a point evenly over the rectangle.
    void RandomPointInVolume(x::Vector3_<float>& out) override { RandomPointOnSurface(out); }
    void RandomPointOnSurface(x::Vector3_<float>& out) override;
    // The plane's hit, when it lies strictly inside the rectangle.
    bool Intersect(const x::Vector3_<float>& from, const x::Vector3_<float>& to, x::Vector3_<float>& hitPoint,
                   x::Vector3_<float>& hitNormal) override;
    void DebugRender(const x::Color4_<float>& colour) override;
    void UpdateTransform() override;

    const x::Vector2_<float>& GetSize() const { return size_; }
    void SetSize(const x::Vector2_<float>& size);
    float GetAngle() const { return angle_; }
    void SetAngle(float degrees);
    const x::Vector3_<float>& GetU() const { return u_; }
    const x::Vector3_<float>& GetV() const { return v_; }
    const x::Vector3_<float>& GetBitangent() const { return bitangent_; }

private:
    x::Vector2_<float> size_{1, 1};
    float angle_ = 0;
    x::Vector3_<float> u_{0, 0, -1};
    x::Vector3_<float> v_{1, 0, 0};
    x::Vector3_<float> bitangent_{1, 0, 0};
    x::Vector3_<float> corner_{1, 0, -1};
};

} // namespace zo
