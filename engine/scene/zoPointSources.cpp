/*
 * Feeds a sampling grid in two stages: a source hands out candidate points one at a time, and a
 * filter turns each into the points to sample. A source sets finished in the call that gives its
 * closing point, so that point still counts. A filter is started with Begin and then asked with
 * Next until it answers false.
 */
#include "engine/scene/zoPointSources.h"

#include "engine/scene/collision/ceQueries.h"
#include "engine/scene/zoScene.h"
#include "engine/spline/zoSpline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zo::pvs {

namespace {

// The lateral turn of a direction about y by three quarters of a turn.
constexpr float kLateralTurn = 4.712389f;

// Truncated, and kept inside the integers whatever the operands (a zero step).
int32_t TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), 0.0, double(std::numeric_limits<int32_t>::max())));
}

// With c near 0 and s near -1 this gives about (-z, y, x): the direction (0, 0, 1) becomes (-1, 0,
// 0).
x::Vector3_<float> Turned(const x::Vector3_<float>& d)
{
    const float c = std::cos(kLateralTurn), s = std::sin(kLateralTurn);
    // Row vector times the rotation with _11 = _33 = c, _13 = -s, _31 = s.
    return {d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
}

} // namespace

SplineAdvised::SplineAdvised(std::deque<x::H<Spline>>* splines, float step, float width, float heightStep)
    : splines(splines), step(step), heightStep(heightStep)
{
    if (!(step > 0) || !splines) {
        // No grid can be made of it: the source gives nothing to sample.
        this->step = step;
        finished = true;
        return;
    }
    // Width 5 with step 1 gives 2.5, cut to 2, so the offsets run from -2 to 2. Starting lateral
    // one past the end makes the first NextPoint fetch a spline.
    halfWidth = TruncToInt(double(width / step * 0.5f));
    lateral = halfWidth + 1;
    // Length 10 with step 3 counts four rows, at 0, 3, 6 and 9. Length 9 also counts four,
    // although NextPoint leaves the spline on reaching 9, so the figure is an estimate.
    int64_t count = 0;
    for (const x::H<Spline>& spline : *splines)
        if (spline)
            count += int64_t(TruncToInt(double(spline->m_fLength / step)) + 1) * (2 * int64_t(halfWidth) + 1);
    pointCount = int32_t(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

x::Vector3_<float> SplineAdvised::NextPoint()
{
    if (lateral > halfWidth) {
        distance += step;
        if (distance >= splineLength) {
            while (!splines->empty() && !splines->front())
                splines->pop_front();
            if (splines->empty()) {
                finished = true;
                return currentSpline ? currentSpline->GetPoint(splineLength) : x::Vector3_<float>{};
            }
            // The pop drops the list's own handle; this one keeps the spline behind the raw
            // pointer alive.
            holdCurrent_ = splines->front();
            currentSpline = holdCurrent_.GetPtr();
            splines->pop_front();
            distance = 0;
            splineLength = currentSpline->m_fLength;
        }
        lateral = -halfWidth;
    }
    const x::Vector3_<float> d = Turned(currentSpline->GetDirection(std::min(distance, splineLength)));
    const x::Vector3_<float> result = currentSpline->GetPoint(distance) + d * (float(lateral) * step);
    ++lateral;
    return result;
}

ListPointAdvised::ListPointAdvised(const std::u16string& type, float step) : enumerator(type), step(step)
{
    if (Scene::current)
        Scene::current->Enumerate(&enumerator);
}

x::Vector3_<float> ListPointAdvised::NextPoint()
{
    const size_t count = enumerator.nodes.size();
    // Three nodes take four calls: nodes 0, 1, 2, then 2 again with finished set.
    if (!started) {
        started = true;
        current = 0;
        if (count == 0) {
            // Nothing marked: one set at the origin, and the build ends.
            finished = true;
            return {};
        }
    } else if (current + 1 < count) {
        ++current;
    } else {
        finished = true;
    }
    if (current >= count || !enumerator.nodes[current])
        return {};
    const x::Matrix4x4& m = enumerator.nodes[current]->GetWorldMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

bool DefaultPointFilter::Next(x::Vector3_<float>& out)
{
    if (!pending)
        return false;
    pending = false;
    out = candidate;
    return true;
}

void PointFilter2D::Begin(const x::Vector3_<float>& p)
{
    Node* floor = GetNode();
    // Without a floor node the height starts past the top, so Next answers false at once.
    if (!floor) {
        currentHeight = heightRange + minHeight + 1;
        return;
    }
    ce::Segment segment;
    segment.radius = kRadius;
    segment.start = {p.x, p.y + kReach, p.z};
    segment.end = {p.x, p.y - kReach, p.z};
    segment.UpdateAxis();
    x::H<ce::Object> hit;
    floor->IntersectSegment(&segment, &hit);
    // The floor is read from the segment's end, which the intersection is relied on to pull back
    // to the hit; the hit object is not used.
    floorPoint = segment.end;
    currentHeight = minHeight;
}

bool PointFilter2D::Next(x::Vector3_<float>& out)
{
    if (currentHeight > minHeight + heightRange)
        return false;
    out = {floorPoint.x, floorPoint.y + currentHeight, floorPoint.z};
    // A step that does not climb would never reach the top: one height only.
    currentHeight = heightStep > 0 ? currentHeight + heightStep : minHeight + heightRange + 1;
    return true;
}

int32_t PointFilter2D::GetPointsPerCandidate()
{
    // Range 2 with step 0.5 gives 4 + 1 points, the top height included, as Next does.
    return heightStep > 0 ? TruncToInt(double(heightRange / heightStep)) + 1 : 1;
}

} // namespace zo::pvs
