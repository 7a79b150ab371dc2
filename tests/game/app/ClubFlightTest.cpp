#include "game/app/club/club_flight.h"
#include "game/app/club/club_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace clubflighttest {

using g::V3;

constexpr float kTolerance = 1e-5f;

void ExpectNear(const V3& actual, const V3& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

V3 Unit(V3 v)
{
    v.Normalize();
    return v;
}

TEST(ClubFlight, ModeNamesAndUnknownOutsideTheTable)
{
    struct Case { int32_t mode; const char16_t* name; } cases[] = {
        {0, u"Mode_Invalid"}, {1, u"Mode_Default"}, {2, u"Mode_Tables"}, {3, u"Mode_Bar"},
        {4, u"Mode_NoticeBoard"}, {5, u"Mode_Ranking"}, {6, u"Mode_Exit"},
        {7, u"Unknown"}, {-1, u"Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(std::u16string(g::ModeName(c.mode)), c.name);
    }
}

TEST(ClubFlight, ControlPointsAndDirections)
{
    struct Case {
        const char* what;
        g::ClubFlightStart start;
        g::ClubCameraPath path;
        V3 d0, d1, eye;
    } cases[] = {
        // Towards a place ahead, whose target looks back at the start: nothing mirrored.
        {"plain", {g::Mode_Default, g::Mode_NoticeBoard, {0, 0, 0}, {1, 0, 0}, {5, 0, 5}, {10, 0, 0}, {5, 0, 0}, {}, {}},
         {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}},
        // Bar to tables bends through the centre; the new target lies beyond the new eye
        // and is mirrored through it.
        {"bar to tables", {g::Mode_Bar, g::Mode_Tables, {0, 0, 0}, {0, 0, 1}, {5, 0, 5}, {10, 0, 0}, {10, 0, -1}, {}, {}},
         {{0, 0, 0}, {5, 0, 5}, {10, 0, 1}, {10, 0, 0}}, Unit({-5, 0, -4}), {0, 0, -1}, {5, 0, 5}},
        {"tables to bar", {g::Mode_Tables, g::Mode_Bar, {0, 0, 0}, {0, 0, 1}, {5, 0, 5}, {10, 0, 0}, {10, 0, -1}, {}, {}},
         {{0, 0, 0}, {5, 0, 5}, {10, 0, 1}, {10, 0, 0}}, Unit({-5, 0, -4}), {0, 0, -1}, {5, 0, 5}},
        // Any other pair goes straight even past the centre.
        {"default to tables", {g::Mode_Default, g::Mode_Tables, {0, 0, 0}, {1, 0, 0}, {5, 0, 5}, {10, 0, 0}, {5, 0, 0}, {}, {}},
         {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}},
        // The destination behind the camera: the current target mirrored through the eye,
        // so the camera backs away first.
        {"behind", {g::Mode_Default, g::Mode_Ranking, {0, 0, 0}, {0, 0, 10}, {}, {0, 0, -5}, {0, 0, -10}, {}, {}},
         {{0, 0, 0}, {0, 0, -10}, {0, 0, 0}, {0, 0, -5}}, {0, 0, 1}, {0, 0, -1}, {0, 0, 0}},
        // Targets at their eyes keep the last directions; without any, +z.
        {"target at the eye", {g::Mode_Default, g::Mode_Exit, {0, 0, 0}, {0, 0, 0}, {}, {4, 0, 0}, {4, 0, 0}, {0, 2, 0}, {}},
         {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const g::ClubFlightPlan plan = g::PlanClubFlight(c.start);
        ExpectNear(plan.path.b0, c.path.b0, "B0");
        ExpectNear(plan.path.b1, c.path.b1, "B1");
        ExpectNear(plan.path.b2, c.path.b2, "B2");
        ExpectNear(plan.path.b3, c.path.b3, "B3");
        ExpectNear(plan.d0, c.d0, "D0");
        ExpectNear(plan.d1, c.d1, "D1");
        ExpectNear(plan.eye, c.eye, "eye");
    }
}

TEST(ClubFlight, PosesAlongACurveFromMinusHalfPiToHalfPi)
{
    g::ClubFlightPlan plan;
    plan.path = {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {3, 0, 0}};
    plan.d0 = {0, 0, 1};
    plan.d1 = {1, 0, 0};
    const float half = std::numbers::pi_v<float> / 2;
    struct Case { float v; V3 eye, target; } cases[] = {
        {-half, {0, 0, 0}, {0, 0, 1}},
        {0, {1.125f, 0.75f, 0}, {1.625f, 0.75f, 0.5f}},
        {half, {3, 0, 0}, {4, 0, 0}},
        // A curve that overshoots still stays on the path's ends.
        {3 * half, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        const g::ClubFlightPose pose = g::ClubFlightAt(plan, c.v);
        ExpectNear(pose.eye, c.eye, "eye");
        ExpectNear(pose.target, c.target, "target");
    }
}

} // namespace clubflighttest
