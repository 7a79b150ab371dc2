#include "game/app/club/club_flight.h"

#include <cmath>

namespace g {

namespace {

float Distance(const V3& a, const V3& b) { return std::sqrt((a - b).LengthSquared()); }

// A target at the eye has no direction: the camera keeps the one it had, and a camera
// that never had one looks along +z.
V3 Direction(const V3& from, const V3& to, const V3& last)
{
    V3 d = to - from;
    if (d.Length() == 0) {
        if (last.Length() == 0)
            return {0, 0, 1};
        d = last;
    }
    d.Normalize();
    return d;
}

bool BetweenBarAndTables(ClubMode from, ClubMode to)
{
    return (from == Mode_Bar && to == Mode_Tables) || (from == Mode_Tables && to == Mode_Bar);
}

} // namespace

ClubFlightPlan PlanClubFlight(const ClubFlightStart& start)
{
    ClubFlightPlan plan;
    const V3 e = start.eye;
    V3 p = start.eye;
    V3 q = start.target;
    // The bar and the tables stand on either side of the room: the way between them
    // bends through its centre instead of running through the wall between.
    if (BetweenBarAndTables(start.from, start.to)) {
        q = start.centre;
        p = start.centre;
    } else if (Distance(e, start.newEye) < Distance(start.target, start.newEye)) {
        // The new place lies behind the camera: it backs away before it turns.
        q = e - (start.target - e);
    }
    V3 r = start.newTarget;
    if (Distance(start.newEye, e) < Distance(start.newTarget, e))
        r = start.newEye - (start.newTarget - start.newEye);
    plan.d0 = Direction(p, start.target, start.lastD0);
    plan.d1 = Direction(start.newEye, start.newTarget, start.lastD1);
    plan.path = {e, q, r, start.newEye};
    plan.eye = p;
    return plan;
}

ClubFlightPose ClubFlightAt(const ClubFlightPlan& plan, float v)
{
    const float s = (std::sin(v) + 1) * 0.5f;
    const float t = 1 - s;
    const ClubCameraPath& b = plan.path;
    ClubFlightPose pose;
    pose.eye = b.b0 * (t * t * t) + b.b1 * (3 * s * t * t) + b.b2 * (3 * s * s * t) + b.b3 * (s * s * s);
    pose.target = pose.eye + plan.d0 * t + plan.d1 * s;
    return pose;
}

} // namespace g
