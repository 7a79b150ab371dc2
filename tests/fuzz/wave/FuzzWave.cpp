// Feeds arbitrary bytes to the WAVE reader as a file held in memory. Whatever it
// accepts must name a data chunk inside the bytes; every byte it names is read, so that
// a read outside the file is a finding.
#include "engine/devices/zoWaveFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the size, so that the sanitizer sees the first byte past it.
    const std::vector<uint8_t> file(data, data + size);
    zo::WaveData wave;
    if (!zo::ParseWave(file.data(), file.size(), wave))
        return 0;
    if (uint64_t(wave.dataOffset) + wave.dataSize > file.size())
        std::abort();
    if (wave.format.formatTag != 1)
        std::abort();
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < wave.dataSize; ++i)
        sum = uint8_t(sum + file[wave.dataOffset + i]);
    return 0;
}
