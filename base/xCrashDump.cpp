/*
 * Serialises a crash record to a stream and parses it back field by field in the same order, so
 * the two sides must change together. Parsing checks the bytes left before fixed-size values and
 * counts, and turns x::Exception into false. The validity test is a full parse into a throwaway
 * record.
 */
#include "base/xCrashDump.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"

namespace x {

namespace {

constexpr uint8_t kMagic[4] = {'V', 'K', 'C', 'D'};

// A count of items that take at least `bytesPerItem` each, refused when the stream
// cannot hold that many.
bool ReadCount(Stream& stream, uint32_t bytesPerItem, uint32_t& count)
{
    if (stream.Remaining() < 4)
        return false;
    stream >> count;
    // Multiplied in 64 bits: a count of 0x20000000 at 8 bytes each would wrap to 0 in 32 bits and
    // pass.
    return uint64_t(count) * bytesPerItem <= stream.Remaining();
}

} // namespace

void CrashDump::Write(Stream& stream) const
{
    stream.Write(kMagic, sizeof kMagic);
    stream << kVersion << signal << faultAddress;
    stream << static_cast<uint32_t>(registers.size());
    for (const Register& r : registers)
        stream << r.name << r.value;
    stream << static_cast<uint32_t>(modules.size());
    for (const Module& m : modules)
        stream << m.base << m.path;
    stream << static_cast<uint32_t>(frames.size());
    for (const uint64_t frame : frames)
        stream << frame;
    stream << report;
}

// After false, the fields read so far stay set, so the record counts only on true.
bool CrashDump::Read(Stream& stream)
{
    *this = CrashDump();
    try {
        uint8_t magic[4] = {};
        uint32_t version = 0;
        if (stream.Remaining() < 4 + 4 + 4 + 8 || stream.Read(magic, 4) != 4)
            return false;
        if (magic[0] != kMagic[0] || magic[1] != kMagic[1] || magic[2] != kMagic[2] || magic[3] != kMagic[3])
            return false;
        stream >> version >> signal >> faultAddress;
        if (version != kVersion)
            return false;
        uint32_t count = 0;
        // With 90 bytes left, 10 registers pass and 11 (99 bytes) fail, before resize allocates
        // for them.
        if (!ReadCount(stream, 1 + 8, count))
            return false;
        registers.resize(count);
        for (Register& r : registers) {
            stream >> r.name;
            // The count check assumed the shortest names, so a longer one may have used up this
            // value's bytes.
            if (stream.Remaining() < 8)
                return false;
            stream >> r.value;
        }
        if (!ReadCount(stream, 8 + 1, count))
            return false;
        modules.resize(count);
        for (Module& m : modules) {
            if (stream.Remaining() < 8)
                return false;
            stream >> m.base >> m.path;
        }
        if (!ReadCount(stream, 8, count))
            return false;
        frames.resize(count);
        // Frames have a fixed size, so the count check already covers the whole loop.
        for (uint64_t& frame : frames)
            stream >> frame;
        if (stream.Remaining() < 1)
            return false;
        stream >> report;
        return stream.Remaining() == 0;
    } catch (const Exception&) {
        return false;
    }
}

bool CrashDump::IsDump(const void* bytes, uint32_t length)
{
    mStream stream(bytes, length, false);
    CrashDump dump;
    return dump.Read(stream);
}

} // namespace x
