#pragma once
#include "base/xBox.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"

#include <cstdint>
#include <vector>

namespace zo {

// a x + b y + c z + d; the inside of a frustum lies on the negative side.
struct FrustumPlane {
    float a = 0, b = 0, c = 0, d = 0;

    x::Vector3_<float> Normal() const { return {a, b, c}; }
    float Distance(const x::Vector3_<float>& p) const { return a * p.x + b * p.y + c * p.z + d; }
    // Through p1, p2, p3 with the normal (p2 - p1) x (p3 - p2), normalised.
    static FrustumPlane Through(const x::Vector3_<float>& p1, const x::Vector3_<float>& p2,
                                const x::Vector3_<float>& p3);
    FrustumPlane operator-() const { return {-a, -b, -c, -d}; }
};

// A separating-axis volume: the convex hull of the eye and the world-space corners, with
// the hull's interval on every candidate axis worked out once per build, so that a box
// costs one dot product and one comparison an axis. The axes are also kept eight to a
// block, field by field, so that a box meets eight of them at once.
class Frustum : public x::RefCount {
public:
    struct Axis {
        x::Vector3_<float> axis;
        float halfLength = 0;
        float centre = 0;
        x::Vector3_<float> halfAbs;
    };

    Frustum();
    Frustum(const Frustum&) = default;
    Frustum& operator=(const Frustum&) = default;

    void SetPerspective(const x::Matrix4x4& view, const x::Matrix4x4& projection);
    void SetOrthographic(const x::Matrix4x4& view, const x::Matrix4x4& projection);
    // False when the box lies outside; a box touching the hull counts as visible.
    bool TestBox(const x::Box_<float>& box) const;
    // TestBox on the first block of axes alone (the coordinate axes and the volume's own
    // faces): false only where TestBox is false too, so a walk may cull boxes that hold
    // others by it and keep the full test for what it draws.
    bool MayTouchBox(const x::Box_<float>& box) const;
    // True only when the whole box lies inside the volume, clear of its faces by more than
    // rounding, so that TestBox is true for it and for every box within it.
    bool ContainsBox(const x::Box_<float>& box) const;
    // Sees through a convex view-space polygon (its points in order): the sides become
    // the planes through the eye and the polygon's edges, clipped to the volume first.
    void NarrowToPolygon(const std::vector<x::Vector3_<float>>& polygon);

    // (centre, half-length) of the hull's interval on the axis.
    std::pair<float, float> ProjectOnAxis(const x::Vector3_<float>& axis) const;
    void AddAxis(const x::Vector3_<float>& axis);

    const FrustumPlane& GetFarPlane() const { return farPlane_; }
    const FrustumPlane& GetNearPlane() const { return nearPlane_; }
    const std::vector<FrustumPlane>& GetSidePlanes() const { return sidePlanes_; }
    const std::vector<x::Vector3_<float>>& GetCorners() const { return corners_; }
    const std::vector<Axis>& GetAxes() const { return axes_; }
    x::Vector3_<float> GetEye() const;
    const x::Matrix4x4& GetCameraToWorld() const { return cameraToWorld_; }
    int32_t GetKind() const { return kind_; }
    void SetAxisLevel(int32_t level) { axisLevel_ = level; }

private:
    static constexpr int kLanes = 8;
    struct AxisBlock {
        float halfX[kLanes], halfY[kLanes], halfZ[kLanes], halfLength[kLanes];
        float axisX[kLanes], axisY[kLanes], axisZ[kLanes], centre[kLanes];
    };

    bool TestBlocks(const x::Box_<float>& box, size_t count) const;
    void ClearAxes();
    void PushAxis(const Axis& axis);
    void BuildPerspectiveAxes();
    void BuildBoxAxes();
    void AddWorldNormal(const FrustumPlane& plane);
    void AddCrossAxes(const x::Vector3_<float>& edge);
    // The faces of the hull in world space, from the view-space planes.
    void BuildWorldPlanes(const std::vector<FrustumPlane>& faces);

    int32_t axisLevel_ = 3;
    std::vector<FrustumPlane> sidePlanes_;
    FrustumPlane nearPlane_;
    FrustumPlane farPlane_;
    std::vector<x::Vector3_<float>> corners_;
    std::vector<Axis> axes_;
    // axes_ again, by blocks; the lanes past its end never separate.
    std::vector<AxisBlock> blocks_;
    // Empty where the faces do not close the hull, so that nothing counts as inside.
    std::vector<FrustumPlane> worldPlanes_;
    x::Matrix4x4 worldToCamera_;
    x::Matrix4x4 cameraToWorld_;
    int32_t kind_ = 0;
};

} // namespace zo
