#pragma once
#include "base/xSmartPtr.h"

#include <vector>

namespace x {
class Matrix4x4;
} // namespace x

namespace g {

// What the snooker table does for its pick ray and its ball list, kept with the solver
// until the table's own class exists: it calls these with its members.

// The unit world direction of the ray from the camera's eye through a point of the
// 640 × 480 virtual screen (y downwards), from the table's projection (only its horizontal
// and vertical scale, [0][0] and [1][1]) and the camera's view matrix (row vectors: its
// columns 0, 1 and 2 are the right, up and viewing directions). Returns out.
float* GetPickRayDirection(float out[3], const float screenPoint[2], const x::Matrix4x4& projection,
                           const x::Matrix4x4& view);

// The object at the index of a list of handles, or null outside it; adds no reference.
template <class T>
T* GetBallAt(const std::vector<x::H<T>>& balls, int index)
{
    return index >= 0 && static_cast<size_t>(index) < balls.size() ? balls[static_cast<size_t>(index)].GetPtr() : nullptr;
}

} // namespace g
