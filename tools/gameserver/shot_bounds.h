#pragma once
// What a cue can give a shot: a power from none to full, a direction of unit length and a
// hit point on the ball's surface. A shot outside them comes from no cue.
#include "game/physics/fixed.h"

#include <optional>
#include <string>

namespace gs {

// Why the shot is out of bounds for the ball at `centre` of the radius, or nothing.
std::optional<std::string> ShotOutOfBounds(const g::FixedVector& point, const g::FixedVector& dir, g::Fixed force,
                                           const g::FixedVector& centre, g::Fixed radius);

} // namespace gs
