#pragma once
#include "base/xSmartPtr.h"
#include "game/physics/fixed.h"
#include "game/table/frame_state_host.h"

#include <cstdint>
#include <vector>

namespace x {
class Stream;
}

namespace g {

class SnookerSolver;

// The balls of a table as the solver holds them: 16.16 positions and potted flags in
// solver order. Exact, so a shot played from it repeats itself.
class SnookerBallsState {
public:
    static constexpr uint32_t kBallBytes = 16;   // x, y, z and the potted flag
    // No table reaches 16 m from its middle: a ball or a cue's contact recorded past it
    // was never played on one, and the solver never brings it to rest.
    static constexpr int32_t kMaxCoordinate = 16 * 65536;

    void Capture(const SnookerSolver& solver);
    // Nothing unless the solver has as many balls as the record, and more than none.
    // With log set, a ball on the table that the record moves is named in the run log.
    void Apply(SnookerSolver& solver, bool log) const;

    void Write(x::Stream& stream) const;
    // A count the rest of the stream cannot hold, or a negative one, is a read error;
    // an end before the last ball is the end-of-file error, a ball off any table an
    // x::Exception that names it. The record is empty after each.
    void Read(x::Stream& stream);

    bool operator==(const SnookerBallsState&) const = default;

    std::vector<FixedVector> positions;
    std::vector<int32_t> potted;
};

// The undo snapshot of a practice frame: the balls and what the referee counts.
class SnookerFrameState {
public:
    void Capture(FrameStateHost& referee);
    // The balls back on the table without a log line, the counters back in the referee,
    // then the referee's shot mode.
    void Restore(FrameStateHost& referee) const;

    SnookerBallsState balls;
    FrameStateHost::PlayerCounters players[2];
    FrameStateHost::FrameCounters counters;
    FrameStateHost::ShotRecord shot;
};

// The 32-bit words of the files, little-endian; a word missing at the end is the
// stream's end-of-file error.
int32_t ReadFileWord(x::Stream& stream);
void WriteFileWord(x::Stream& stream, int32_t word);

} // namespace g
