#pragma once
#include "game/physics/fixed.h"

namespace g {

// Sliding friction at a contact, shared by the ball-ball and ball-cushion impacts. The
// order of the products is part of the simulation: every product draws.

// The friction force against a sliding velocity of length `slide`: force·friction along
// the sliding direction, reversed.
inline FixedVector FrictionAgainst(const FixedVector& sliding, Fixed slide, Fixed force, Fixed friction)
{
    const FixedVector n{FixedDiv(sliding.x, slide), FixedDiv(sliding.y, slide), FixedDiv(sliding.z, slide)};
    const Fixed f = FixedMul(force, friction);
    FixedVector push;
    push.z = FixedMul(n.z, -f);
    push.y = FixedMul(n.y, -f);
    push.x = FixedMul(n.x, -f);
    return push;
}

// A friction force that would reverse the sliding within the tick (the new sliding's
// part along the old one, d, is negative) is scaled down so that it only stops it.
inline void StopRatherThanReverse(FixedVector& push, Fixed slide, Fixed d)
{
    const Fixed k = FixedDiv(slide, slide - d);
    push.x = FixedMul(push.x, k);
    push.y = FixedMul(push.y, k);
    push.z = FixedMul(push.z, k);
}

} // namespace g
