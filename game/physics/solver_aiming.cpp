/*
 * Answers aiming questions in floating point: which ball a line meets, where a ball would touch
 * another ball or reach the table's edge, and whether a shot's path is free. The queries read the
 * fixed-point records and hand back floats, so float rounding never gets into the balls. The ball
 * searches share one ray-sphere routine and differ in the sphere's radius and in the balls they
 * skip; the path check adds flat x-z tests against the pocket jaws. Only the object-ball
 * prediction runs the simulation's own collision step, on two temporary balls.
 */
#include "game/physics/snooker_solver.h"

#include "base/xVector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace g {

namespace {

constexpr float kFarAway = 1000.0f;
constexpr float kNoRail = 10000.0f;

using V3 = x::Vector3_<float>;

V3 Load(const float v[3]) { return {v[0], v[1], v[2]}; }
V3 Load(const FixedVector& v) { return {FixedToFloat(v.x), FixedToFloat(v.y), FixedToFloat(v.z)}; }
void Store(const V3& v, float out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The distance along a ray (unit direction) to its first meeting with a sphere; 0 from
// inside, -1 for a miss. Stands in for the collision library's ray-sphere test.
float RaySphereDistance(const V3& origin, const V3& dir, const V3& centre, float radius)
{
    // Solves t² + 2bt + c = 0 for the nearer root. From 0 along x to a centre at 1 with radius
    // 0.06: b = -1, c = 0.9964, disc = 0.0036, so t = 1 - 0.06 = 0.94. Outside (c > 0) and heading
    // away (b > 0) can't meet.
    const V3 m = origin - centre;
    const float b = Dot(m, dir);
    const float c = Dot(m, m) - radius * radius;
    if (c > 0.0f && b > 0.0f)
        return -1.0f;
    const float disc = b * b - c;
    if (disc < 0.0f)
        return -1.0f;
    const float t = -b - std::sqrt(disc);
    return t < 0.0f ? 0.0f : t;
}

// The nearest ball a ray meets (spheres of the given radius around the ball centres),
// skipping the balls the caller rules out; -1 when it meets none within best, which
// then holds the distance to the ball found.
template <class Balls, class Skip>
int NearestBallOnRay(const Balls& balls, const V3& o, const V3& d, float radius, float& best, Skip skip)
{
    // The strict comparison below keeps the earlier ball in the list on a tie. The result is the
    // ball's own index field, not its place in the loop.
    int index = -1;
    for (const auto& b : balls) {
        if (skip(b))
            continue;
        const float t = RaySphereDistance(o, d, Load(b.position), radius);
        if (t >= 0.0f && t < best) {
            best = t;
            index = b.index;
        }
    }
    return index;
}

// The distance along a line from a point to the table's edge (not the cushion line).
float RailDistance(const V3& from, const V3& dir, float w, float l)
{
    // w and l are half sizes. From x = 0.3 with w = 1, dir.x = 0.5 gives 1.4 and dir.x = -0.5
    // gives 2.6. A component within ±0.001 is treated as parallel to that edge, which also keeps
    // the divisor away from zero.
    float tx = kNoRail, tz = kNoRail;
    if (dir.x > 0.001f)
        tx = (w - from.x) / dir.x;
    else if (dir.x < -0.001f)
        tx = -(from.x + w) / dir.x;
    if (dir.z > 0.001f)
        tz = (l - from.z) / dir.z;
    else if (dir.z < -0.001f)
        tz = -(from.z + l) / dir.z;
    return std::min(std::min(tx, kNoRail), std::min(tz, kNoRail));
}

// The x-z rectangle that the path of a ball sweeps.
struct Rect {
    float cx, cz;   // centre
    float ux, uz;   // long axis (unit)
    float halfLength, halfWidth;

    // Projection half-extent on a unit axis (ax, az).
    float Extent(float ax, float az) const
    {
        return halfLength * std::fabs(ux * ax + uz * az) + halfWidth * std::fabs(-uz * ax + ux * az);
    }
};

// Works in the rectangle's own axes: clamping gives its nearest point to the centre. A centre
// inside clamps to itself, so the distance is 0 and it touches.
bool CircleTouchesRect(float px, float pz, float radius, const Rect& r)
{
    const float dx = px - r.cx, dz = pz - r.cz;
    const float along = dx * r.ux + dz * r.uz;
    const float across = -dx * r.uz + dz * r.ux;
    const float ca = std::clamp(along, -r.halfLength, r.halfLength);
    const float cc = std::clamp(across, -r.halfWidth, r.halfWidth);
    const float ea = along - ca, ec = across - cc;
    return ea * ea + ec * ec <= radius * radius;
}

// Separating axes: the rectangle's two and the segment's normal; touching counts.
bool SegmentTouchesRect(float x0, float z0, float x1, float z1, const Rect& r)
{
    const float sx = x1 - x0, sz = z1 - z0;
    const float length = std::sqrt(sx * sx + sz * sz);
    // Guards the division by length below; outline pieces shorter than this are passed over.
    if (length < 0.001f)
        return false;
    const float axes[3][2] = {{r.ux, r.uz}, {-r.uz, r.ux}, {-sz / length, sx / length}};
    for (const auto& axis : axes) {
        const float c = r.cx * axis[0] + r.cz * axis[1];
        const float e = r.Extent(axis[0], axis[1]);
        const float p0 = x0 * axis[0] + z0 * axis[1], p1 = x1 * axis[0] + z1 * axis[1];
        if (std::max(p0, p1) < c - e || std::min(p0, p1) > c + e)
            return false;
    }
    return true;
}

bool SplineTouchesRect(const x::H<zo::Spline>& spline, const Rect& r)
{
    if (!spline)
        return false;
    const std::vector<zo::Spline::Point>& points = spline->GetPoints();
    // Consecutive points are joined by straight pieces. Writing i + 1 on the left keeps an empty
    // list from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (SegmentTouchesRect(points[i].x, points[i].z, points[i + 1].x, points[i + 1].z, r))
            return true;
    return false;
}

} // namespace

// The direction must be a unit vector, or the distance is wrong. The spheres have one radius
// because the ray is a bare line, not a moving ball. On a miss index is -1 and hitPoint is left as
// it was.
bool SnookerSolver::FindBallOnRay(int& index, float hitPoint[3], const float origin[3], const float direction[3]) const
{
    const V3 o = Load(origin), d = Load(direction);
    const float r = GetBallRadius();
    float best = kFarAway;
    index = NearestBallOnRay(balls_, o, d, r, best, [](const auto& b) { return b.position.y < 0; });
    if (index < 0)
        return false;
    Store(o + d * best, hitPoint);
    return true;
}

// The end point only gives the direction: the search runs on past it up to kFarAway. Two radii
// make the ray the path of a ball's centre, so point is that centre at contact.
bool SnookerSolver::FindBallOnSegment(int& index, float point[3], int excluded, const float from[3],
                                      const float to[3]) const
{
    const V3 o = Load(from);
    const V3 span = Load(to) - o;
    V3 d = span;
    d.NormalizeUnchecked();
    const float reach = 2.0f * GetBallRadius();
    float best = kFarAway;
    index = NearestBallOnRay(balls_, o, d, reach, best, [&](const auto& b) { return b.index == excluded; });
    if (index < 0)
        return false;
    Store(o + d * best, point);
    return true;
}

// With R = 0.03 and a ball straight ahead at distance 1, the centre stops at 0.94, the two centres
// 0.06 apart.
bool SnookerSolver::FindGhostBall(int& index, float centre[3], int movingIndex, const float direction[3]) const
{
    index = -1;
    const Ball* moving = GetBall(movingIndex);
    if (!moving)
        return false;
    const V3 o = Load(moving->position), d = Load(direction);
    const float reach = 2.0f * GetBallRadius();
    float best = kFarAway;
    index = NearestBallOnRay(balls_, o, d, reach, best, [&](const auto& b) { return b.index == movingIndex; });
    if (index < 0)
        return false;
    Store(o + d * best, centre);
    return true;
}

void SnookerSolver::RailPointOnRay(float point[3], int index, const float direction[3]) const
{
    const Ball* b = GetBall(index);
    if (!b)
        return;
    const V3 c = Load(b->position), d = Load(direction);
    const float t = RailDistance(c, d, FixedToFloat(constants_.halfTableWidth), FixedToFloat(constants_.halfTableLength));
    Store(c + d * t, point);
}

// Takes the line's height where it crosses the table's edge: from y = 0.03 with d.y = 0.1 and t =
// 0.5 it is 0.08, above a rail of 0.045.
bool SnookerSolver::IsBelowRailHeight(const float point[3], const float direction[3]) const
{
    const V3 p = Load(point), d = Load(direction);
    const float t = RailDistance(p, d, FixedToFloat(constants_.halfTableWidth), FixedToFloat(constants_.halfTableLength));
    return p.y + t * d.y <= fSideHeight;
}

void SnookerSolver::PredictObjectBallDirection(const float ghost[3], const float velocity[3], int objectIndex,
                                               float direction[3])
{
    const Ball* real = GetBall(objectIndex);
    if (!real)
        return;
    Ball object;
    object.index = real->index;
    object.previousPosition = real->previousPosition;
    object.position = real->position;
    object.moving = true;

    Ball cue;
    const FixedVector g = FloatsToFixed(ghost);
    cue.velocity = FloatsToFixed(velocity);
    // The cue ball is set to straddle the ghost position, 1/200 of its velocity before and after
    // it, so that it moves into the object ball. A speed of 2.0 is 131072 raw and gives 655, about
    // 0.01 each way.
    const Fixed sx = cue.velocity.x.raw / 200, sz = cue.velocity.z.raw / 200;
    cue.position = {g.x + sx, g.y, g.z + sz};
    cue.previousPosition = {g.x - sx, g.y, g.z - sz};
    cue.moving = true;

    CollideBalls(object, cue, timeTick_, true);
    V3 d = Load(object.velocity);
    d.Normalize();
    Store(d, direction);
}

// Read the flags before the return value: the early exits return 0, which is also a valid ball
// index.
int SnookerSolver::CheckShotPath(bool& blocked, bool& jawInTheWay, int a, int b) const
{
    blocked = true;
    jawInTheWay = false;
    const Ball* ba = GetBall(a);
    const Ball* bb = GetBall(b);
    if (!ba || !bb || ba->pocket >= 0 || bb->pocket >= 0)
        return 0;
    const V3 pa = Load(ba->position), pb = Load(bb->position);
    if (!(pa.y > 0.0f) || !(pb.y > 0.0f))
        return 0;
    const float r = GetBallRadius();
    const V3 span = pb - pa;
    V3 d = span;
    d.NormalizeUnchecked();
    // A horizontal sideways offset applied at ball b only, so the three lines fan out from a's
    // centre and are not parallel.
    const V3 s = V3{d.z, d.y, -d.x} * (0.98f * r);

    // Ball b is reachable when any of three lines, the centre line and one to each side
    // at almost a radius, meets it first.
    const V3 targets[3] = {pb, pb - s, pb + s};
    // Overwritten by each line, so what is returned at the end belongs to the last target, pb + s.
    int found = -1;
    for (const V3& target : targets) {
        float from[3], to[3], point[3];
        Store(pa, from);
        Store(target, to);
        FindBallOnSegment(found, point, a, from, to);
        if (found == b)
            blocked = false;
    }

    const float dist = std::sqrt(span.x * span.x + span.z * span.z);
    if (dist <= 2.0f * r)
        return 0;
    const float ux = span.x / dist, uz = span.z / dist;
    const float cx = pb.x - 2.0f * r * ux, cz = pb.z - 2.0f * r * uz;
    // The path ends where the centre of a touches b, two radii short of it: for balls 1 apart with
    // R = 0.03 it is 0.94 long, with half-length 0.47. The exit above for touching balls keeps
    // this length positive.
    const Rect path{(pa.x + cx) * 0.5f, (pa.z + cz) * 0.5f, ux, uz, (dist - 2.0f * r) * 0.5f, r};
    for (const Pocket& p : pockets_) {
        if (!CircleTouchesRect(FixedToFloat(p.position.x), FixedToFloat(p.position.z), FixedToFloat(p.outerRadius), path))
            continue;
        if (SplineTouchesRect(p.splines[0], path) || SplineTouchesRect(p.splines[1], path)) {
            jawInTheWay = true;
            break;
        }
    }
    return found;
}

float SnookerSolver::NearestBallGap(int index) const
{
    const Ball* b = GetBall(index);
    // Stays at the maximum, about 32768 as a float, when the index is bad or there is no other
    // ball. Overlapping balls give a negative gap.
    Fixed nearest = INT32_MAX;
    if (b) {
        for (const Ball& other : balls_) {
            if (other.index == index)
                continue;
            nearest = std::min(nearest, FixedLength(other.position - b->position) - constants_.ballRadius * 2);
        }
    }
    return FixedToFloat(nearest);
}

float SnookerSolver::BallGap(int a, int b) const
{
    const Ball* ba = GetBall(a);
    const Ball* bb = GetBall(b);
    if (!ba || !bb)
        return FixedToFloat(INT32_MAX);
    return FixedToFloat(FixedLength(bb->position - ba->position) - constants_.ballRadius * 2);
}

} // namespace g
