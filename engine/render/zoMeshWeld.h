#pragma once
#include "engine/render/zoMesh.h"

#include <cstdint>
#include <vector>

namespace zo {

// Vertex positions closer than this in every coordinate are one position.
constexpr float kWeldTolerance = 0.0001f;

// One id per vertex: vertices whose positions lie within the tolerance of each other in
// every coordinate, directly or through a chain of such neighbours, share an id. Ids
// count from 0 in order of each cluster's first vertex.
std::vector<uint32_t> WeldPositions(const SWMesh& mesh, int32_t positionOffset, uint32_t& clusters);

} // namespace zo
