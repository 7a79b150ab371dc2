#include "tools/gameserver/shot_bounds.h"

#include <cmath>

namespace gs {

namespace {

// In doubles from the raw words: the fixed-point length wraps for the far values a peer
// may send.
double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z) / 65536.0; }

// The cue's own rounding of a unit direction and of a point on the ball stays well inside.
constexpr double kDirectionTolerance = 0.02;
constexpr double kSurfaceTolerance = 0.05;

} // namespace

std::optional<std::string> ShotOutOfBounds(const g::FixedVector& point, const g::FixedVector& dir, g::Fixed force,
                                           const g::FixedVector& centre, g::Fixed radius)
{
    if (force.raw < 0 || force.raw > g::kFixedOne.raw)
        return "a shot's power of " + std::to_string(force.raw) + " outside 0 to " + std::to_string(g::kFixedOne.raw);
    if (std::abs(Length(dir.x.raw, dir.y.raw, dir.z.raw) - 1.0) > kDirectionTolerance)
        return "a shot's direction not of unit length";
    const double off = Length(double(point.x.raw) - centre.x.raw, double(point.y.raw) - centre.y.raw,
                              double(point.z.raw) - centre.z.raw);
    if (off > radius.raw / 65536.0 * (1.0 + kSurfaceTolerance))
        return "a shot's hit point off the ball";
    return std::nullopt;
}

} // namespace gs
