#pragma once
#include "base/xVector.h"
#include "game/app/club/club_mode.h"

namespace g {

using V3 = x::Vector3_<float>;

// The cubic curve the club's camera eye follows from one place to the next.
struct ClubCameraPath {
    V3 b0, b1, b2, b3;
};

// A planned flight: the curve, the look directions at its start and end, and the eye from
// which the start direction was taken (the room's centre on the way between the bar and
// the tables).
struct ClubFlightPlan {
    ClubCameraPath path;
    V3 d0, d1;
    V3 eye;
};

// Where the camera is at one moment of a flight.
struct ClubFlightPose {
    V3 eye, target;
};

// What a flight starts from and where it goes.
struct ClubFlightStart {
    ClubMode from = Mode_Default;
    ClubMode to = Mode_Default;
    V3 eye, target;            // the camera now
    V3 centre;                 // the room's centre
    V3 newEye, newTarget;      // the destination's points
    V3 lastD0, lastD1;         // the previous flight's directions
};

ClubFlightPlan PlanClubFlight(const ClubFlightStart& start);

// The pose at the flight curve's value v: the eye on the path at s = (sin v + 1) / 2, the
// target one unit ahead of it, turning from the start to the end direction.
ClubFlightPose ClubFlightAt(const ClubFlightPlan& plan, float v);

} // namespace g
