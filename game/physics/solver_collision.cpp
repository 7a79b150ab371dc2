#include "game/physics/snooker_solver.h"
#include "game/physics/solver_friction.h"

namespace g {

namespace {

WideFixed SquaredLength(WideFixed x, WideFixed z) { return WideMul(z, z) + WideMul(x, x); }

// Halving one tick's motion 15 times reaches 1/32768 of it, below the 16.16 grain for
// any speed a cue gives.
constexpr int kContactBisectionSteps = 15;
// A gap this small (in 32.32 units, well below one 16.16 step) counts as touching.
constexpr int64_t kContactGapTolerance = 32;

} // namespace

void SnookerSolver::FindContactThreshold()
{
    // The table root never falls as its argument grows, so the squares whose root
    // exceeds 2R are exactly those from the first such square on.
    const Fixed r = constants_.ballRadius;
    const WideFixed twoR = int64_t((r * 2).raw) * 65536;
    contact_ = {r, r >= 0 && WideSqrt(INT64_MAX) > twoR, 0};
    if (!contact_.exists)
        return;
    int64_t lo = 0, hi = INT64_MAX;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (WideSqrt(mid) > twoR)
            hi = mid;
        else
            lo = mid + 1;
    }
    contact_.squared = lo;
}

void SnookerSolver::CollideBalls(Ball& a, Ball& b, Fixed dt, bool preview)
{
    if ((!a.moving && !b.moving) || a.pocket >= 0 || b.pocket >= 0)
        return;
    const Fixed r = constants_.ballRadius;
    const WideFixed twoR = int64_t((r * 2).raw) * 65536;
    WideFixed dx = Lift(b.position.x - a.position.x), dz = Lift(b.position.z - a.position.z);
    if (CannotTouch(SquaredDistance(a, b)))
        return;
    WideFixed dist = WideSqrt(SquaredLength(dx, dz));
    if (twoR - dist < 0)
        return;
    // Two balls on the same spot have no line of centres; valid play never puts them there.
    if (dist == 0)
        return;

    // The moment of contact within the tick, by bisection between the early and the late state.
    WideFixed early[4] = {Lift(a.previousPosition.x), Lift(a.previousPosition.z), Lift(b.previousPosition.x),
                          Lift(b.previousPosition.z)};
    WideFixed late[4] = {Lift(a.position.x), Lift(a.position.z), Lift(b.position.x), Lift(b.position.z)};
    WideFixed mid[4];
    WideFixed gap;
    for (int step = 0; step < kContactBisectionSteps; ++step) {
        for (int k = 0; k < 4; ++k)
            mid[k] = (early[k] + late[k]) >> 1;
        dx = mid[2] - mid[0];
        dz = mid[3] - mid[1];
        dist = WideSqrt(SquaredLength(dx, dz));
        gap = twoR - dist;
        WideFixed* kept = gap >= 0 ? late : early;
        for (int k = 0; k < 4; ++k)
            kept[k] = mid[k];
        if (gap >= -kContactGapTolerance && gap <= kContactGapTolerance)
            break;
    }
    a.position.x = Narrow(mid[0]);
    a.position.z = Narrow(mid[1]);
    b.position.x = Narrow(mid[2]);
    b.position.z = Narrow(mid[3]);
    const FixedVector contact{(a.position.x + b.position.x) >> 1, r, (a.position.z + b.position.z) >> 1};

    // Each ball takes half of the remaining gap along the line of centres.
    const WideFixed nx = WideDiv(dx, dist), nz = WideDiv(dz, dist);
    const WideFixed cx = WideMul(nx, gap), cz = WideMul(nz, gap);
    a.position.x -= Narrow(cx >> 1);
    a.position.z -= Narrow(cz >> 1);
    b.position.z += Narrow(cz >> 1);
    b.position.x += Narrow(cx >> 1);

    BallHitEvent event;
    event.first = a.index;
    event.second = b.index;
    FixedToFloats(a.velocity, event.firstBefore);
    FixedToFloats(b.velocity, event.secondBefore);
    a.moving = b.moving = true;

    // Equal masses: the normal velocities are exchanged with the restitution.
    const WideFixed vax = Lift(a.velocity.x), vaz = Lift(a.velocity.z);
    const WideFixed vbx = Lift(b.velocity.x), vbz = Lift(b.velocity.z);
    const WideFixed sa = WideMul(vax, nx) + WideMul(vaz, nz);
    const WideFixed sb = WideMul(vbx, nx) + WideMul(vbz, nz);
    const WideFixed nax = WideMul(sa, nx), naz = WideMul(sa, nz);
    const WideFixed nbx = WideMul(sb, nx), nbz = WideMul(sb, nz);
    const WideFixed mx = (nax + nbx) >> 1, mz = (naz + nbz) >> 1;
    const WideFixed e = Lift(constants_.ballBallRestitution);
    a.velocity.x = Narrow(vax - nax + mx + WideMul(e, mx - nax));
    a.velocity.z = Narrow(vaz - naz + mz + WideMul(e, mz - naz));
    b.velocity.x = Narrow(vbx - nbx + mx + WideMul(e, mx - nbx));
    b.velocity.z = Narrow(vbz - nbz + mz + WideMul(e, mz - nbz));
    a.velocity.y = 0;
    b.velocity.y = 0;

    const WideFixed deltaX = WideMul(e, mx - nax) + mx - nax;
    const WideFixed deltaZ = WideMul(e, mz - naz) + mz - naz;
    const WideFixed impulse = WideMul(WideSqrt(SquaredLength(deltaX, deltaZ)), Lift(constants_.ballMass));
    const Fixed force = Narrow(WideDiv(impulse, Lift(dt)));
    BallBallFriction(a, b, contact, force, constants_.ballBallFriction, dt);

    if (preview)
        return;
    FixedToFloats(a.velocity, event.firstAfter);
    FixedToFloats(b.velocity, event.secondAfter);
    for (size_t i = 0; i < observers_.size(); ++i)
        observers_[i]->OnBallHit(event);
}

void SnookerSolver::BallBallFriction(Ball& a, Ball& b, const FixedVector& contact, Fixed force, Fixed friction, Fixed dt)
{
    FixedVector ua, ub;
    GetSurfaceVelocity(a, contact, ua);
    GetSurfaceVelocity(b, contact, ub);
    const FixedVector rel = ua - ub;
    const Fixed slide = FixedLength(rel);
    if (slide < kNoSlide)
        return;
    FixedVector fa = FrictionAgainst(rel, slide, force, friction);

    FixedVector va, wa, vb, wb;
    ApplyForce(contact, fa, a.position, dt, a.velocity, a.angularVelocity, va, wa);
    ApplyForce(contact, -fa, b.position, dt, b.velocity, b.angularVelocity, vb, wb);
    GetSurfaceVelocityAt(a.position, contact, va, wa, ua);
    GetSurfaceVelocityAt(b.position, contact, vb, wb, ub);
    const Fixed d = FixedDot(ua - ub, rel);
    if (d < 0) {
        StopRatherThanReverse(fa, slide, d);
        ApplyForce(contact, fa, a.position, dt, a.velocity, a.angularVelocity, va, wa);
        ApplyForce(contact, -fa, b.position, dt, b.velocity, b.angularVelocity, vb, wb);
    }
    a.velocity = va;
    a.angularVelocity = wa;
    b.velocity = vb;
    b.angularVelocity = wb;
}

} // namespace g
