#pragma once
#include "platform/sound/pfSound.h"

#include <cstddef>
#include <cstdint>

namespace zo {

// Where a WAVE file held whole in memory keeps its sound: the PCM format of its first
// "fmt " chunk and the bytes of its first "data" chunk.
struct WaveData {
    pf::sound::WaveFormat format;
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
};

// False for anything but a RIFF "WAVE" file with a PCM "fmt " chunk of at least 14 bytes
// and a "data" chunk. Chunks follow one another from byte 12, each padded to an even
// size, while a chunk header starts inside the RIFF size; every header and body read
// must lie inside the bytes given.
bool ParseWave(const uint8_t* bytes, size_t size, WaveData& out);

} // namespace zo
