/*
 * Keeps a window of recent positions, trimmed from the oldest end as points arrive, and draws it
 * through the drawer passed in.
 */
#include "game/physics/debug_lines.h"

namespace g {

DebugLines* DebugLineDrawer = nullptr;

DebugTrail::DebugTrail(const float colour[4], float lengthLimit)
    : colour_{colour[0], colour[1], colour[2], colour[3]},
      lengthLimit_(lengthLimit)
{
}

void DebugTrail::AddPoint(const float position[3], float step)
{
    points_.push_back({{position[0], position[1], position[2]}, step});
    summedSteps_ += step;
    size_t drop = 0;
    // The points to drop are counted first, so one erase shifts the vector once.
    while (summedSteps_ > lengthLimit_ && points_.size() - drop > 100) {
        summedSteps_ -= points_[drop].step;
        ++drop;
    }
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void DebugTrail::Draw(DebugLines& lines) const
{
    // Starting at 1 draws nothing for fewer than two points.
    for (size_t i = 1; i < points_.size(); ++i)
        lines.Line(points_[i - 1].position, points_[i].position, colour_);
}

} // namespace g
