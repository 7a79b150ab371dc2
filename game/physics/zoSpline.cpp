/*
 * Evaluates a polyline by distance travelled along it. SetPoints stores the running length beside
 * each point; a query bisects those lengths to find its segment, then uses the fraction covered to
 * interpolate the position. The direction is blended from the preceding segment to the current
 * one, so it turns gradually along a segment.
 */
#include "game/physics/zoSpline.h"

#include <cmath>

namespace zo {

namespace {

SplinePoint Blend(const SplinePoint& a, const SplinePoint& b, float f)
{
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}

SplinePoint Difference(const SplinePoint& a, const SplinePoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

float Length(const SplinePoint& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Unit direction turning from the previous segment's (f = 0) to the current one's (f = 1).
SplinePoint TurnedDirection(const SplinePoint& previous, const SplinePoint& current, float f)
{
    // A t outside the table gives a fraction below 0 or above 1. GetPointAndDirection extrapolates
    // the position there, but the direction stays within the turn.
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    SplinePoint d{(1.0f - f) * previous.x + f * current.x, (1.0f - f) * previous.y + f * current.y,
                  (1.0f - f) * previous.z + f * current.z};
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    // Opposite segments of equal length cancel at f = 0.5; a blend this short is returned
    // unnormalised, avoiding a division by zero.
    if (squared > 1e-12f) {
        const float k = 1.0f / std::sqrt(squared);
        d = {d.x * k, d.y * k, d.z * k};
    }
    return d;
}

} // namespace

int Spline::FindSegment(float t) const
{
    // hi never passes the last point, so lo + 1 is a valid index. With parameters 0, 10, 25 and t
    // = 12, mid = 1 moves lo to 1; a t past the end also gives the last segment.
    int lo = 0, hi = static_cast<int>(points_.size()) - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (parameters_[static_cast<size_t>(mid)] > t)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

SplinePoint Spline::GetPoint(float t) const
{
    if (points_.size() < 2 || parameters_.size() != points_.size())
        return {};
    const size_t lo = static_cast<size_t>(FindSegment(t)), hi = lo + 1;
    const float span = parameters_[hi] - parameters_[lo];
    const float f = span > 0.0001f ? (t - parameters_[lo]) / span : 0.0f;
    return Blend(points_[lo], points_[hi], f);
}

SplinePoint Spline::GetDirection(float t) const
{
    SplinePoint point;
    return GetPointAndDirection(t, point);
}

SplinePoint Spline::GetPointAndDirection(float t, SplinePoint& point) const
{
    if (points_.size() < 2 || parameters_.size() != points_.size()) {
        point = {};
        return {1.0f, 0.0f, 0.0f};
    }
    const size_t lo = static_cast<size_t>(FindSegment(t)), hi = lo + 1;
    const SplinePoint current = Difference(points_[hi], points_[lo]);
    const SplinePoint previous = lo > 0 ? Difference(points_[lo], points_[lo - 1]) : current;
    // Two points with the same parameter leave no fraction to take: the segment's start.
    const float span = parameters_[hi] - parameters_[lo];
    const float f = span != 0.0f ? (t - parameters_[lo]) / span : 0.0f;
    point = Blend(points_[lo], points_[hi], f);
    return TurnedDirection(previous, current, f);
}

void Spline::SetPoints(const std::vector<SplinePoint>& points)
{
    points_.clear();
    parameters_.clear();
    if (points.empty())
        return;
    points_.reserve(points.size());
    parameters_.reserve(points.size());
    points_.push_back(points[0]);
    parameters_.push_back(0.0f);
    // Points 3 and then 4 units apart get the parameters 0, 3 and 7; a repeated point shares its
    // predecessor's.
    for (size_t i = 1; i < points.size(); ++i) {
        points_.push_back(points[i]);
        parameters_.push_back(parameters_[i - 1] + Length(Difference(points[i], points[i - 1])));
    }
}

} // namespace zo
