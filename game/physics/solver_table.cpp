/*
 * Moves a ball through its contacts with the table: cloth, straight cushions, pocket jaws and the
 * drop into a pocket. CollideTable applies the cloth friction, then hands a ball near a pocket to
 * CollidePocket or bounces it off the cushion planes; both use CushionImpact for the friction.
 * Once CollidePocket sets b.pocket, the table collisions skip the ball and MoveBall drives it
 * through FallIntoPocket instead. Fixed-point products draw from a shared rounding state, so their
 * order and number are part of the result.
 */
#include "game/physics/polyline.h"
#include "game/physics/snooker_solver.h"
#include "game/physics/solver_friction.h"

#include <cmath>

namespace g {

namespace {

// The force that changes a velocity by dv (positive) within one tick.
Fixed ImpactForce(Fixed dv, Fixed mass, Fixed dt)
{
    // ApplyForce multiplies by dt / mass again, so this force stands for the whole velocity
    // change: dv 2, mass 0.5 and dt 0.01 give 100. The wide format carries the intermediate
    // product.
    return Narrow(WideDiv(WideMul(Lift(dv), Lift(mass)), Lift(dt)));
}

// A cushion only ever takes side spin away: it keeps the spin when the new value has the
// same sign and is strictly smaller, else the spin is gone.
Fixed ReducedSideSpin(Fixed old, Fixed proposed)
{
    // With an old spin of 5, a proposed 3 is kept, while 5, 6 or -1 gives 0.
    if (old > 0 && proposed > 0 && proposed < old)
        return proposed;
    if (old < 0 && proposed < 0 && proposed > old)
        return proposed;
    return 0;
}

struct FloatPoint {
    float x, y, z;
};

FloatPoint ToFloat(const FixedVector& v) { return {FixedToFloat(v.x), FixedToFloat(v.y), FixedToFloat(v.z)}; }

} // namespace

void SnookerSolver::CollideTable(Ball& b, Fixed dt)
{
    if (!b.moving || b.pocket >= 0)
        return;
    ApplyClothFriction(b, dt);
    // The test is a square around the pocket, not a circle, and the first match in list order
    // wins. The return keeps the straight cushion planes from clamping a ball that is in a pocket
    // opening.
    for (Pocket& p : pockets_) {
        if (FixedAbs(b.position.x - p.position.x) < p.outerRadius &&
            FixedAbs(b.position.z - p.position.z) < p.outerRadius) {
            CollidePocket(b, p, dt);
            return;
        }
    }

    // Taken after the cloth friction, so the event's change of velocity comes from the cushions
    // alone.
    const FixedVector before = b.velocity;
    const Fixed r = constants_.ballRadius, m = constants_.ballMass;
    const Fixed e = constants_.ballCushionRestitution, mu = constants_.ballCushionFriction;
    const Fixed w = constants_.halfTableWidth, l = constants_.halfTableLength;
    bool hit = false;

    // The centre stops one radius short of the cushion: half width 10 and radius 1 give 9.
    // Position is clamped whatever the direction of travel, but the bounce needs a velocity into
    // the cushion, so a hit can be reported with no bounce.
    if (b.position.x >= w - r) {
        hit = true;
        b.position.x = w - r;
        if (b.velocity.x > 0) {
            const Fixed old = b.velocity.x;
            // With e 0.8, a speed of 5 becomes -4, and the force below is made from the full
            // change of 9.
            b.velocity.x = -FixedMul(e, old);
            const FixedVector contact{b.position.x + r, b.position.y, b.position.z};
            CushionImpact(b, contact, {-kFixedOne, 0, 0}, ImpactForce(old - b.velocity.x, m, dt), mu, dt);
        }
    } else if (b.position.x <= r - w) {
        hit = true;
        b.position.x = r - w;
        if (b.velocity.x < 0) {
            const Fixed old = b.velocity.x;
            b.velocity.x = -FixedMul(e, old);
            const FixedVector contact{b.position.x - r, b.position.y, b.position.z};
            CushionImpact(b, contact, {kFixedOne, 0, 0}, ImpactForce(b.velocity.x - old, m, dt), mu, dt);
        }
    }

    // Tested independently of x, so a ball in a corner can meet both cushions in one tick. This
    // bounce then starts from the velocity the first one left, and a single event covers both.
    if (b.position.z >= l - r) {
        hit = true;
        b.position.z = l - r;
        if (b.velocity.z > 0) {
            const Fixed old = b.velocity.z;
            b.velocity.z = -FixedMul(e, old);
            const FixedVector contact{b.position.x, b.position.y, b.position.z + r};
            CushionImpact(b, contact, {0, 0, -kFixedOne}, ImpactForce(old - b.velocity.z, m, dt), mu, dt);
        }
    } else if (b.position.z <= r - l) {
        hit = true;
        b.position.z = r - l;
        if (b.velocity.z < 0) {
            const Fixed old = b.velocity.z;
            b.velocity.z = -FixedMul(e, old);
            const FixedVector contact{b.position.x, b.position.y, b.position.z - r};
            CushionImpact(b, contact, {0, 0, kFixedOne}, ImpactForce(b.velocity.z - old, m, dt), mu, dt);
        }
    }

    if (hit) {
        CushionHitEvent event;
        event.ball = b.index;
        FixedToFloats(before, event.before);
        FixedToFloats(b.velocity, event.after);
        for (size_t i = 0; i < observers_.size(); ++i)
            observers_[i]->OnCushionHit(event);
    }
}

// Applies only the friction of an impact; the caller has already reversed the normal velocity and
// passes the matching force. ApplyForce zeroes the vertical velocity, but a contact with almost no
// sliding returns early and leaves the ball unchanged.
void SnookerSolver::CushionImpact(Ball& b, const FixedVector& contact, const FixedVector& normal, Fixed force,
                                  Fixed friction, Fixed dt)
{
    // The tangential part of the surface velocity at the contact.
    auto tangential = [](const FixedVector& u, const FixedVector& n) {
        const Fixed un = FixedDot(u, n);
        // The z, y, x order decides which rounding draw each product gets, so reordering these
        // lines changes the simulation.
        const Fixed nz = FixedMul(n.z, un);
        const Fixed ny = FixedMul(n.y, un);
        const Fixed nx = FixedMul(n.x, un);
        return FixedVector{u.x - nx, u.y - ny, u.z - nz};
    };

    FixedVector u;
    GetSurfaceVelocity(b, contact, u);
    const FixedVector t = tangential(u, normal);
    const Fixed slide = FixedLength(t);
    if (slide < kNoSlide)
        return;
    FixedVector push = FrictionAgainst(t, slide, force, friction);

    FixedVector v1, w1;
    // A trial on copies: if the sliding turns out reversed, the second call starts again from the
    // ball's untouched velocities, so the weaker push replaces the first instead of adding to it.
    ApplyForce(contact, push, b.position, dt, b.velocity, b.angularVelocity, v1, w1);
    FixedVector u1;
    GetSurfaceVelocityAt(b.position, contact, v1, w1, u1);
    const FixedVector t1 = tangential(u1, normal);
    const Fixed d = FixedDot(t1, t);
    if (d < 0) {
        StopRatherThanReverse(push, slide, d);
        ApplyForce(contact, push, b.position, dt, b.velocity, b.angularVelocity, v1, w1);
    }
    b.velocity = v1;
    b.angularVelocity.x = w1.x;
    b.angularVelocity.z = w1.z;
    b.angularVelocity.y = ReducedSideSpin(b.angularVelocity.y, w1.y);
}

bool SnookerSolver::TouchesPocketJaw(const FixedVector& point, const Pocket& p) const
{
    FixedVector q;
    int index = -1;
    Fixed t = 0;
    // The closest point, index and parameter are overwritten by the second call and not used; only
    // the squared distances matter, which saves a root.
    const WideFixed left = ClosestPointOnPolyline(p.leftJaw, point, q, index, t);
    const WideFixed right = ClosestPointOnPolyline(p.rightJaw, point, q, index, t);
    const WideFixed r2 = WideMul(Lift(constants_.ballRadius), Lift(constants_.ballRadius));
    return left < r2 || right < r2;
}

// Resolves the jaw contact first, so the capture test below sees the corrected position. The
// pocket must be an element of pockets_, because its index comes from its address.
void SnookerSolver::CollidePocket(Ball& b, Pocket& p, Fixed dt)
{
    if (!b.moving || b.pocket >= 0)
        return;
    const Fixed r = constants_.ballRadius, m = constants_.ballMass, e = constants_.ballCushionRestitution;

    // The caller's contact points start at zero: only their x and z are found here.
    FixedVector q1, q2;
    int i1 = -1, i2 = -1;
    Fixed t1 = 0, t2 = 0;
    const WideFixed d1 = ClosestPointOnPolyline(p.leftJaw, b.position, q1, i1, t1);
    const WideFixed d2 = ClosestPointOnPolyline(p.rightJaw, b.position, q2, i2, t2);
    const WideFixed r2 = WideMul(Lift(r), Lift(r));

    if (d1 < r2 || d2 < r2) {
        // Only the nearer jaw acts, and a tie goes to the right one.
        const bool left = d1 < d2;
        const std::vector<FixedVector>& jaw = left ? p.leftJaw : p.rightJaw;
        const FixedVector q = left ? q1 : q2;
        FixedVector tangent;
        PolylineTangent(jaw, tangent, left ? i1 : i2, left ? t1 : t2);
        // The tangent turned a quarter in the table plane: (1, 0, 0) gives (0, 0, -1). The order
        // of the jaw's points therefore decides which side the ball is pushed to.
        const FixedVector n{tangent.z, 0, -tangent.x};

        // Out to touch the jaw.
        b.position.x = q.x + FixedMul(r, n.x);
        b.position.y = r;
        b.position.z = q.z + FixedMul(r, n.z);

        FixedVector& v = b.velocity;
        const Fixed vn = FixedDot(v, n);
        const Fixed az = FixedMul(n.z, vn);
        const Fixed ax = FixedMul(n.x, vn);
        const FixedVector vt{v.x - ax, v.y, v.z - az};
        if (vn < 0) {
            // ax and az point into the jaw here, so subtracting them sends the ball out: n (1, 0,
            // 0), vn -5 and e 0.8 give v.x = 4.
            v.x = vt.x - FixedMul(e, ax);
            v.z = vt.z - FixedMul(e, az);
            v.y = 0;
            // vn is negative, hence the minus sign in the next line that makes the force positive.
            const WideFixed impulse = WideMul(WideMul(Lift(e + kFixedOne), Lift(vn)), Lift(m));
            const Fixed force = Narrow(-WideDiv(impulse, Lift(dt)));
            const Fixed speed = FixedLength(v);
            CushionImpact(b, q, n, force, constants_.ballCushionFriction, dt);
            // The friction may turn the ball but not change its speed. A velocity the
            // impact left at zero length has no direction to scale.
            if (FixedLength(v) != 0)
                FixedScaleToLength(v, speed);
        }
    }

    const Fixed dx = b.position.x - p.position.x, dz = b.position.z - p.position.z;
    const Fixed dist = Narrow(WideSqrt(WideMul(Lift(dz), Lift(dz)) + WideMul(Lift(dx), Lift(dx))));
    const ptrdiff_t pocketIndex = &p - pockets_.data();
    if (p.captureRadius - dist > 0 && pocketIndex >= 0 && pocketIndex < GetPocketCount()) {
        // The ball stays moving and keeps its velocity, since MoveBall skips resting balls and the
        // fall takes its speed and direction from here.
        b.pocket = static_cast<int32_t>(pocketIndex);
        FixedToFloats(b.position, b.fallStart);
        b.fallTime = 0.0f;
        for (size_t i = 0; i < observers_.size(); ++i)
            observers_[i]->OnPocket(b.index);
    }
}

// Runs in two stages chosen by the sign of the height: at zero or above the ball crosses the lip,
// below zero it follows the path. The caller guarantees that b.pocket is not negative.
void SnookerSolver::FallIntoPocket(Ball& b, Fixed dt)
{
    if (b.pocket >= GetPocketCount()) {
        // The pocket list was rebuilt under the ball: it has nowhere left to fall.
        b.moving = false;
        b.velocity = {};
        b.angularVelocity = {};
        return;
    }
    Pocket& p = pockets_[static_cast<size_t>(b.pocket)];
    const zo::Spline* path = p.splines[2].GetPtr();
    const zo::Spline::Point p0 = path && !path->GetPoints().empty() ? path->GetPoints()[0] : zo::Spline::Point{};
    const float rf = FixedToFloat(constants_.ballRadius);

    if (b.position.y >= 0) {
        // Over the lip: a cubic from where the fall began to the start of the path.
        const float tau = b.fallTime + FixedToFloat(dt);
        b.fallTime = tau;
        const FloatPoint v = ToFloat(b.velocity);
        const float speed = std::sqrt(v.z * v.z + v.y * v.y + v.x * v.x);
        const FloatPoint s{b.fallStart[0], b.fallStart[1], b.fallStart[2]};
        FloatPoint e{p0.x, p0.y, p0.z};
        if (speed > 0.1f) {
            const float k = 2.0f * rf / speed;
            // The control point lies two radii from the start along the velocity: radius 0.5 and
            // speed 4 give k = 0.25, a step of 1. A nearly still ball uses the path's start
            // instead.
            e = {s.x + v.x * k, s.y + v.y * k, s.z + v.z * k};
        }
        const float u = tau * (tau * 5.0f + speed) / (static_cast<float>(p.captureRadius.raw) * 2.49999994e-05f);
        if (u <= 1.0f) {
            // Cubic Bézier weights: at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8. The third control
            // point is p0 in x and z, but its height is the ball radius.
            const float w = 1.0f - u;
            const float u3 = u * u * u;
            const float w3 = w * w * w;
            const float wuu3 = w * u * u * 3.0f;
            const float wwu3 = w * w * u * 3.0f;
            const float x = (u3 + wuu3) * p0.x + w3 * s.x + wwu3 * e.x;
            const float z = (u3 + wuu3) * p0.z + w3 * s.z + wwu3 * e.z;
            const float y = w3 * s.y + u3 * p0.y + wwu3 * e.y + wuu3 * rf;
            b.position = {FloatToFixed(x), FloatToFixed(y), FloatToFixed(z)};
            if (b.position.y >= 0)
                return;
        }
        b.velocity = {0, FloatToFixed(-(tau * 9.8f + speed)), 0};
        b.fallStart[0] = 0.0f;   // from now on the parameter along the path
        // The height of -1 is one raw step below zero, just enough to select the path stage on the
        // next tick.
        b.position = {FloatToFixed(p0.x), -1, FloatToFixed(p0.z)};
        return;
    }

    // Down the path, stopping on the balls already in the pocket.
    const Fixed d = FixedMul(b.velocity.y, dt);
    // The velocity is downwards, so d is negative and the parameter grows: -3 over 0.01 adds 0.03.
    float parameter = b.fallStart[0] - FixedToFloat(d);
    const float length = path ? path->m_fLength : 0.0f;
    // Balls inside shorten the path by one diameter apiece: length 10, radius 1 and two balls give
    // 6. The count rises only when a ball comes to rest, not on capture.
    const float end = length - FixedToFloat(constants_.ballRadius * p.ballsInside * 2);
    if (parameter > end) {
        parameter = end;
        p.ballsInside += 1;
        b.pocketedThisShot = true;
        b.moving = false;
    }
    b.fallStart[0] = parameter;
    const float previousHeight = FixedToFloat(b.position.y);
    const zo::Spline::Point at = path ? path->GetPoint(parameter) : zo::Spline::Point{};
    b.position = {FloatToFixed(at.x), FloatToFixed(at.y), FloatToFixed(at.z)};
    // Without this, a path point at or above zero would put the ball back into the lip stage.
    if (b.position.y >= 0)
        b.position.y = -1;
    if (b.moving) {
        const float vy = FixedToFloat(b.velocity.y);
        const float drop = previousHeight - FixedToFloat(b.position.y);
        // The speed grows with the height lost: 3 with a drop of 0.35 gives the root of 9 + 7, so
        // -4.
        b.velocity.y = FloatToFixed(-std::sqrt(vy * vy + 20.0f * drop));
    } else {
        b.velocity = {};
        b.angularVelocity = {};
    }
}

} // namespace g
