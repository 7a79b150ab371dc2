/*
 * Looks up a triangle's number by its vertices in one shared list. FillTriangleMap copies the
 * triangles with their array positions and sorts them by the first vertex's x; FindTriangleIndex
 * then searches that order once per vertex arrangement until one matches.
 */
#include "engine/scene/collision/ceTriangleMap.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ce {

namespace {


struct Entry {
    LocalTriangle key;
    int32_t value;
};

// Sorted on the first coordinate only: a tolerance is no ordering, so a lookup scans
// the keys whose first coordinate lies within the tolerance.
std::unique_ptr<std::vector<Entry>> map;

bool Matches(const LocalTriangle& a, const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    const Vector3* b[3] = {&p0, &p1, &p2};
    for (int i = 0; i < 3; ++i) {
        const Vector3 d = a.vertex[i] - *b[i];
        // Written as a negation so that a NaN coordinate, for which the comparison fails, counts
        // as no match.
        if (!(std::fabs(d.x) < x::kNearZero && std::fabs(d.y) < x::kNearZero && std::fabs(d.z) < x::kNearZero))
            return false;
    }
    return true;
}

const Entry* Find(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    // For p0.x = 5 the scan covers keys from 4.9999 to 5.0001; without the lower margin a key just
    // below 5 would be skipped.
    auto it = std::lower_bound(map->begin(), map->end(), p0.x - x::kNearZero,
                               [](const Entry& e, float x) { return e.key.vertex[0].x < x; });
    for (; it != map->end() && it->key.vertex[0].x <= p0.x + x::kNearZero; ++it)
        if (Matches(it->key, p0, p1, p2))
            return &*it;
    return nullptr;
}

} // namespace

int32_t FindTriangleIndex(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    if (!map)
        return -1;
    const Vector3* orders[6][3] = {{&p0, &p1, &p2}, {&p0, &p2, &p1}, {&p1, &p0, &p2},
                                   {&p1, &p2, &p0}, {&p2, &p0, &p1}, {&p2, &p1, &p0}};
    // Keys keep the vertex order they were given, so the query is permuted instead.
    for (const auto& o : orders)
        if (const Entry* e = Find(*o[0], *o[1], *o[2]))
            return e->value;
    return -1;
}

void FillTriangleMap(const LocalTriangle* triangles, size_t count)
{
    if (!map)
        map = std::make_unique<std::vector<Entry>>();
    map->clear();
    for (size_t i = 0; i < count; ++i)
        map->push_back({triangles[i], static_cast<int32_t>(i)});
    // Stable, so of identical triangles the one with the lowest position is found.
    std::stable_sort(map->begin(), map->end(),
                     [](const Entry& a, const Entry& b) { return a.key.vertex[0].x < b.key.vertex[0].x; });
}

void DeleteTriangleMap()
{
    map.reset();
}

} // namespace ce
