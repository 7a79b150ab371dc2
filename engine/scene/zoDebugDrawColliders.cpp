/*
 * Draws wire figures for box and mesh colliders and a diamond marker, and does nothing while there
 * is no line renderer. DebugDrawCollider is the entry for a collider of unknown kind: it refreshes
 * the world data, then hands over to the box or the mesh figure. Those two read the data as they
 * find it, so a direct caller must have it up to date.
 */
#include "engine/scene/zoDebugDrawColliders.h"

#include "engine/render/zoLineRenderer.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/sff/zoDebugDraw.h"

#include <vector>

namespace zo {

namespace {

// The apexes stand 2 / √2 times the half size above and below the square.
constexpr float kDiamondApex = 1.4142f;

} // namespace

void DebugDrawColliderBox(ce::Object& box, const x::Color4_<float>& colour)
{
    // The kind test must come before the cast below, which does no check of its own.
    if (GetLineRenderer() == nullptr || box.GetKind() != ce::Object::BoxKind)
        return;
    const ce::Box& shape = static_cast<const ce::Box&>(box);
    x::Vector3_<float> corners[8];
    // Each corner is the centre plus or minus the three half axes: i = 5 (binary 101) gives centre
    // + axis 0 - axis 1 + axis 2.
    for (int i = 0; i < 8; ++i) {
        corners[i] = shape.worldCenter;
        for (int axis = 0; axis < 3; ++axis) {
            x::Vector3_<float> half = shape.worldHalfAxis[axis];
            half *= (i & (1 << axis)) ? 1.0f : -1.0f;
            corners[i] += half;
        }
    }
    DebugDrawBoxCorners(corners, colour, true);
}

void DebugDrawTriangles(ce::Object& mesh, const x::Color4_<float>& colour)
{
    LineRenderer* lines = GetLineRenderer();
    if (lines == nullptr)
        return;
    std::vector<ce::Triangle> triangles;
    mesh.GetWorldTriangles(triangles);
    // The two-point DrawLine takes no colour, so the renderer's own is set for the loop and put
    // back for its other users.
    const x::Color4_<float> saved = lines->color;
    lines->color = colour;
    for (const ce::Triangle& t : triangles) {
        lines->DrawLine(t.vertex[0], t.vertex[1]);
        lines->DrawLine(t.vertex[1], t.vertex[2]);
        lines->DrawLine(t.vertex[2], t.vertex[0]);
    }
    lines->color = saved;
}

void DebugDrawCollider(ce::Object& collider, const x::Color4_<float>& colour)
{
    if (!collider.validData)
        collider.UpdateData();
    switch (collider.GetKind()) {
    case ce::Object::BoxKind:
        DebugDrawColliderBox(collider, colour);
        break;
    case ce::Object::MeshKind:
        DebugDrawTriangles(collider, colour);
        break;
    default:
        break;
    }
}

void DebugDrawDiamond(const x::Vector3_<float>& centre, float a, const x::Color4_<float>& colour)
{
    LineRenderer* lines = GetLineRenderer();
    if (lines == nullptr)
        return;
    const x::Vector3_<float> square[4] = {{centre.x - a, centre.y, centre.z - a},
                                          {centre.x + a, centre.y, centre.z - a},
                                          {centre.x + a, centre.y, centre.z + a},
                                          {centre.x - a, centre.y, centre.z + a}};
    // The square's corners lie a·√2 from the centre, as far as the apexes, so all twelve edges
    // come out about 2a long. With a = 2 the apexes stand 2.8284 above and below.
    const x::Vector3_<float> top(centre.x, centre.y + kDiamondApex * a, centre.z);
    const x::Vector3_<float> bottom(centre.x, centre.y - kDiamondApex * a, centre.z);
    for (int i = 0; i < 4; ++i) {
        lines->DrawLine(square[i], square[(i + 1) % 4], colour);
        lines->DrawLine(square[i], top, colour);
        lines->DrawLine(square[i], bottom, colour);
    }
}

} // namespace zo
