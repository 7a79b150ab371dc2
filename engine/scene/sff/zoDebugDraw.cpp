/*
 * Turns box and circle outlines into single lines on the debug panel. The panel is fetched anew
 * for each shape, and without one nothing is drawn. Both circle functions go through DrawCircle,
 * which builds points in the circle's own space and applies the matrix, if given, to each line
 * end.
 */
#include "engine/scene/sff/zoDebugDraw.h"

#include "engine/scene/sff/zoDebugPanel.h"

#include <cmath>

namespace zo {

namespace {

// Two indices into the eight corners. Bit 0 of a corner number stands for x, bit 1 for y and bit 2
// for z, so an edge joins numbers that differ in one bit, such as 0 and 4, and a face diagonal
// numbers that differ in two, such as 0 and 5.
struct CornerPair {
    int a, b;
};

// Edges along x, then y, then z.
constexpr CornerPair kBoxEdges[12] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// One across each face: front, back, bottom, top, left, right.
constexpr CornerPair kFaceDiagonals[6] = {{0, 5}, {6, 3}, {1, 7}, {4, 2}, {4, 7}, {1, 2}};

constexpr float kTwoPi = 6.28318530718f;

// Point i of the circle about `axis`, before any matrix.
x::Vector3_<float> CirclePoint(const x::Vector3_<float>& centre, float radius, int32_t segments, int32_t axis,
                               int32_t i)
{
    // With axis 2 and 4 segments, point 0 lies at +y and point 1 at +x of the centre.
    const float angle = float(i) * kTwoPi / float(segments);
    float point[3] = {0, 0, 0};
    point[(axis + 1) % 3] = radius * std::sin(angle);
    point[(axis + 2) % 3] = radius * std::cos(angle);
    return {centre.x + point[0], centre.y + point[1], centre.z + point[2]};
}

x::Vector3_<float> AlongAxis(const x::Vector3_<float>& centre, float offset, int32_t axis)
{
    x::Vector3_<float> point = centre;
    (axis == 0 ? point.x : axis == 1 ? point.y : point.z) += offset;
    return point;
}

void DrawCircle(const x::Vector3_<float>& centre, float radius, int32_t segments, int32_t axis,
                const x::Color4_<float>& colour, int32_t diameters, const x::Matrix4x4* matrix)
{
    DebugPanel* panel = GetDebugPanel();
    // The angle is divided by segments and axis picks array elements, so both are checked before
    // the first point.
    if (panel == nullptr || segments <= 0 || axis < 0 || axis > 2)
        return;
    auto place = [matrix](const x::Vector3_<float>& point) { return matrix ? *matrix * point : point; };
    x::Vector3_<float> previous = place(CirclePoint(centre, radius, segments, axis, 0));
    // Runs to segments inclusive: the last point is a full turn from point 0 and closes the
    // outline.
    for (int32_t i = 1; i <= segments; ++i) {
        const x::Vector3_<float> next = place(CirclePoint(centre, radius, segments, axis, i));
        panel->AddLine(previous, next, colour);
        previous = next;
    }
    // The first diameter lies along the axis after the circle's, the second along the one after
    // that: y and z for axis 0.
    for (int32_t d = 1; d <= diameters; ++d) {
        const int32_t along = (axis + d) % 3;
        panel->AddLine(place(AlongAxis(centre, -radius, along)), place(AlongAxis(centre, radius, along)), colour);
    }
}

} // namespace

void DebugDrawBoxCorners(const x::Vector3_<float> corners[8], const x::Color4_<float>& colour, bool diagonals)
{
    DebugPanel* panel = GetDebugPanel();
    if (panel == nullptr)
        return;
    for (const CornerPair& edge : kBoxEdges)
        panel->AddLine(corners[edge.a], corners[edge.b], colour);
    if (diagonals)
        for (const CornerPair& diagonal : kFaceDiagonals)
            panel->AddLine(corners[diagonal.a], corners[diagonal.b], colour);
}

void DebugDrawCircle(const x::Vector3_<float>& centre, float radius, int32_t segments, int32_t axis,
                     const x::Color4_<float>& colour, bool diameter)
{
    DrawCircle(centre, radius, segments, axis, colour, diameter ? 1 : 0, nullptr);
}

void DebugDrawCircleTransformed(const x::Vector3_<float>& centre, float radius, int32_t segments, int32_t axis,
                                const x::Color4_<float>& colour, bool diameters, const x::Matrix4x4& matrix)
{
    DrawCircle(centre, radius, segments, axis, colour, diameters ? 2 : 0, &matrix);
}

} // namespace zo
