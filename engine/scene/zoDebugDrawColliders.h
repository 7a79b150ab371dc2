#pragma once
#include "base/xColor.h"
#include "base/xVector.h"

namespace ce {
class Object;
}

namespace zo {

// Debug figures of colliders and markers. They need the line renderer: the immediate
// ones draw straight through it, between its Begin and End; without one none draws.

// Panel lines of a box collider's edges and face diagonals, from its world centre and
// half axes (bit 0 of a corner's index the first axis, bit 1 the second, bit 2 the third).
void DebugDrawColliderBox(ce::Object& box, const x::Color4_<float>& colour);
// Immediate lines: the three edges of every world triangle of a mesh collider.
void DebugDrawTriangles(ce::Object& mesh, const x::Color4_<float>& colour);
// The collider's world data brought up to date, then its figure by kind; nothing for
// kinds other than box and mesh.
void DebugDrawCollider(ce::Object& collider, const x::Color4_<float>& colour);
// Immediate lines: a square of half size a across the y axis, each corner joined to the
// two apexes at y ± a·√2 — twelve lines.
void DebugDrawDiamond(const x::Vector3_<float>& centre, float a, const x::Color4_<float>& colour);

} // namespace zo
