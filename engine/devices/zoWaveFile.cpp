/*
 * Walks the chunks of a RIFF file in memory and records the format and the place of the samples
 * without copying them. It returns as soon as both chunks are known, in either order, so whatever
 * follows them is not examined. On false the output may already be partly filled.
 */
#include "engine/devices/zoWaveFile.h"

#include "platform/os/pfLittleEndian.h"

#include <cstring>

namespace zo {

namespace {

constexpr size_t kRiffHeader = 12;   // "RIFF", size, "WAVE"
constexpr size_t kChunkHeader = 8;   // id, size
constexpr uint32_t kMinFormatSize = 14;

} // namespace

bool ParseWave(const uint8_t* bytes, size_t size, WaveData& out)
{
    if (bytes == nullptr || size < kRiffHeader || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    // The size field counts from byte 8, so a value of 36 puts the end at byte 44. The 64-bit sums
    // keep sizes near 4 GB from wrapping past the bounds checks.
    const uint64_t riffEnd = 8 + uint64_t(pf::ReadLe32(bytes + 4));
    bool haveFormat = false;
    bool haveData = false;
    uint64_t at = kRiffHeader;
    while (at < riffEnd) {
        if (at + kChunkHeader > size)
            return false;
        const uint8_t* header = bytes + at;
        const uint64_t bodySize = pf::ReadLe32(header + 4);
        const uint64_t body = at + kChunkHeader;
        if (body + bodySize > size)
            return false;
        if (!haveFormat && std::memcmp(header, "fmt ", 4) == 0) {
            if (bodySize < kMinFormatSize)
                return false;
            const uint8_t* f = bytes + body;
            out.format.formatTag = pf::ReadLe16(f);
            if (out.format.formatTag != pf::sound::WAVE_FORMAT_PCM)
                return false;
            out.format.channels = pf::ReadLe16(f + 2);
            out.format.samplesPerSec = pf::ReadLe32(f + 4);
            out.format.avgBytesPerSec = pf::ReadLe32(f + 8);
            out.format.blockAlign = pf::ReadLe16(f + 12);
            // A 14-byte format chunk ends before the bit depth, which is then given as 0.
            out.format.bitsPerSample = bodySize >= 16 ? pf::ReadLe16(f + 14) : 0;
            out.format.cbSize = 0;
            haveFormat = true;
        } else if (!haveData && std::memcmp(header, "data", 4) == 0) {
            out.dataOffset = uint32_t(body);
            out.dataSize = uint32_t(bodySize);
            haveData = true;
        }
        if (haveFormat && haveData)
            return true;
        // A body of 5 bytes at 20 has one pad byte, so the next header is at 26.
        at = body + bodySize + (bodySize & 1);
    }
    return false;
}

} // namespace zo
