#pragma once
#include "engine/spline/zoSpline.h"

#include <cstdint>
#include <vector>

namespace test {

// One in the wide fixed-point form, which keeps 32 fraction bits.
inline constexpr int64_t kWideOne = int64_t(1) << 32;

// A spline through the points, with the length the caller gives it (none by default).
inline x::H<zo::Spline> Line(std::vector<zo::Spline::Point> points, float length = 0)
{
    x::H<zo::Spline> s(new zo::Spline);
    s->SetPoints(points);
    s->m_fLength = length;
    return s;
}

} // namespace test
