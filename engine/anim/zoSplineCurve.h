#pragma once
#include "engine/anim/zoAnim.h"
#include "engine/spline/zoSpline.h"

namespace zo {

// Fills the spline from the curve, sampled adaptively: a segment is halved (the second
// half first) while the curve strays from its chord by more than epsilon, summed over
// four inner points. The parameters are the cumulative chord lengths, the length is the
// polyline's and the box holds the points. The halving stops where the midpoint's
// parameter equals an end, at depth 24 and at 4096 samples, so a curve with a jump
// ends too.
void BuildFromCurve(Spline& spline, const Anim<x::Vector3_<float>>& curve, float epsilon);

// The polyline in white on the debug panel, each point crossed by three short lines;
// only with a panel and "gfx:DrawSplines" on.
void DebugDraw(const Spline& spline);

} // namespace zo
