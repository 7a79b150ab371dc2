#include "base/xPolygon.h"

#include "base/xFixedPool.h"
#include "base/xMath.h"

#include <new>

namespace x {

namespace {


// The edge line through a and b: L(q) = (ya - yb)·qx + (xb - xa)·qy - (xa·(ya - yb) + ya·(xb - xa)).
struct EdgeLine {
    float a, b, c;

    EdgeLine(const Vector2_<float>& p, const Vector2_<float>& q)
        : a(p.y - q.y), b(q.x - p.x), c(-(p.x * (p.y - q.y) + p.y * (q.x - p.x)))
    {
    }
    float operator()(const Vector2_<float>& q) const { return a * q.x + b * q.y + c; }
    void Negate()
    {
        a = -a;
        b = -b;
        c = -c;
    }
};

} // namespace

bool IsPointInConvexPolygon(const std::vector<Vector2_<float>>& polygon, const Vector2_<float>& point)
{
    const size_t count = polygon.size();
    if (count == 0)
        return false;
    for (size_t i = 0; i < count; ++i) {
        EdgeLine line(polygon[i], polygon[(i + 1) % count]);
        // The vertex after the edge tells on which side the polygon lies.
        if (line(polygon[(i + 2) % count]) > kNearZero)
            line.Negate();
        if (line(point) > kNearZero)
            return false;
    }
    return true;
}

PolygonVertex* NewPolygonVertex(const Vector3_<float>& position, PolygonVertex* next)
{
    void* block = PoolForSize(sizeof(PolygonVertex))->Alloc();
    return new (block) PolygonVertex{position.x, position.y, position.z, false, next};
}

void FreePolygonVertex(PolygonVertex* vertex)
{
    if (vertex)
        FixedPool::Free(vertex);
}

void FreePolygon(PolygonVertex*& polygon)
{
    while (polygon) {
        PolygonVertex* next = polygon->next;
        FreePolygonVertex(polygon);
        polygon = next;
    }
}

int ClipPolygon(PolygonVertex*& polygon, const Plane& plane)
{
    if (!polygon)
        return 0;

    int32_t count = 0;
    for (PolygonVertex* v = polygon; v;) {
        PolygonVertex* next = v->next;   // the original next, not a crossing inserted now
        const PolygonVertex* end = next ? next : polygon;
        Vector3_<float> hit;
        if (IntersectSegmentPlane(hit, plane, v->Position(), end->Position())) {
            v->next = NewPolygonVertex(hit, next);
            v->next->inserted = true;
            ++count;
        }
        ++count;
        v = next;
    }
    if (count <= 2) {
        for (PolygonVertex* v = polygon; v; v = v->next)
            v->inserted = false;
        return 0;
    }

    int32_t score = 0;
    PolygonVertex** link = &polygon;
    while (PolygonVertex* v = *link) {
        // A crossing never counts as in front, even when rounding puts it a hair past.
        const bool inserted = v->inserted;
        v->inserted = false;
        if (!inserted && plane.Distance(v->Position()) > kNearZero) {
            *link = v->next;
            FreePolygonVertex(v);
            ++score;
        } else {
            --score;
            link = &v->next;
        }
    }
    return score / count;
}

} // namespace x
