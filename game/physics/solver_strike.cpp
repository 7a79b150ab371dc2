#include "game/physics/snooker_solver.h"

#include "base/xFormat.h"
#include "base/xLogOutput.h"

namespace g {

namespace {

constexpr Fixed kUp[3] = {0, 65536, 0};
constexpr Fixed kLowBand = 21626;      // 0.33
constexpr Fixed kMiddleBand = 43252;   // 0.66
constexpr Fixed kBandFactor = 196608;  // 3.0

void DivideBy(FixedVector& v, Fixed n)
{
    v = {FixedDiv(v.x, n), FixedDiv(v.y, n), FixedDiv(v.z, n)};
}

void LogKick(const FixedVector& d)
{
    x::LogOutput(x::FormatString(u"Kick (%f, %f, %f)", FixedToFloat(d.x), FixedToFloat(d.y), FixedToFloat(d.z)));
}

} // namespace

// The table holds the curve at 1/n, 2/n, ..., 1 with an implicit 0 at 0.
Fixed SnookerSolver::SideSpinFactor(const std::vector<float>& table, Fixed sigma)
{
    if (table.empty())
        return kFixedOne;
    const int n = static_cast<int>(table.size());
    const float fn = static_cast<float>(n);
    float x = static_cast<float>(sigma.raw) * 2.49999994e-05f;
    if (x > 1.0f)
        x = 1.0f;
    int i = FloatToInt(x * fn);
    // A negative offset only comes from a radius a peer sent below zero; start the curve there.
    i = i < 0 ? 0 : (i > n ? n : i);
    const int j = i + 1 < n ? i + 1 : n;
    const float t = fn * (x - static_cast<float>(i) * (1.0f / fn));
    const float a = i > 0 ? table[static_cast<size_t>(i - 1)] : 0.0f;
    const float v = (1.0f - t) * a + t * table[static_cast<size_t>(j - 1)];
    return x > 0.0001f ? Fixed(FloatToInt(65536.0f * (v / x))) : kFixedOne;
}

void SnookerSolver::Strike(Ball& b, const FixedVector& hitPoint, const FixedVector& dir, Fixed power, uint32_t seed)
{
    // The seed travels with the shot data; the first update loads the saved copy again,
    // so the ticks start from the seed whatever the strike drew.
    savedRoundingState_ = seed;
    FixedRoundingState = seed;
    const SnookerConstants& c = constants_;
    const Fixed r = c.ballRadius;
    const FixedVector d = hitPoint - b.position;
    if (ShowCueBallTrail)
        LogKick(d);

    // Power corrections for side, top and bottom spin.
    const Fixed a = FixedDiv(FixedLength({d.x, 0, d.z}), r);
    Fixed sideKick = FixedMul(a, c.sideSpinKickCoef - kFixedOne) + kFixedOne;
    sideKick = FixedMul(sideKick, kFixedOne);
    const bool top = d.y > 0;
    const Fixed bv = FixedDiv(top ? d.y : -d.y, r);
    const Fixed verticalKick = FixedMul((top ? c.topSpinKickCoef : c.bottomSpinKickCoef) - kFixedOne, bv) + kFixedOne;
    const Fixed kick = FixedMul(sideKick, verticalKick);

    Fixed acc;
    if (power < kLowBand) {
        const Fixed t = FixedMul(power, kBandFactor);
        acc = FixedMul(c.maxKickAccLow, t);
    } else if (power < kMiddleBand) {
        const Fixed t = FixedMul(power - kLowBand, kBandFactor);
        acc = c.maxKickAccLow + FixedMul(c.maxKickAccMiddle - c.maxKickAccLow, t);
    } else {
        const Fixed t = FixedMul(power - kMiddleBand, kBandFactor);
        acc = c.maxKickAccMiddle + FixedMul(c.maxKickAccHigh - c.maxKickAccMiddle, t);
    }
    const Fixed tk = FixedMul(timeTick_, kick);
    const Fixed s = FixedMul(tk, acc);
    b.velocity.z += FixedMul(dir.z, s);
    b.velocity.y += FixedMul(dir.y, s);
    b.velocity.x += FixedMul(dir.x, s);

    // The cue's frame: sideways and forwards in the table plane.
    const FixedVector up{kUp[0], kUp[1], kUp[2]};
    FixedVector side, fwd;
    FixedCross(side, dir, up);
    Fixed n = FixedLengthRounded(side);
    if (n > 0)
        DivideBy(side, n);
    FixedCross(fwd, side, up);
    n = FixedLengthRounded(fwd);
    if (n > 0)
        DivideBy(fwd, n);

    const Fixed p1 = FixedDot(side, d);
    const Fixed p2 = FixedDot(fwd, d);
    const Fixed sigma = FixedDiv(FixedAbs(p1), r);
    const Fixed sideCurve = SideSpinFactor(sideSpinTable_, sigma);

    // The offset as the side-spin curve makes it.
    const Fixed p1g = FixedMul(p1, sideCurve);
    FixedVector de;
    Fixed first = FixedMul(side.x, p1g);
    de.x = first + FixedMul(fwd.x, p2);
    first = FixedMul(side.y, p1g);
    const Fixed second = FixedMul(fwd.y, p2);
    de.y = first + second + d.y;
    first = FixedMul(side.z, p1g);
    de.z = first + FixedMul(fwd.z, p2);
    // An offset of zero length (a hit point at the centre, from a malformed shot) has no
    // direction to keep; it stays zero and gives no spin.
    if (FixedLength(de) != 0)
        FixedScaleToLength(de, FixedLength(d));

    // The sideways push of side spin.
    const Fixed m1 = FixedMul(c.sideImpulseFromSideSpin, sideKick);
    const Fixed m2 = FixedMul(m1, power);
    const Fixed m3 = FixedMul(m2, sideCurve);
    b.velocity.z += FixedMul(d.z, m3);
    FixedMul(0, m3);   // the vertical term, always zero: drawn all the same
    b.velocity.x += FixedMul(d.x, m3);
    b.velocity.y = 0;

    FixedVector torque;
    FixedCross(torque, dir, de);
    const Fixed q = FixedDiv(s, inertiaFactor_);
    b.angularVelocity.x += FixedMul(torque.x, q);
    b.angularVelocity.y += FixedMul(torque.y, q);
    b.angularVelocity.z += FixedMul(torque.z, q);

    b.moving = true;
    shotInProgress_ = true;
}

void SnookerSolver::StrikeAndNotify(int index, const FixedVector& hitPoint, const FixedVector& direction, Fixed power,
                                    uint32_t seed)
{
    savedRoundingState_ = seed;
    FixedRoundingState = seed;
    Ball* b = GetBall(index);
    if (!b)
        return;
    const FixedVector before = b->velocity;
    Strike(*b, hitPoint, direction, power, seed);
    CueHitEvent event;
    event.ball = index;
    FixedToFloats(hitPoint, event.point);
    FixedToFloats(direction, event.direction);
    FixedToFloats(b->velocity - before, event.velocityChange);
    for (size_t i = 0; i < observers_.size(); ++i)
        observers_[i]->OnCueHit(event);
}

} // namespace g
