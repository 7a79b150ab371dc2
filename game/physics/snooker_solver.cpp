/*
 * Keeps the table the physics runs on: the constants, the pockets with their jaws, the balls and
 * the list of observers. Positions come in as floats, are turned into 16.16 numbers and are
 * checked against the cushions and the other balls before a ball is added or placed. Balls and
 * pockets are named by their index in their lists; adding a ball returns -1 on refusal, and the
 * getters leave their outputs untouched for a bad index. FixedMul makes one draw per call, so the
 * number and order of those calls are part of the behaviour. A physics sync replaces constants and
 * pockets together but leaves the balls alone.
 */
#include "game/physics/snooker_solver.h"

#include "base/xFormat.h"
#include "base/xLogOutput.h"

#include <algorithm>

namespace g {

// A constant's place in this list is its index, so reordering changes what each index means. A new
// entry needs kCount raised with it; a kCount larger than the list would leave null member
// pointers at the end.
Fixed SnookerConstants::* const SnookerConstants::kOrder[SnookerConstants::kCount] = {
    &SnookerConstants::halfTableLength,     &SnookerConstants::halfTableWidth,
    &SnookerConstants::ballRadius,          &SnookerConstants::ballMass,
    &SnookerConstants::ballBallFriction,    &SnookerConstants::ballTableFriction,
    &SnookerConstants::ballCushionFriction, &SnookerConstants::ballBallRestitution,
    &SnookerConstants::ballCushionRestitution, &SnookerConstants::tableSpeed,
    &SnookerConstants::lossRotation,        &SnookerConstants::maxKickAccLow,
    &SnookerConstants::maxKickAccMiddle,    &SnookerConstants::maxKickAccHigh,
    &SnookerConstants::sideSpinKickCoef,    &SnookerConstants::topSpinKickCoef,
    &SnookerConstants::bottomSpinKickCoef,  &SnookerConstants::sideImpulseFromSideSpin,
};

namespace {

const x::Color4_<float> kTrailColour{0.0f, 1.0f, 0.0f, 1.0f};

// 2/5·R² per unit mass; two draws.
Fixed InertiaOf(Fixed radius)
{
    const Fixed squared = FixedMul(radius, radius);
    // 0.4 in 16.16, from 0.4 * 65536 = 26214.4 cut to a whole number.
    return FixedMul(squared, 26214);
}

// The square of a 16.16 difference, truncated, without a draw.
Fixed TruncatedSquare(Fixed d)
{
    // The 64-bit product has 32 fraction bits and the shift takes away 16 of them: 0.5 is 32768
    // raw, its square 1073741824, and the shift leaves 16384, or 0.25. Only the low 32 bits are
    // kept, so a difference of 256 or more loses the top of its square.
    return Fixed::Wrap(static_cast<uint32_t>(static_cast<uint64_t>((int64_t(d.raw) * d.raw) >> 16)));
}

std::vector<FixedVector> ToFixedPoints(const x::H<zo::Spline>& spline)
{
    std::vector<FixedVector> out;
    // No spline gives no points, and so a jaw without segments.
    if (!spline)
        return out;
    out.reserve(spline->GetPoints().size());
    for (const zo::Spline::Point& p : spline->GetPoints())
        out.push_back({FloatToFixed(p.x), FloatToFixed(p.y), FloatToFixed(p.z)});
    return out;
}

// A jaw of fewer than two points has no segment; it is kept empty.
std::vector<FixedVector> JawOf(const std::vector<FixedVector>& points)
{
    return points.size() < 2 ? std::vector<FixedVector>() : points;
}

} // namespace

SnookerSolver::SnookerSolver()
    : trail_(kTrailColour, 10.0f, false),
      inertiaFactor_(InertiaOf(constants_.ballRadius))
{
}

SnookerSolver::~SnookerSolver()
{
    observers_.clear();
}

void SnookerSolver::ClearBalls()
{
    // Needed for the pockets' ballsInside counts, which would otherwise outlive the balls they
    // counted.
    ClearMarks();
    balls_.clear();
}

// Of the six splines the first two are the jaws, turned into fixed points once here, and the third
// is the path of a falling ball that GetPocket hands out. Returns the new pocket's index.
int SnookerSolver::AddPocket(const float position[3], float captureRadius, float outerRadius,
                             const x::H<zo::Spline> splines[6])
{
    Pocket p;
    p.position = FloatsToFixed(position);
    p.captureRadius = FloatToFixed(captureRadius);
    p.outerRadius = FloatToFixed(outerRadius);
    for (int i = 0; i < 6; ++i)
        p.splines[i] = splines[i];
    p.leftJaw = ToFixedPoints(splines[0]);
    p.rightJaw = ToFixedPoints(splines[1]);
    pockets_.push_back(std::move(p));
    return GetPocketCount() - 1;
}

void SnookerSolver::GetPocket(int index, FixedVector& position, Fixed& captureRadius, Fixed& outerRadius,
                              std::vector<FixedVector>& leftJaw, std::vector<FixedVector>& rightJaw,
                              x::H<zo::Spline>& fallPath) const
{
    if (index < 0 || index >= GetPocketCount())
        return;
    const Pocket& p = pockets_[static_cast<size_t>(index)];
    position = p.position;
    captureRadius = p.captureRadius;
    outerRadius = p.outerRadius;
    leftJaw = p.leftJaw;
    rightJaw = p.rightJaw;
    fallPath = p.splines[2];
}

// The height passed in is ignored: the centre is put one radius above the bed. Returns -1, with
// nothing added, if the ball would cross a cushion line or overlap another ball.
int SnookerSolver::AddBall(const float position[3])
{
    const Fixed x = FloatToFixed(position[0]), z = FloatToFixed(position[2]);
    const Fixed r = constants_.ballRadius, w = constants_.halfTableWidth, l = constants_.halfTableLength;
    if (x < r - w || x > w - r || z < r - l || z > l - r)
        return -1;
    // Four times the squared radius is the square of two radii, the distance between the centres
    // of touching balls. As the test below is a strict less-than, balls that just touch are
    // accepted. Balls already in pockets are compared too.
    const Fixed limit = TruncatedSquare(r) * 4;
    for (const Ball& other : balls_) {
        const Fixed d = TruncatedSquare(x - other.position.x) + TruncatedSquare(z - other.position.z);
        if (d < limit)
            return -1;
    }
    Ball b;
    // Taken before push_back, so the index equals the ball's place in the list. GetBall relies on
    // this.
    b.index = GetBallCount();
    b.position = {x, r, z};
    // What the aiming queries search from until the first tick sets it.
    b.previousPosition = b.position;
    balls_.push_back(b);
    return b.index;
}

// Rows 0 to 2 of the matrix hold the orientation and row 3 the position; the last column is not
// read. The tests match AddBall's, but the squares go through FixedMul: one draw for the limit and
// two for each ball compared.
int SnookerSolver::AddBallWithMatrix(const float matrix[4][4])
{
    const Fixed x = FloatToFixed(matrix[3][0]), z = FloatToFixed(matrix[3][2]);
    const Fixed r = constants_.ballRadius, w = constants_.halfTableWidth, l = constants_.halfTableLength;
    if (x < r - w || x > w - r || z < r - l || z > l - r)
        return -1;
    const Fixed limit = FixedMul(r, r) * 4;
    for (const Ball& other : balls_) {
        const Fixed dz = z - other.position.z, dx = x - other.position.x;
        // Separate statements keep the draws in a fixed order, z before x.
        const Fixed dz2 = FixedMul(dz, dz);
        const Fixed dx2 = FixedMul(dx, dx);
        if (dz2 + dx2 < limit)
            return -1;
    }
    Ball b;
    b.index = GetBallCount();
    for (int i = 0; i < 3; ++i)
        b.orientation.row[i] = {FloatToFixed(matrix[i][0]), FloatToFixed(matrix[i][1]), FloatToFixed(matrix[i][2])};
    b.position = {x, r, z};
    b.previousPosition = b.position;
    balls_.push_back(b);
    return b.index;
}

// Uses the same row layout as AddBallWithMatrix, with the last column filled in as 0, 0, 0, 1.
void SnookerSolver::GetBallMatrix(int index, float matrix[4][4]) const
{
    const Ball* b = GetBall(index);
    if (!b)
        return;
    for (int i = 0; i < 3; ++i) {
        FixedToFloats(b->orientation.row[i], matrix[i]);
        matrix[i][3] = 0.0f;
    }
    FixedToFloats(b->position, matrix[3]);
    matrix[3][3] = 1.0f;
}

void SnookerSolver::GetBallPosition(int index, float position[3]) const
{
    if (const Ball* b = GetBall(index))
        FixedToFloats(b->position, position);
}

void SnookerSolver::GetBallPositionFixed(int index, FixedVector& position) const
{
    if (const Ball* b = GetBall(index))
        position = b->position;
}

// Puts an existing ball back on the bed at rest and out of any pocket. All tests come before the
// first write, so a refused ball keeps its state.
bool SnookerSolver::PlaceBall(int index, const float position[3], int guardedIndex)
{
    Ball* b = GetBall(index);
    if (!b)
        return false;
    const Fixed x = FloatToFixed(position[0]), z = FloatToFixed(position[2]);
    const Fixed r = constants_.ballRadius, w = constants_.halfTableWidth, l = constants_.halfTableLength;
    if (x < r - w || x > w - r || z < r - l || z > l - r)
        return false;
    // The added numbers are raw 16.16 steps on each radius. Centres must therefore be two radii
    // plus 12 steps apart, or plus 80 steps when the guarded ball is one of the pair.
    const Fixed c1 = FixedMul(r + 6, r + 6) * 4;
    const Fixed c2 = FixedMul(r + 40, r + 40) * 4;
    for (const Ball& other : balls_) {
        // The ball's own old place must not block it, and balls whose centre is below the bed take
        // up no room.
        if (other.index == index || other.position.y < 0)
            continue;
        const Fixed dz = other.position.z - z, dx = other.position.x - x;
        const Fixed dz2 = FixedMul(dz, dz);
        const Fixed d = dz2 + FixedMul(dx, dx);
        // The wider gap applies whether the guarded ball is the one being placed or the one
        // standing. A negative guardedIndex matches no ball.
        const bool guarded = guardedIndex == index || guardedIndex == other.index;
        if (d < (guarded ? c2 : c1))
            return false;
    }
    b->position = {x, r, z};
    b->pocket = -1;
    b->velocity = {};
    b->angularVelocity = {};
    return true;
}

void SnookerSolver::GetBallVelocity(int index, float velocity[3]) const
{
    if (const Ball* b = GetBall(index))
        FixedToFloats(b->velocity, velocity);
}

void SnookerSolver::SetBallPosition(int index, const float position[3])
{
    SetBallPositionFixed(index, FloatsToFixed(position));
}

// Sets the position without any cushion or overlap test, and does not change the pocket index.
// previousPosition moves along with it, so the ball shows no travel between the two.
void SnookerSolver::SetBallPositionFixed(int index, const FixedVector& position)
{
    Ball* b = GetBall(index);
    if (!b)
        return;
    b->position = position;
    b->previousPosition = position;
    b->velocity = {};
    b->angularVelocity = {};
    b->moving = false;
}

// Changes only the pocket index, not the position or the marks of the shot. Pocket 0 merely stands
// for being potted; on a table without pockets the request to pot has no effect.
void SnookerSolver::SetBallPotted(int index, bool potted)
{
    Ball* b = GetBall(index);
    if (!b)
        return;
    if (!potted)
        b->pocket = -1;
    else if (!pockets_.empty())
        b->pocket = 0;
}

void SnookerSolver::GetBallState(int index, bool& moving, bool& inPocket) const
{
    if (const Ball* b = GetBall(index)) {
        moving = b->moving;
        inPocket = b->pocket >= 0;
    }
}

bool SnookerSolver::IsBallPocketedThisShot(int index) const
{
    const Ball* b = GetBall(index);
    return b && b->pocketedThisShot;
}

// Wipes only what belongs to one shot. The balls' pocket indices stay, so potted balls remain
// potted.
void SnookerSolver::ClearMarks()
{
    for (Pocket& p : pockets_)
        p.ballsInside = 0;
    for (Ball& b : balls_)
        b.pocketedThisShot = false;
}

bool SnookerSolver::IsAnyBallMoving() const
{
    return std::any_of(balls_.begin(), balls_.end(), [](const Ball& b) { return b.moving; });
}

bool SnookerSolver::IsOnBed(const float point[3])
{
    // This test has always scaled by 65535; the cue's guide depends on nothing finer.
    const FixedVector p{FloatToInt(point[0] * 65535.0f), FloatToInt(point[1] * 65535.0f),
                        FloatToInt(point[2] * 65535.0f)};
    for (const Pocket& pocket : pockets_) {
        // The two cheap comparisons form a square around the pocket, and only points inside it pay
        // for the jaw test.
        if (FixedAbs(p.x - pocket.position.x) < pocket.outerRadius &&
            FixedAbs(p.z - pocket.position.z) < pocket.outerRadius && TouchesPocketJaw(p, pocket))
            return false;
    }
    const Fixed r = constants_.ballRadius;
    const Fixed w = constants_.halfTableWidth - r, l = constants_.halfTableLength - r;
    // Strict on all sides: a centre exactly one radius from the cushion line is refused here,
    // though AddBall accepts it.
    return -w < p.x && p.x < w && -l < p.z && p.z < l;
}

void SnookerSolver::SetBallRadius(float v)
{
    constants_.ballRadius = FloatToFixed(v);
    // The factor depends on the radius, so both must change together. Balls already on the table
    // keep the height they were given with the old radius.
    inertiaFactor_ = InertiaOf(constants_.ballRadius);
}

// Takes over a full set of physics values or none of it: the check comes before the first write,
// so a refusal leaves the solver as it was.
bool SnookerSolver::ApplyPhysSync(const PhysSyncData& data)
{
    const SnookerConstants& c = data.constants;
    if (!(data.timeTick > 0 && c.ballRadius > 0 && c.ballMass > 0 && data.inertiaFactor > 0)) {
        x::LogOutput(x::FormatString(u"^1SnookerSolver::ApplyPhysSync - physics sync refused (TimeTick = %d, "
                                     u"BallRadius = %d, BallMass = %d, inertia = %d)\n",
                                     data.timeTick.raw, c.ballRadius.raw, c.ballMass.raw, data.inertiaFactor.raw));
        return false;
    }
    constants_ = c;
    sideSpinTable_ = data.sideSpinTable;
    timeTick_ = data.timeTick;
    // Copied rather than worked out from the radius, which keeps the exact value supplied and
    // makes no draws.
    inertiaFactor_ = data.inertiaFactor;
    // With an equal number of pockets the records are updated in place, so their splines and
    // ballsInside counts survive and the shapes in the data are not used.
    if (data.pockets.size() == pockets_.size()) {
        for (size_t i = 0; i < pockets_.size(); ++i) {
            Pocket& p = pockets_[i];
            const PhysSyncPocket& s = data.pockets[i];
            p.position = s.position;
            p.captureRadius = s.captureRadius;
            p.outerRadius = s.outerRadius;
            p.leftJaw = JawOf(s.leftJaw);
            p.rightJaw = JawOf(s.rightJaw);
        }
        return true;
    }
    pockets_.clear();
    for (const PhysSyncPocket& s : data.pockets) {
        Pocket p;
        p.position = s.position;
        p.captureRadius = s.captureRadius;
        p.outerRadius = s.outerRadius;
        // The data lists the shapes in another order than the record does: fall path, left jaw,
        // right jaw go to slots 2, 0 and 1. The other three slots stay empty.
        p.splines[2] = s.shapes[0];
        p.splines[0] = s.shapes[1];
        p.splines[1] = s.shapes[2];
        p.leftJaw = JawOf(s.leftJaw);
        p.rightJaw = JawOf(s.rightJaw);
        pockets_.push_back(std::move(p));
    }
    return true;
}

// Removes the first match only, so an observer listed twice needs two calls. An unknown pointer is
// ignored.
void SnookerSolver::RemoveObserver(SnookerObserver* observer)
{
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it != observers_.end())
        observers_.erase(it);
}

// Null for an index out of range, which the callers use as their only index check. The pointer
// leads into the list itself, so it should not be kept while balls are added or cleared.
SnookerSolver::Ball* SnookerSolver::GetBall(int index)
{
    return InRange(index) ? &balls_[static_cast<size_t>(index)] : nullptr;
}

const SnookerSolver::Ball* SnookerSolver::GetBall(int index) const
{
    return InRange(index) ? &balls_[static_cast<size_t>(index)] : nullptr;
}

// The same rule holds for pockets: AddPocket and a sync that rebuilds the list can both leave an
// older pointer dangling.
SnookerSolver::Pocket* SnookerSolver::GetPocketRecord(int index)
{
    return index >= 0 && index < GetPocketCount() ? &pockets_[static_cast<size_t>(index)] : nullptr;
}

} // namespace g
