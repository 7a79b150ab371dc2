#pragma once
#include "base/xSmartPtr.h"
#include "engine/scene/collision/ceObject.h"
#include "engine/scene/collision/ceQueries.h"

#include <cstdint>
#include <vector>

namespace ce {

// What an object-against-object query found. A hit of two objects that both have
// needResolve is a resolving hit: it replaces the one kept (objectA .. time) and narrows
// the window to its time. Any other hit is only listed.
struct IntersectInfo {
    std::vector<x::H<Object>> objectsA;
    std::vector<x::H<Object>> objectsB;
    std::vector<float> times;
    x::H<Object> objectA;
    x::H<Object> objectB;
    int32_t triangleA = -1;   // world triangle position; 0 for a box
    int32_t triangleB = -1;
    int32_t axis = -1;        // numbered for the pair's kinds
    float time;               // the frame time when made

    IntersectInfo();
};

struct ContactInfo;

// A thick segment cast against a collider: on a hit the segment's end moves to the
// first contact and hit, when given, is set to the object.
bool Intersect(Segment& segment, Object* object, x::H<Object>* hit);
bool Intersect(const LineSegment& segment, Object* object);
// The two colliders, each moving by its velocity, within [0, info->time].
bool Intersect(Object* a, Object* b, IntersectInfo* info);
// The contact normals of the resolving hit kept in info; the caller fills the frames.
bool GetInfo(const IntersectInfo* info, ContactInfo* contact);

} // namespace ce
