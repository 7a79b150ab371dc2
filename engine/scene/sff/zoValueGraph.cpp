#include "engine/scene/sff/zoValueGraph.h"

namespace zo {

namespace {

// The smallest range a graph plots against.
constexpr float kMinimumRange = 0.01f;

} // namespace

ValueGraph::ValueGraph(float range) : reciprocalRange_(1.0f / (range >= kMinimumRange ? range : kMinimumRange)) {}

} // namespace zo
