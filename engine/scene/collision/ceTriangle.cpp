/*
 * Keeps a triangle's derived data in step with its vertices and measures its extent along the
 * axes. UpdateAll has to follow a direct change of the vertices, while Translate is enough for a
 * pure shift.
 */
#include "engine/scene/collision/ceTriangle.h"

#include <algorithm>

namespace ce {

float Component(const Vector3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

void Triangle::UpdateEdges()
{
    edge0 = vertex[1] - vertex[0];
    edge1 = vertex[2] - vertex[0];
    edge2 = edge1 - edge0;
}

void Triangle::UpdateAll()
{
    UpdateEdges();
    normal = x::Cross(edge0, edge1);
    // Makes normal · p + planeD zero for a point p on the plane.
    planeD = -x::Dot(normal, vertex[0]);
}

void Triangle::Translate(const Vector3& v)
{
    for (Vector3& p : vertex)
        p += v;
    planeD = -x::Dot(normal, vertex[0]);
}

x::Box_<float> Triangle::GetBounds() const
{
    x::Box_<float> box(vertex[0], vertex[0]);
    box.Include(vertex[1]);
    box.Include(vertex[2]);
    return box;
}

x::Box_<float> Triangle::GetSweptBounds(const Vector3& velocity, float time) const
{
    x::Box_<float> box = GetBounds();
    box.Sweep(velocity * time);
    return box;
}

bool TriangleCenterLess::operator()(const Triangle& a, const Triangle& b) const
{
    auto mid = [this](const Triangle& t) {
        const float p = Component(t.vertex[0], axis), q = Component(t.vertex[1], axis), r = Component(t.vertex[2], axis);
        // The middle of the range, not the mean of the vertices: 0, 1 and 8 give 4, not 3.
        return (std::min({p, q, r}) + std::max({p, q, r})) / 2;
    };
    return mid(a) < mid(b);
}

} // namespace ce
