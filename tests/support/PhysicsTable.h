#pragma once
// A full-size snooker table for the solver's tests, the cross-compiler shot program and
// the benchmark: six pockets with jaws and fall paths, the 22 balls on their spots, and
// shots given by aim point, spin, power and seed. Header-only, so that programs outside
// the test build can use it.
#include "game/physics/snooker_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace test {

constexpr float kHalfWidth = 0.875f;
constexpr float kHalfLength = 1.75f;
constexpr float kBallRadius = 0.02625f;
constexpr int kBallCount = 22;   // cue ball, 15 reds, six colours
constexpr int kFirstColour = 16; // yellow, green, brown, blue, pink, black follow

inline x::H<zo::Spline> MakeSpline(const std::vector<zo::Spline::Point>& points)
{
    x::H<zo::Spline> s(new zo::Spline);
    s->SetPoints(points);
    s->m_fLength = s->GetParameters().empty() ? 0.0f : s->GetParameters().back();
    return s;
}

// One pocket: its centre, its radii, the two jaw polylines and a chute falling from
// under the centre, in table coordinates.
struct PocketShape {
    float cx, cz, capture, outer;
    std::vector<zo::Spline::Point> leftJaw, rightJaw, drop;
};

inline PocketShape MakePocketShape(float cx, float cz, float capture, float outer,
                                   std::vector<zo::Spline::Point> leftJaw, std::vector<zo::Spline::Point> rightJaw)
{
    const float sx = cx > 0 ? 1.0f : -1.0f;
    return {cx, cz, capture, outer, std::move(leftJaw), std::move(rightJaw),
            {{cx, -0.05f, cz}, {cx, -0.12f, cz}, {cx + sx * 0.10f, -0.18f, cz}, {cx + sx * 0.30f, -0.22f, cz}}};
}

// A jaw's normal (T.z, 0, -T.x) of its direction T must face the bed, so the points of a
// mirrored pocket run the other way.
inline std::vector<zo::Spline::Point> Facing(std::vector<zo::Spline::Point> points, bool reverse)
{
    if (reverse)
        std::reverse(points.begin(), points.end());
    return points;
}

// Corner pocket at the corner (sx·W, sz·L); middle pocket on the side sx·W.
inline PocketShape CornerPocketShape(float sx, float sz)
{
    const float w = kHalfWidth, l = kHalfLength;
    const bool mirrored = sx * sz < 0;
    return MakePocketShape(sx * (w + 0.01f), sz * (l + 0.01f), 0.07f, 0.2f,
                           Facing({{sx * (w + 0.06f), 0, sz * (l - 0.03f)}, {sx * w, 0, sz * (l - 0.09f)}, {sx * w, 0, sz * (l - 0.20f)}}, mirrored),
                           Facing({{sx * (w - 0.20f), 0, sz * l}, {sx * (w - 0.09f), 0, sz * l}, {sx * (w - 0.03f), 0, sz * (l + 0.06f)}}, mirrored));
}

inline PocketShape MiddlePocketShape(float sx)
{
    const float w = kHalfWidth;
    const bool mirrored = sx < 0;
    return MakePocketShape(sx * (w + 0.03f), 0.0f, 0.05f, 0.25f,
                           Facing({{sx * (w + 0.05f), 0, -0.045f}, {sx * w, 0, -0.06f}, {sx * w, 0, -0.25f}}, mirrored),
                           Facing({{sx * w, 0, 0.25f}, {sx * w, 0, 0.06f}, {sx * (w + 0.05f), 0, 0.045f}}, mirrored));
}

// The six pockets in the order the table adds them.
inline std::vector<PocketShape> TablePocketShapes()
{
    return {CornerPocketShape(-1, -1), CornerPocketShape(1, -1), MiddlePocketShape(-1),
            MiddlePocketShape(1),      CornerPocketShape(-1, 1), CornerPocketShape(1, 1)};
}

inline void AddPocketShape(g::SnookerSolver& solver, const PocketShape& p)
{
    x::H<zo::Spline> splines[6] = {MakeSpline(p.leftJaw), MakeSpline(p.rightJaw), MakeSpline(p.drop)};
    const float centre[3] = {p.cx, 0.0f, p.cz};
    solver.AddPocket(centre, p.capture, p.outer, splines);
}

// The table's constants, no pockets and no balls.
inline void SetUpTableConstants(g::SnookerSolver& solver)
{
    solver.SetTableLength(2 * kHalfLength);
    solver.SetTableWidth(2 * kHalfWidth);
    // The radius setter rounds the inertia factor with the shared generator: start it
    // from a known state so that every table made here is the same (online, the physics
    // sync sends the factor itself).
    g::FixedRoundingState = 0;
    solver.SetBallRadius(kBallRadius);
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
}

// The table's constants and pockets, no balls.
inline void SetUpTable(g::SnookerSolver& solver)
{
    SetUpTableConstants(solver);
    for (const PocketShape& p : TablePocketShapes())
        AddPocketShape(solver, p);
}

struct BallSpot {
    float x, z;
};

// Cue ball in the D, the reds in a triangle behind the pink, the colours on their spots.
inline std::vector<BallSpot> StartingSpots()
{
    std::vector<BallSpot> spots = {{0.12f, -1.10f}};
    const float d = 2.0f * kBallRadius + 0.0004f;
    const float apex = 0.875f + d;
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i <= row; ++i)
            spots.push_back({(i - row * 0.5f) * d, apex + row * d * 0.8660254f});
    const BallSpot colours[6] = {{-0.289f, -1.029f}, {0.289f, -1.029f}, {0.0f, -1.029f},
                                 {0.0f, 0.0f},       {0.0f, 0.875f},    {0.0f, 1.426f}};
    spots.insert(spots.end(), colours, colours + 6);
    return spots;
}

inline void RackBalls(g::SnookerSolver& solver)
{
    for (const BallSpot& s : StartingSpots()) {
        const float at[3] = {s.x, 0.0f, s.z};
        solver.AddBall(at);
    }
}

// Moves the racked balls to a saved position: one spot per ball, a NaN x for a ball
// already potted (parked under the table, each at its own place).
inline void ApplyLayout(g::SnookerSolver& solver, const std::vector<BallSpot>& spots)
{
    for (int i = 0; i < static_cast<int>(spots.size()); ++i) {
        const bool potted = std::isnan(spots[i].x);
        const float at[3] = {potted ? 0.0f : spots[i].x, potted ? -0.3f : kBallRadius,
                             potted ? -10.0f - static_cast<float>(i) : spots[i].z};
        solver.SetBallPosition(i, at);
        solver.SetBallPotted(i, potted);
    }
}

// A stroke of the cue ball: where it aims (x, z), the tip's offset from the centre as
// fractions of the radius (side to the right of the aim, height above the centre), the
// power in [0, 1] and the seed that travels with the shot data.
struct Shot {
    float aimX, aimZ;
    float side, height;
    float power;
    uint32_t seed;
};

// The shot as the solver takes it: the point where the tip meets the ball, the unit
// direction, the power and the seed, in its fixed point.
struct Stroke {
    g::FixedVector hit, direction;
    g::Fixed power;
    uint32_t seed;
};

inline Stroke StrokeOf(const g::SnookerSolver& solver, int ball, const Shot& shot)
{
    float centre[3];
    solver.GetBallPosition(ball, centre);
    float dx = shot.aimX - centre[0], dz = shot.aimZ - centre[2];
    const float n = std::sqrt(dx * dx + dz * dz);
    dx /= n;
    dz /= n;
    const float sideX = -dz, sideZ = dx;   // the cue's right: dir × up
    const float back = std::sqrt(std::max(0.0f, 1.0f - shot.side * shot.side - shot.height * shot.height));
    const float hit[3] = {centre[0] + kBallRadius * (-back * dx + shot.side * sideX), centre[1] + kBallRadius * shot.height,
                          centre[2] + kBallRadius * (-back * dz + shot.side * sideZ)};
    const float dir[3] = {dx, 0.0f, dz};
    return {g::FloatsToFixed(hit), g::FloatsToFixed(dir), g::FloatToFixed(shot.power), shot.seed};
}

inline void StrikeShot(g::SnookerSolver& solver, int ball, const Shot& shot)
{
    const Stroke s = StrokeOf(solver, ball, shot);
    solver.StrikeAndNotify(ball, s.hit, s.direction, s.power, s.seed);
}

// Updates with frames of the given length until no ball moves; the number of frames, or
// -1 when the limit was reached first.
inline int RunToRest(g::SnookerSolver& solver, float frameTime, int frameLimit)
{
    for (int frame = 1; frame <= frameLimit; ++frame) {
        solver.Update(frameTime);
        if (!solver.IsAnyBallMoving() && !solver.IsShotInProgress())
            return frame;
    }
    return -1;
}

// The point to aim the cue ball at so that the object ball at o runs towards the point p:
// where the cue ball's centre is at the contact, two radii short of o on the line p-o.
inline BallSpot GhostAim(BallSpot o, BallSpot p)
{
    const float dx = p.x - o.x, dz = p.z - o.z;
    const float n = std::sqrt(dx * dx + dz * dz);
    return {o.x - 2.0f * kBallRadius * dx / n, o.z - 2.0f * kBallRadius * dz / n};
}

// FNV-1a over every field of one ball record, continuing from h.
inline uint64_t HashBall(const g::SnookerSolver::Ball& b, uint64_t h = 1469598103934665603ull)
{
    auto add = [&h](uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            h ^= (word >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    auto addVector = [&](const g::FixedVector& v) {
        add(uint32_t(v.x.raw));
        add(uint32_t(v.y.raw));
        add(uint32_t(v.z.raw));
    };
    auto addFloat = [&](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        add(bits);
    };
    addVector(b.previousPosition);
    add(uint32_t(b.index));
    for (const g::FixedVector& row : b.orientation.row)
        addVector(row);
    addVector(b.position);
    addVector(b.velocity);
    addVector(b.angularVelocity);
    add(uint32_t(b.moving) | uint32_t(b.pocketedThisShot) << 1);
    add(uint32_t(b.pocket));
    for (float f : b.fallStart)
        addFloat(f);
    addFloat(b.fallTime);
    return h;
}

// The same over every ball record in index order.
inline uint64_t HashBalls(const g::SnookerSolver& solver)
{
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < solver.GetBallCount(); ++i)
        h = HashBall(*solver.GetBall(i), h);
    return h;
}

} // namespace test
