#include "tools/datagen/table/table_description.h"

#include "game/physics/fixed.h"
#include "game/physics/snooker_solver.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace datagen {

using Point = zo::Spline::Point;

namespace {

const BallPlace kColourSpots[6] = {
    {2, -table::kDRadius, table::kBaulkLineZ}, {3, table::kDRadius, table::kBaulkLineZ}, {4, 0.0f, table::kBaulkLineZ},
    {5, 0.0f, 0.0f},                  {6, 0.0f, table::kPinkZ},        {7, 0.0f, table::kBlackZ},
};
const BallPlace kCueBallSpot = {0, 0.12f, -1.10f};

constexpr int kReds = 15;
constexpr int kRedsBeforeBlack = 9;   // evenly between the pink and the black

// A mirrored pocket's points run the other way, so that its jaws still face the bed.
std::vector<Point> Facing(std::vector<Point> points, bool reverse)
{
    if (reverse)
        std::reverse(points.begin(), points.end());
    return points;
}

// The fall path: straight down under the centre, then in under the bed toward its centre,
// where the cloth hides the balls that rest on it; the last ones in stop in the pocket's
// drop, seen through its mouth as in a real pocket. A path out under the rail left them
// on show beside the table.
std::vector<Point> DropPath(float cx, float cz, bool corner)
{
    const float ix = cx > 0 ? -1.0f : 1.0f, iz = corner ? (cz > 0 ? -1.0f : 1.0f) : 0.0f;
    const float n = 1.0f / std::sqrt(ix * ix + iz * iz);
    auto in = [&](float metres, float y) { return Point{cx + ix * n * metres, y, cz + iz * n * metres}; };
    return {in(0.0f, -0.05f), in(0.0f, -0.12f), in(0.15f, -0.16f), in(0.60f, -0.18f)};
}

// A corner pocket at the corner (sx·W, sz·L): each jaw bends from its cushion line out
// behind the corner.
PocketShape CornerPocket(float sx, float sz)
{
    const float w = table::kHalfWidth, l = table::kHalfLength;
    const bool mirrored = sx * sz < 0;
    const float cx = sx * (w + 0.01f), cz = sz * (l + 0.01f);
    return {cx, cz, 0.07f, 0.2f,
            Facing({{sx * (w + 0.06f), 0, sz * (l - 0.03f)}, {sx * w, 0, sz * (l - 0.09f)}, {sx * w, 0, sz * (l - 0.20f)}}, mirrored),
            Facing({{sx * (w - 0.20f), 0, sz * l}, {sx * (w - 0.09f), 0, sz * l}, {sx * (w - 0.03f), 0, sz * (l + 0.06f)}}, mirrored),
            DropPath(cx, cz, true), true};
}

// A middle pocket on the side sx·W, its mouth a little narrower than a corner's.
PocketShape MiddlePocket(float sx)
{
    const float w = table::kHalfWidth;
    const bool mirrored = sx < 0;
    const float cx = sx * (w + 0.03f);
    return {cx, 0.0f, 0.05f, 0.25f,
            Facing({{sx * (w + 0.05f), 0, -0.045f}, {sx * w, 0, -0.06f}, {sx * w, 0, -0.25f}}, mirrored),
            Facing({{sx * w, 0, 0.25f}, {sx * w, 0, 0.06f}, {sx * (w + 0.05f), 0, 0.045f}}, mirrored),
            DropPath(cx, 0.0f, false), false};
}

} // namespace

std::vector<BallPlace> StartingBalls()
{
    std::vector<BallPlace> balls = {kCueBallSpot};
    const float d = 2.0f * table::kBallRadius + table::kRackGap;
    const float apex = table::kPinkZ + d;
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i <= row; ++i)
            balls.push_back({1, (float(i) - float(row) * 0.5f) * d, apex + float(row) * d * 0.8660254f});
    balls.insert(balls.end(), kColourSpots, kColourSpots + 6);
    return balls;
}

std::vector<BallPlace> LineUpBalls()
{
    std::vector<BallPlace> balls = {kCueBallSpot};
    const float toBlack = (table::kBlackZ - table::kPinkZ) / float(kRedsBeforeBlack + 1);
    for (int i = 1; i <= kRedsBeforeBlack; ++i)
        balls.push_back({1, 0.0f, table::kPinkZ + float(i) * toBlack});
    const int rest = kReds - kRedsBeforeBlack;
    const float toPink = table::kPinkZ / float(rest + 1);
    for (int i = 1; i <= rest; ++i)
        balls.push_back({1, 0.0f, float(i) * toPink});
    balls.insert(balls.end(), kColourSpots, kColourSpots + 6);
    return balls;
}

std::vector<PocketShape> TablePockets()
{
    return {MiddlePocket(-1), CornerPocket(-1, 1), CornerPocket(-1, -1),
            MiddlePocket(1),  CornerPocket(1, 1),  CornerPocket(1, -1)};
}

std::vector<Point> TableLamps() { return {{0.0f, 1.3f, -0.9f}, {0.0f, 1.3f, 0.9f}}; }

void SetUpSolver(g::SnookerSolver& solver)
{
    solver.SetTableLength(2 * table::kHalfLength);
    solver.SetTableWidth(2 * table::kHalfWidth);
    // The radius setter rounds the inertia factor with the shared generator: from a known
    // state every table set up here is the same.
    g::FixedRoundingState = 0;
    solver.SetBallRadius(table::kBallRadius);
    solver.SetBallMass(0.14f);
    solver.SetBallTableFrictionConst(0.2f);
    solver.SetBallBallFrictionConst(0.05f);
    solver.SetBallCushionFrictionConst(0.2f);
    solver.SetTableSpeedConst(80.0f);
    solver.SetMaxKickAccLow(1000.0f);
    solver.SetMaxKickAccMiddle(2500.0f);
    solver.SetMaxKickAccHigh(4000.0f);
    solver.SetSideImpulseFromSideSpin(0.5f);
    solver.SetSideSpinTable({0.3f, 0.55f, 0.75f, 0.9f});
    solver.fSideHeight = table::kRailHeight;
}

} // namespace datagen
