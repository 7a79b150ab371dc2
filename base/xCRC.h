#pragma once
#include <cstdint>

namespace x {

// The standard CRC-32 (reflected 0xEDB88320, as zlib), continued from a previous result:
// Crc32(Crc32(0, a), b) equals the CRC of a followed by b. A length below 1 changes nothing.
uint32_t Crc32(uint32_t crc, const void* data, int32_t length);

} // namespace x
