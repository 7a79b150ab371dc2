#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xMatrix.h"
#include "base/xVector.h"

namespace zo {

// A small volume that places and stops particles: described in its own frame by a
// pivot and its sizes, it follows the world matrix its owner gives it and keeps the
// world-space values derived from both, so that the per-particle queries are cheap.
class ParamObject : public x::ImplementType<ParamObject> {
public:
    ParamObject() = default;

    static void DescribeClass(x::StdClass& cls);

    virtual void RandomPointInVolume(x::Vector3_<float>& out) = 0;
    virtual void RandomPointOnSurface(x::Vector3_<float>& out) = 0;
    virtual void GetPivot(x::Vector3_<float>& out) { out = worldPivot_; }
    // Whether the segment hits the volume, where, and the surface normal there.
    virtual bool Intersect(const x::Vector3_<float>& from, const x::Vector3_<float>& to, x::Vector3_<float>& hitPoint,
                           x::Vector3_<float>& hitNormal) = 0;
    // The outline, as lines on the debug panel when there is one.
    virtual void DebugRender(const x::Color4_<float>& colour) = 0;
    virtual void UpdateTransform();

    // A transform whose products cannot be divided out (the matrix product reports it)
    // leaves the values that could not be computed as they were.
    void SetTransform(const x::Matrix4x4& world);
    const x::Matrix4x4& GetTransform() const { return transform_; }
    const x::Vector3_<float>& GetPivotProperty() const { return pivot_; }
    void SetPivotProperty(const x::Vector3_<float>& pivot);
    const x::Vector3_<float>& GetWorldPivot() const { return worldPivot_; }

protected:
    // The length of row i of the transform, 0 when its square is not above x::kVanishing.
    float AxisLength(int row) const;
    // UpdateTransform, stopped by a product that cannot be divided out.
    void Recompute();

    x::Vector3_<float> pivot_;
    x::Matrix4x4 transform_;
    x::Vector3_<float> worldPivot_;
};

} // namespace zo
