/*
 * Copies ball positions, potted flags and referee counters out of the running game and puts them
 * back, and moves the ball part to and from a stream as 32-bit words. Capturing and applying both
 * walk the solver's indices, so entry i of positions and of potted must stay ball i. Replay shots
 * embed the same ball record, which makes its word layout part of the replay format. Reading
 * either fills the record completely or leaves it empty and throws.
 */
#include "game/table/snooker_frame_state.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "base/xStream.h"
#include "engine/frame/zoProgram.h"
#include "game/physics/snooker_solver.h"
#include "game/table/snooker_table.h"

#include <cstdlib>

namespace g {

FrameStateHost* GameReferee = nullptr;

int32_t ReadFileWord(x::Stream& stream)
{
    // Checked before reading, so a tail of one to three bytes is reported as the end of the file
    // before any of it is asked for.
    if (stream.Remaining() < 4)
        throw x::fStreamException(x::fStreamException::endOfFile);
    uint8_t b[4] = {};
    if (stream.Read(b, 4) != 4)
        throw x::fStreamException(x::fStreamException::endOfFile);
    // The bytes are widened to unsigned before the shift, because a top byte of 0x80 or more moved
    // up by 24 would not fit a signed int. Bytes 01 02 00 00 give 1 + 2 * 256 = 513.
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void WriteFileWord(x::Stream& stream, int32_t word) { stream << word; }

void SnookerBallsState::Capture(const SnookerSolver& solver)
{
    const int n = solver.GetBallCount();
    positions.assign(static_cast<size_t>(n), FixedVector{});
    potted.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        solver.GetBallPositionFixed(i, positions[size_t(i)]);
        bool moving = false, inPocket = false;
        solver.GetBallState(i, moving, inPocket);
        potted[size_t(i)] = inPocket ? 1 : 0;
    }
}

void SnookerBallsState::Apply(SnookerSolver& solver, bool log) const
{
    const size_t n = static_cast<size_t>(solver.GetBallCount());
    if (n == 0 || positions.size() != n || potted.size() != n)
        return;
    for (size_t i = 0; i < n; ++i) {
        const int index = static_cast<int>(i);
        solver.SetBallPotted(index, potted[i] != 0);
        if (log && potted[i] == 0) {
            FixedVector now;
            solver.GetBallPositionFixed(index, now);
            // Widened to 64 bits because the difference of two 32-bit values can need 33. The unit
            // is 1/65536, and height is not compared, so a ball that differs only in y is moved
            // without a log line.
            const int64_t dx = std::llabs(int64_t(now.x.raw) - positions[i].x.raw);
            const int64_t dz = std::llabs(int64_t(now.z.raw) - positions[i].z.raw);
            if (dx > 0 || dz > 0)
                zo::ProgramLog(x::FormatString(u"Correctball i =  %i, dx = %i,  dz = %i ", index, int(dx), int(dz)));
        }
        solver.SetBallPositionFixed(index, positions[i]);
    }
}

void SnookerBallsState::Write(x::Stream& stream) const
{
    WriteFileWord(stream, static_cast<int32_t>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
        WriteFileWord(stream, positions[i].x.raw);
        WriteFileWord(stream, positions[i].y.raw);
        WriteFileWord(stream, positions[i].z.raw);
        // Keeps the record at four words a ball even when potted is shorter than positions; an
        // absent flag is written as 0, on the table.
        WriteFileWord(stream, i < potted.size() ? potted[i] : 0);
    }
}

void SnookerBallsState::Read(x::Stream& stream)
{
    positions.clear();
    potted.clear();
    const int32_t count = ReadFileWord(stream);
    // The product is taken in 64 bits so a huge count cannot wrap. With 40 bytes left, a count of
    // 3 needs 48 and is refused before any memory is reserved for it.
    if (count < 0 || uint64_t(count) * kBallBytes > stream.Remaining())
        throw x::fStreamException(x::fStreamException::readError);
    positions.reserve(size_t(count));
    potted.reserve(size_t(count));
    try {
        for (int32_t i = 0; i < count; ++i) {
            FixedVector p;
            p.x = ReadFileWord(stream);
            p.y = ReadFileWord(stream);
            p.z = ReadFileWord(stream);
            // Both limits are allowed: a raw value of 1048576, exactly 16.0, passes and 1048577 is
            // refused.
            for (Fixed v : {p.x, p.y, p.z})
                if (v.raw < -kMaxCoordinate || v.raw > kMaxCoordinate)
                    throw x::LightException(x::FormatString(u"ball %d lies off any table", int(i)));
            const int32_t flag = ReadFileWord(stream);
            positions.push_back(p);
            potted.push_back(flag);
        }
    } catch (...) {
        positions.clear();
        potted.clear();
        throw;
    }
}

void SnookerFrameState::Capture(FrameStateHost& referee)
{
    // Without a table or solver the record becomes empty, which Apply ignores, so restoring such a
    // snapshot brings back the counters and the shot only.
    if (SnookerTable* table = referee.GetTable(); table && table->solver)
        balls.Capture(*table->solver);
    else
        balls = {};
    players[0] = referee.GetPlayerCounters(0);
    players[1] = referee.GetPlayerCounters(1);
    counters = referee.GetFrameCounters();
    shot = referee.GetShot();
}

void SnookerFrameState::Restore(FrameStateHost& referee) const
{
    if (SnookerTable* table = referee.GetTable(); table && table->solver)
        balls.Apply(*table->solver, false);
    referee.GetPlayerCounters(0) = players[0];
    referee.GetPlayerCounters(1) = players[1];
    referee.GetFrameCounters() = counters;
    // The masking ball and the snooker flag belong to the shot about to be judged.
    FrameStateHost::ShotRecord& now = referee.GetShot();
    const int32_t masking = now.EffectiveMaskingBallType;
    const bool snooker = now.Snooker;
    // now refers to the referee's own record, so this overwrites every field at once; the two kept
    // values have to be read out before it and put back after it.
    now = shot;
    now.EffectiveMaskingBallType = masking;
    now.Snooker = snooker;
    referee.SetShotMode();
}

} // namespace g
