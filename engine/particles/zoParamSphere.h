#pragma once
#include "engine/particles/zoParamObject.h"

namespace zo {

// A sphere of Radius about the pivot; the first axis' length scales it in the world.
class ParamSphere : public x::ImplementType<ParamSphere, ParamObject> {
public:
    ParamSphere();

    static void DescribeClass(x::StdClass& cls);

    // Polar angles are drawn evenly (about Z), so points crowd at the poles, and the
    // distance R(1 - u³) keeps most of them near the surface.
    void RandomPointInVolume(x::Vector3_<float>& out) override;
    void RandomPointOnSurface(x::Vector3_<float>& out) override;
    // Only a segment that starts outside and reaches in before its end hits.
    bool Intersect(const x::Vector3_<float>& from, const x::Vector3_<float>& to, x::Vector3_<float>& hitPoint,
                   x::Vector3_<float>& hitNormal) override;
    void DebugRender(const x::Color4_<float>& colour) override;
    void UpdateTransform() override;

    float GetRadius() const { return radius_; }
    void SetRadius(float radius);
    float GetWorldRadius() const { return worldRadius_; }

private:
    void PointAt(float distance, float u1, float u2, x::Vector3_<float>& out) const;

    float radius_ = 1;
    float worldRadius_ = 1;
};

} // namespace zo
