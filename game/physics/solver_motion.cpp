#include "game/physics/snooker_solver.h"

namespace g {

namespace {

constexpr Fixed kGravity = 642253;        // 9.8
constexpr Fixed kSlowSpeed = 655;         // below it a ball may stop; above it a spin turns the ball
constexpr Fixed kSlowSpin = 3276;         // below it a slow ball stops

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
    if (!ShowCueBallTrail || !DebugLineDrawer)
        return;
    if (const Ball* tracked = GetBall(1)) {
        float position[3];
        FixedToFloats(tracked->position, position);
        trail_.AddPoint(position, frameTime);
        trail_.Draw(*DebugLineDrawer);
    }
    static const float kAxisColours[3][4] = {{1, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}};
    const float reach = 2.0f * GetBallRadius();
    for (const Ball& b : balls_) {
        float centre[3], axis[3];
        FixedToFloats(b.position, centre);
        for (int r = 0; r < 3; ++r) {
            FixedToFloats(b.orientation.row[r], axis);
            const float from[3] = {centre[0] - reach * axis[0], centre[1] - reach * axis[1], centre[2] - reach * axis[2]};
            const float to[3] = {centre[0] + reach * axis[0], centre[1] + reach * axis[1], centre[2] + reach * axis[2]};
            DebugLineDrawer->Line(from, to, kAxisColours[r]);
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
    b.position.x += FixedMul(b.velocity.x, dt);
    b.position.z += FixedMul(b.velocity.z, dt);

    const FixedVector w = b.angularVelocity;
    const Fixed omega = FixedLength(w);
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
    const Fixed r = constants_.ballRadius;

    // Rolling resistance.
    const Fixed resistance = FixedDiv(FixedMul(dt, kGravity), constants_.tableSpeed);
    FixedVector& v = b.velocity;
    const Fixed speed = FixedLength(v);
    if (speed <= resistance) {
        v = {};
    } else {
        const Fixed k = FixedDiv(speed - resistance, speed);
        v.x = FixedMul(v.x, k);
        v.y = FixedMul(v.y, k);
        v.z = FixedMul(v.z, k);
    }

    // Spin about the vertical axis dies away on the cloth.
    FixedVector& w = b.angularVelocity;
    const Fixed omega = FixedLength(w);
    if (omega <= kNoSlide) {
        w = {};
    } else {
        const Fixed c = FixedMul(constants_.lossRotation, dt);
        const Fixed q = FixedDiv(FixedAbs(w.y), omega);
        const Fixed cq = FixedMul(c, q);
        const Fixed e = FixedMul(cq, q);
        if (omega <= e) {
            w = {};
        } else {
            const Fixed k = FixedDiv(omega - e, omega);
            w.x = FixedMul(w.x, k);
            w.y = FixedMul(w.y, k);
            w.z = FixedMul(w.z, k);
        }
    }

    // Sliding friction at the contact with the cloth.
    const FixedVector contact{b.position.x, b.position.y - r, b.position.z};
    FixedVector slide;
    GetSurfaceVelocity(b, contact, slide);
    const Fixed sigma = FixedLength(slide);
    if (sigma < kNoSlide)
        return;
    const FixedVector n{FixedDiv(slide.x, sigma), FixedDiv(slide.y, sigma), FixedDiv(slide.z, sigma)};
    const Fixed weight = FixedMul(kGravity, constants_.ballTableFriction);
    const Fixed fm = FixedMul(constants_.ballMass, weight);
    FixedVector force;
    force.x = FixedMul(n.x, -fm);
    force.y = FixedMul(n.y, -fm);
    force.z = FixedMul(n.z, -fm);

    FixedVector v1, w1;
    ApplyForce(contact, force, b.position, dt, v, w, v1, w1);

    // The friction must not reverse the sliding within the tick.
    FixedVector turn;
    FixedCross(turn, FixedVector{0, -r, 0}, w1);
    const Fixed d = FixedDot(v1 + turn, slide);
    if (d < 0) {
        const Fixed k = FixedDiv(sigma, sigma - d);
        force.x = FixedMul(force.x, k);
        force.y = FixedMul(force.y, k);
        force.z = FixedMul(force.z, k);
        ApplyForce(contact, force, b.position, dt, v, w, v1, w1);
    }
    v = v1;
    w = w1;
}

void SnookerSolver::ApplyForce(const FixedVector& point, const FixedVector& force, const FixedVector& centre, Fixed dt,
                               const FixedVector& velocity, const FixedVector& angularVelocity,
                               FixedVector& newVelocity, FixedVector& newAngularVelocity) const
{
    const Fixed r = constants_.ballRadius, m = constants_.ballMass;
    const Fixed k = FixedDiv(dt, m);
    FixedVector v;
    v.z = velocity.z + FixedMul(force.z, k);
    FixedMul(force.y, k);   // the vertical push: drawn, never used (the cloth holds the ball)
    v.x = velocity.x + FixedMul(force.x, k);
    v.y = 0;

    FixedVector torque;
    FixedCross(torque, force, point - centre);
    const Fixed r04 = FixedMul(r, 26214);
    const Fixed r04m = FixedMul(r04, m);
    const Fixed inertia = FixedMul(r, r04m);
    const Fixed k2 = FixedDiv(dt, inertia);
    FixedVector w = angularVelocity;
    w.x += FixedMul(torque.x, k2);
    w.y += FixedMul(torque.y, k2);
    w.z += FixedMul(torque.z, k2);

    newVelocity = v;
    newAngularVelocity = w;
}

} // namespace g
