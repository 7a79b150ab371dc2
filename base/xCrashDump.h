#pragma once
#include "base/xStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace x {

// The dump file a crash leaves behind: a small record of our own, never a copy of the
// process's memory, so that nothing the program held (a password typed, a message
// received) can travel with it into a log. All integers little-endian:
//
//     "VKCD", version (u32, 1), signal (i32, 0 for an exception), fault address (u64),
//     register count (u32), each: name (stream string), value (u64),
//     module count (u32), each: load address (u64), file (stream string),
//     frame count (u32), each: code address (u64),
//     the stack report (stream string), and nothing after it.
struct CrashDump {
    static constexpr uint32_t kVersion = 1;

    struct Register {
        std::u16string name;
        uint64_t value = 0;
    };
    struct Module {
        uint64_t base = 0;
        std::u16string path;
    };

    int32_t signal = 0;
    uint64_t faultAddress = 0;
    std::vector<Register> registers;
    std::vector<Module> modules;
    std::vector<uint64_t> frames;
    std::u16string report;

    void Write(Stream& stream) const;
    // False for anything that is not one whole dump of this form; counts are bounded by
    // the bytes that remain.
    bool Read(Stream& stream);
    // Whether the bytes hold exactly one dump of this form.
    static bool IsDump(const void* bytes, uint32_t length);
};

} // namespace x
