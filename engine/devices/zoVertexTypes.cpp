#include "engine/devices/zoVertexTypes.h"

#include <algorithm>

namespace zo {

namespace {

uint32_t Channel(float value)
{
    return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f) & 0xFF;
}

} // namespace

uint32_t ColorToARGB(const x::Color4_<float>& colour)
{
    // NaN fails both comparisons of clamp and would stay NaN: count it as 0.
    auto safe = [](float v) { return v == v ? v : 0.0f; };
    return Channel(safe(colour.a)) << 24 | Channel(safe(colour.r)) << 16 | Channel(safe(colour.g)) << 8 |
           Channel(safe(colour.b));
}

} // namespace zo
