#pragma once
#include "base/xSmartPtr.h"
#include "game/table/snooker_frame_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace x {
class Stream;
}

namespace g {

// The shots of a frame in playing order, each with the balls just before it, exact in
// 16.16 and with its seed, so that every shot plays again as it did. The file: the magic
// "SnookerReplay" and a zero byte, the count of shots, then one block a shot.
class SnookerReplay : public x::RefCount {
public:
    struct Shot {
        // A block without balls is the count and the nine words.
        static constexpr uint32_t kMinBytes = 40;
        // The cue's direction is one long in 16.16; a word past one and a bit of
        // rounding was never given by a cue.
        static constexpr int32_t kMaxDirection = 65536 + 64;
        static constexpr int32_t kMaxPower = 65536;   // the power slider's full stroke
        // The struck ball of a shot recorded without its balls: no table holds more.
        static constexpr size_t kMaxBalls = 32;

        // The balls, then the nine words; a shot that no cue could give on a table (see
        // CheckRanges) is refused with an x::Exception that says what is wrong.
        void Read(x::Stream& stream);
        void CheckRanges() const;
        void Write(x::Stream& stream) const;
        bool operator==(const Shot&) const = default;

        SnookerBallsState balls;
        int32_t ballIndex = 0;
        int32_t contact[3] = {};
        int32_t direction[3] = {};
        int32_t power = 0;
        int32_t seed = 0;
    };

    static constexpr char kMagic[14] = "SnookerReplay";   // with its zero byte
    // A frame of a few hundred shots is a long one; past this the shots come from a flood,
    // not a frame, and each costs about 400 bytes of memory and of the autosaved file.
    static constexpr size_t kMaxShots = 2000;

    // Named by the local date and time of its making.
    SnookerReplay();

    // False for an empty name or a file that cannot be created; the old file stays.
    bool Save(const std::u16string& fileName) const;
    // False for an unusable file, logged with the reason; the shots are then empty.
    bool Load(const std::u16string& fileName);

    void WriteShots(x::Stream& stream) const;
    // Throws the stream's errors, the shots emptied: a count the stream cannot hold is a
    // read error, a file ending inside a shot the end-of-file error.
    void ReadShots(x::Stream& stream);

    std::u16string name;
    std::vector<Shot> shots;
};

// "year_month_day  hour-minute-second" of the local time.
std::u16string ReplayName();

} // namespace g
