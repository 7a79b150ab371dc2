#pragma once
#include "base/xBox.h"
#include "base/xClassBuilder.h"
#include "base/xVector.h"

#include <vector>

namespace x {
class Matrix4x4;
class Stream;
} // namespace x

namespace zo {

// A polyline through 3D points with a parameter per point: its distance from the first
// point along the line. Objects travel along it by parameter; the snooker solver uses
// splines as the jaws of a pocket and as the path of a ball falling into it. Curves are
// sampled into splines by BuildFromCurve and drawn by DebugDraw (engine/anim).
class Spline : public x::ImplementType<Spline> {
public:
    using Point = x::Vector3_<float>;

    Point GetPoint(float t) const;
    Point GetDirection(float t) const;
    Point GetPointAndDirection(float t, Point& point) const;

    // Replaces the points and rebuilds the parameter table; the length, the epsilon and
    // the box stay as they are.
    void SetPoints(const std::vector<Point>& points);
    // Every point times the matrix (with the division by w); parameters, length and box stay.
    void Transform(const x::Matrix4x4& matrix);

    // Epsilon, length, point count, the points; no parameter table. Reading bounds the
    // count by the bytes that remain and rebuilds the parameters from the points read.
    void Write(x::Stream& stream) const;
    void Read(x::Stream& stream);

    const std::vector<Point>& GetPoints() const { return points_; }
    const std::vector<float>& GetParameters() const { return parameters_; }

    // "Spline": the tolerance, the length and the box; the points are not reflected.
    static void DescribeClass(x::StdClass& cls);

    float m_fEpsilon = 0.0001f;   // the tolerance the spline was sampled with
    float m_fLength = 0.0f;       // total length
    x::Box_<float> aabb;          // box of the points

private:
    // The segment (lo, lo + 1) whose parameters bracket t; needs two points.
    size_t FindSegment(float t) const;

    std::vector<Point> points_;
    std::vector<float> parameters_;
};

} // namespace zo
