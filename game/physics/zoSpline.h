#pragma once
#include "base/xSmartPtr.h"

#include <vector>

namespace zo {

// A point of a spline (three floats; the base library's vector type takes its place
// once the math types exist).
struct SplinePoint {
    float x = 0, y = 0, z = 0;

    friend bool operator==(const SplinePoint& a, const SplinePoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// A polyline through 3D points with a parameter per point: its distance from the first
// point along the line. Objects travel along it by parameter; the snooker solver uses
// splines as the jaws of a pocket and as the path of a ball falling into it.
class Spline : public x::RefCount {
public:
    SplinePoint GetPoint(float t) const;
    SplinePoint GetDirection(float t) const;
    SplinePoint GetPointAndDirection(float t, SplinePoint& point) const;

    // Replaces the points and rebuilds the parameter table; the length and the epsilon
    // stay as they are.
    void SetPoints(const std::vector<SplinePoint>& points);

    const std::vector<SplinePoint>& GetPoints() const { return points_; }
    const std::vector<float>& GetParameters() const { return parameters_; }

    float m_fEpsilon = 0.0001f;   // the tolerance the spline was sampled with
    float m_fLength = 0.0f;       // total length

private:
    // The segment (lo, lo + 1) whose parameters bracket t; needs two points.
    int FindSegment(float t) const;

    std::vector<SplinePoint> points_;
    std::vector<float> parameters_;
};

} // namespace zo
