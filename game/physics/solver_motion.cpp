#include "game/physics/snooker_solver.h"

#include "engine/scene/sff/zoDebugPanel.h"

namespace g {

namespace {

constexpr Fixed kGravity = 642253;        // 9.8
constexpr Fixed kSlowSpeed = 655;         // below it a ball may stop; above it a spin turns the ball
constexpr Fixed kSlowSpin = 3276;         // below it a slow ball stops
// The trail is the cue ball's, which the table adds first; the ball after it is a red
// that stands still through most strokes.
constexpr int kTrailBall = 0;

} // namespace

void SnookerSolver::Update(float frameTime)
{
    if (!running_ || paused_)
        return;
    FixedRoundingState = savedRoundingState_;
    timeAccumulator_ += FloatToFixed(frameTime * speedFactor_);
    // A tick that is not above zero (a broken settings file) would never use up the time.
    const Fixed dt = timeTick_;
    while (dt > 0 && timeAccumulator_ > dt) {
        for (Ball& b : balls_)
            b.previousPosition = b.position;
        timeAccumulator_ -= dt;
        for (Ball& b : balls_)
            MoveBall(b, dt);
        for (Ball& b : balls_)
            CollideTable(b, dt);
        CollidePairs(dt);
        StopSlowBalls();
        // The shot's end (or start) waits for the next update: the rest of the time stays.
        if (IsAnyBallMoving() != shotInProgress_)
            break;
    }
    savedRoundingState_ = FixedRoundingState;
    DrawDebug(frameTime);
    const bool moving = IsAnyBallMoving();
    if (moving != shotInProgress_) {
        if (shotInProgress_) {
            for (size_t i = 0; i < observers_.size(); ++i)
                observers_[i]->OnAllStopped();
        }
        shotInProgress_ = moving;
    }
}

void SnookerSolver::CollidePairs(Fixed dt)
{
    // Every pair i < j in index order. The tests here are those CollideBalls begins with,
    // made before the call because nearly every pair ends at them; a ball at rest meets
    // only the moving balls after it, which a mask of the moving balls finds at once.
    const size_t n = balls_.size();
    Ball* balls = balls_.data();
    auto collide = [&](Ball& a, Ball& b) {
        if ((!a.moving && !b.moving) || b.pocket >= 0 || CannotTouch(SquaredDistance(a, b)))
            return;
        CollideBalls(a, b, dt, false);
    };
    if (n > 64) {
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (balls[i].pocket < 0)
                    collide(balls[i], balls[j]);
        return;
    }
    uint64_t moving = 0;
    for (size_t i = 0; i < n; ++i)
        moving |= uint64_t(balls[i].moving) << i;
    for (size_t i = 0; i < n; ++i) {
        Ball& a = balls[i];
        if (a.pocket >= 0)
            continue;
        size_t j = i + 1;
        // At rest: only the moving balls after it, until a collision sets it moving.
        uint64_t later = i + 1 < 64 ? moving & (~uint64_t(0) << (i + 1)) : 0;
        while (!a.moving && later) {
            j = static_cast<size_t>(__builtin_ctzll(later));
            later &= later - 1;
            collide(a, balls[j]);
            moving |= uint64_t(balls[j].moving) << j;
            ++j;
        }
        if (!a.moving)
            continue;
        moving |= uint64_t(1) << i;
        for (; j < n; ++j) {
            collide(a, balls[j]);
            moving |= uint64_t(balls[j].moving) << j;
        }
    }
}

void SnookerSolver::DrawDebug(float frameTime)
{
    // The debug panel is the line drawer: without the tools there is none.
    zo::DebugPanel* panel = zo::GetDebugPanel();
    if (!ShowCueBallTrail || !panel)
        return;
    if (const Ball* tracked = GetBall(kTrailBall)) {
        float position[3];
        FixedToFloats(tracked->position, position);
        trail_.AddPoint({position[0], position[1], position[2]}, frameTime);
        trail_.Draw();
    }
    static const x::Color4_<float> kAxisColours[3] = {{1, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}};
    const float reach = 2.0f * GetBallRadius();
    for (const Ball& b : balls_) {
        float centre[3], axis[3];
        FixedToFloats(b.position, centre);
        for (int r = 0; r < 3; ++r) {
            FixedToFloats(b.orientation.row[r], axis);
            const x::Vector3_<float> from(centre[0] - reach * axis[0], centre[1] - reach * axis[1],
                                          centre[2] - reach * axis[2]);
            const x::Vector3_<float> to(centre[0] + reach * axis[0], centre[1] + reach * axis[1],
                                        centre[2] + reach * axis[2]);
            panel->AddLine(from, to, kAxisColours[r]);
        }
    }
}

void SnookerSolver::MoveBall(Ball& b, Fixed dt)
{
    if (!b.moving)
        return;
    if (b.pocket >= 0) {
        FallIntoPocket(b, dt);
        return;
    }
    const FixedVector w = b.angularVelocity;
    const Fixed omega = FixedLength(w);
    int32_t r[2];
    FixedDraws(r);
    b.position.x += FixedMulDrawn(b.velocity.x, dt, r[0]);
    b.position.z += FixedMulDrawn(b.velocity.z, dt, r[1]);
    if (omega > kSlowSpeed) {
        const FixedVector axis{FixedDiv(w.x, omega), FixedDiv(w.y, omega), FixedDiv(w.z, omega)};
        const Fixed angle = FixedMul(omega, dt);
        FixedMatrix turn;
        FixedAxisAngleMatrix(turn, axis, angle);
        FixedMatrixMul(b.orientation, b.orientation, turn);
        FixedOrthonormalize(b.orientation);
    }
    if (FixedLength(b.velocity) < kSlowSpeed && omega < kSlowSpin) {
        b.moving = false;
        b.velocity = {};
        b.angularVelocity = {};
    } else {
        b.moving = true;
    }
}

void SnookerSolver::StopSlowBalls()
{
    for (const Ball& b : balls_)
        if (FixedLength(b.velocity) > kSlowSpeed)
            return;
    for (Ball& b : balls_) {
        b.moving = false;
        b.velocity = {};
        b.angularVelocity = {};
    }
}

void SnookerSolver::GetSurfaceVelocityAt(const FixedVector& centre, const FixedVector& point,
                                         const FixedVector& velocity, const FixedVector& angularVelocity,
                                         FixedVector& out) const
{
    FixedVector turn;
    FixedCross(turn, point - centre, angularVelocity);
    out = velocity + turn;
}

void SnookerSolver::GetSurfaceVelocity(const Ball& b, const FixedVector& point, FixedVector& out) const
{
    GetSurfaceVelocityAt(b.position, point, b.velocity, b.angularVelocity, out);
}

void SnookerSolver::ApplyClothFriction(Ball& b, Fixed dt)
{
    const Fixed rad = constants_.ballRadius;
    int32_t r[3], r5[5], r9[9];

    // Rolling resistance.
    const Fixed resistance = FixedDiv(FixedMul(dt, kGravity), constants_.tableSpeed);
    FixedVector& v = b.velocity;
    const Fixed speed = FixedLength(v);
    if (speed <= resistance) {
        v = {};
    } else {
        const Fixed k = FixedDiv(speed - resistance, speed);
        FixedDraws(r);
        v = {FixedMulDrawn(v.x, k, r[0]), FixedMulDrawn(v.y, k, r[1]), FixedMulDrawn(v.z, k, r[2])};
    }

    // Spin about the vertical axis dies away on the cloth.
    FixedVector& w = b.angularVelocity;
    const Fixed omega = FixedLength(w);
    if (omega <= kNoSlide) {
        w = {};
    } else {
        const Fixed q = FixedDiv(FixedAbs(w.y), omega);
        FixedDraws(r);
        const Fixed e = FixedMulDrawn(FixedMulDrawn(FixedMulDrawn(constants_.lossRotation, dt, r[0]), q, r[1]), q, r[2]);
        if (omega <= e) {
            w = {};
        } else {
            const Fixed k = FixedDiv(omega - e, omega);
            FixedDraws(r);
            w = {FixedMulDrawn(w.x, k, r[0]), FixedMulDrawn(w.y, k, r[1]), FixedMulDrawn(w.z, k, r[2])};
        }
    }

    // Sliding friction at the contact with the cloth.
    const FixedVector contact{b.position.x, b.position.y - rad, b.position.z};
    FixedVector slide;
    GetSurfaceVelocity(b, contact, slide);
    const Fixed sigma = FixedLength(slide);
    if (sigma < kNoSlide)
        return;
    const FixedVector n{FixedDiv(slide.x, sigma), FixedDiv(slide.y, sigma), FixedDiv(slide.z, sigma)};
    FixedDraws(r5);
    const Fixed fm = FixedMulDrawn(constants_.ballMass, FixedMulDrawn(kGravity, constants_.ballTableFriction, r5[0]), r5[1]);
    FixedVector force{FixedMulDrawn(n.x, -fm, r5[2]), FixedMulDrawn(n.y, -fm, r5[3]), FixedMulDrawn(n.z, -fm, r5[4])};

    FixedVector v1, w1;
    ApplyForce(contact, force, b.position, dt, v, w, v1, w1);

    // The friction must not reverse the sliding within the tick.
    FixedDraws(r9);
    FixedVector turn;
    FixedCrossDrawn(turn, FixedVector{0, -rad, 0}, w1, r9);
    const Fixed d = FixedDotDrawn(v1 + turn, slide, r9 + 6);
    if (d < 0) {
        const Fixed k = FixedDiv(sigma, sigma - d);
        FixedDraws(r);
        force = {FixedMulDrawn(force.x, k, r[0]), FixedMulDrawn(force.y, k, r[1]), FixedMulDrawn(force.z, k, r[2])};
        ApplyForce(contact, force, b.position, dt, v, w, v1, w1);
    }
    v = v1;
    w = w1;
}

void SnookerSolver::ApplyForce(const FixedVector& point, const FixedVector& force, const FixedVector& centre, Fixed dt,
                               const FixedVector& velocity, const FixedVector& angularVelocity,
                               FixedVector& newVelocity, FixedVector& newAngularVelocity) const
{
    // Fifteen draws whatever the force: three for the push, six for the turn, three for
    // the inertia and three for the spin.
    int32_t r[15];
    FixedDraws(r);
    const Fixed rad = constants_.ballRadius, m = constants_.ballMass;
    const Fixed k = FixedDiv(dt, m);
    FixedVector v;
    v.z = velocity.z + FixedMulDrawn(force.z, k, r[0]);
    // r[1] belongs to the vertical push, which the cloth takes: never used.
    v.x = velocity.x + FixedMulDrawn(force.x, k, r[2]);
    v.y = 0;

    FixedVector torque;
    FixedCrossDrawn(torque, force, point - centre, r + 3);
    const Fixed inertia = FixedMulDrawn(rad, FixedMulDrawn(FixedMulDrawn(rad, 26214, r[9]), m, r[10]), r[11]);
    const Fixed k2 = FixedDiv(dt, inertia);
    FixedVector w = angularVelocity;
    w.x += FixedMulDrawn(torque.x, k2, r[12]);
    w.y += FixedMulDrawn(torque.y, k2, r[13]);
    w.z += FixedMulDrawn(torque.z, k2, r[14]);

    newVelocity = v;
    newAngularVelocity = w;
}

} // namespace g
