/*
 * Keeps a polyline with a running distance per point and answers position and direction queries at
 * a distance along it. SetPoints fills the points and the parameter table together, and Read goes
 * through it, so both have the same size. A query finds its segment by binary search in the table
 * and interpolates inside it. Transform moves the points alone: after a scaling matrix the
 * parameters still measure the old lengths.
 */
#include "engine/spline/zoSpline.h"

#include "base/xMathStream.h"
#include "base/xMatrix.h"
#include "base/xStream.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// Unit direction turning from the previous segment's (f = 0) to the current one's (f = 1).
Spline::Point TurnedDirection(const Spline::Point& previous, const Spline::Point& current, float f)
{
    f = std::clamp(f, 0.0f, 1.0f);
    // The segments go in at full length, so the longer of the two weighs more in the blend.
    Spline::Point d = previous * (1.0f - f) + current * f;
    d.Normalize();
    return d;
}

} // namespace

void Spline::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Spline", &x::NewObject<Spline>);
    cls.AddPublicProperty(u"m_fEpsilon", &Spline::m_fEpsilon);
    cls.AddPublicProperty(u"m_fLength", &Spline::m_fLength);
    cls.AddPublicProperty(u"aabb", &Spline::aabb);
}

size_t Spline::FindSegment(float t) const
{
    // With parameters 0, 2, 5 and t = 3, mid is 1 and 2 is not above 3, so lo becomes 1: the
    // segment from point 1 to point 2. A t before the start gives the first segment, one past the
    // end the last.
    size_t lo = 0, hi = points_.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (parameters_[mid] > t)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

Spline::Point Spline::GetPoint(float t) const
{
    if (points_.size() < 2)
        return {};
    const size_t lo = FindSegment(t), hi = lo + 1;
    const float span = parameters_[hi] - parameters_[lo];
    // The fraction is not clamped: a t outside the table extends the end segment in a straight
    // line.
    const float f = span > 0.0001f ? (t - parameters_[lo]) / span : 0.0f;
    return points_[lo] + (points_[hi] - points_[lo]) * f;
}

Spline::Point Spline::GetDirection(float t) const
{
    Point point;
    return GetPointAndDirection(t, point);
}

Spline::Point Spline::GetPointAndDirection(float t, Point& point) const
{
    if (points_.size() < 2) {
        point = {};
        return {1.0f, 0.0f, 0.0f};
    }
    const size_t lo = FindSegment(t), hi = lo + 1;
    const Point current = points_[hi] - points_[lo];
    // The first segment has none before it and stands in for it, so the direction there does not
    // turn.
    const Point previous = lo > 0 ? points_[lo] - points_[lo - 1] : current;
    // Two points with the same parameter leave no fraction to take: the segment's start.
    const float span = parameters_[hi] - parameters_[lo];
    const float f = span != 0.0f ? (t - parameters_[lo]) / span : 0.0f;
    point = points_[lo] + current * f;
    return TurnedDirection(previous, current, f);
}

void Spline::SetPoints(const std::vector<Point>& points)
{
    points_.clear();
    parameters_.clear();
    if (points.empty())
        return;
    points_.reserve(points.size());
    parameters_.reserve(points.size());
    points_.push_back(points[0]);
    parameters_.push_back(0.0f);
    for (size_t i = 1; i < points.size(); ++i) {
        points_.push_back(points[i]);
        parameters_.push_back(parameters_[i - 1] + (points[i] - points[i - 1]).Length());
    }
}

void Spline::Transform(const x::Matrix4x4& matrix)
{
    for (Point& p : points_)
        p = matrix * p;
}

void Spline::Write(x::Stream& stream) const
{
    stream << m_fEpsilon << m_fLength << static_cast<int32_t>(points_.size());
    for (const Point& p : points_)
        stream << p;
}

void Spline::Read(x::Stream& stream)
{
    int32_t count = 0;
    stream >> m_fEpsilon >> m_fLength >> count;
    // The count comes from a peer or a file: never more points than the bytes can hold.
    const uint64_t fit = stream.Remaining() / 12;
    // A negative count gives no points; a count of 100 with 36 bytes left gives 3.
    std::vector<Point> points(count > 0 ? static_cast<size_t>(std::min<uint64_t>(uint64_t(count), fit)) : 0);
    for (Point& p : points)
        stream >> p;
    SetPoints(points);
}

} // namespace zo
