#pragma once
#include "engine/particles/zoParamObject.h"

namespace zo {

// An infinite plane through the pivot; only its debug icon has a size.
class ParamPlane : public x::ImplementType<ParamPlane, ParamObject> {
public:
    ParamPlane();

    static void DescribeClass(x::StdClass& cls);

    // Both give the pivot.
    void RandomPointInVolume(x::Vector3_<float>& out) override { out = worldPivot_; }
    void RandomPointOnSurface(x::Vector3_<float>& out) override { out = worldPivot_; }
    // A hit between the segment's ends (both included), the normal facing the side the
    // segment comes from.
    bool Intersect(const x::Vector3_<float>& from, const x::Vector3_<float>& to, x::Vector3_<float>& hitPoint,
                   x::Vector3_<float>& hitNormal) override;
    // The icon and an arrow along the normal.
    void DebugRender(const x::Color4_<float>& colour) override;
    void UpdateTransform() override;

    // Signed, positive on the normal's side.
    float Distance(const x::Vector3_<float>& point) const;
    // A square with its corners IconSize from the pivot along the tangent turned by
    // quarter turns about the normal.
    void DrawIcon(const x::Color4_<float>& colour);

    const x::Vector3_<float>& GetNormal() const { return normal_; }
    void SetNormal(const x::Vector3_<float>& normal);
    const x::Vector3_<float>& GetWorldNormal() const { return worldNormal_; }
    const x::Vector3_<float>& GetTangent() const { return tangent_; }
    const x::Vector4_<float>& GetPlane() const { return plane_; }

    float iconSize = 10;

protected:
    void IconCorners(x::Vector3_<float> (&corners)[4]) const;

    x::Vector3_<float> normal_{0, 1, 0};
    x::Vector3_<float> worldNormal_{0, 1, 0};
    x::Vector3_<float> tangent_{0, 0, -1};
    x::Vector4_<float> plane_{0, 1, 0, 0};
};

} // namespace zo
