#pragma once
#include <cstdint>

namespace pf {

// Every byte form of the system is little-endian and read field by field, whatever the
// machine's own order: a packed value is assembled from its bytes, never copied whole.
constexpr uint16_t ReadLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace pf
