/*
 * Saves and loads the positions of a table's balls, and applies a single position to the solver.
 * Both directions start by fetching the referee's table. Saving builds the whole file in memory
 * before it touches the disk; loading reads and checks the whole file before it moves a ball.
 * After a load the order matters: the referee takes the positions first, then the ball on is
 * worked out from the solver's potted flags, and the status is updated last. Save and load end in
 * the log on failure, while the reader below throws to its caller.
 */
#include "game/table/ball_positions.h"

#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xMemoryStream.h"
#include "engine/frame/zoProgram.h"
#include "game/physics/ball_type.h"
#include "game/physics/snooker_solver.h"
#include "game/table/file_aside.h"
#include "game/table/frame_state_host.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_frame_state.h"
#include "game/table/snooker_table.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace g {

namespace {

constexpr char kBallPositionsMagic[3] = {'S', 'B', 'P'};
constexpr uint32_t kBallPositionBytes = 12;
// A ball past it lies off any table, as in a replay, and would never come to rest.
constexpr float kMaxBallCoordinate = float(SnookerBallsState::kMaxCoordinate) / 65536.0f;

SnookerTable& RefereeTable(FrameStateHost& referee)
{
    SnookerTable* table = referee.GetTable();
    if (!table || !table->solver)
        throw x::Exception(u"Snooker table not created");
    return *table;
}

// The ball on after the balls were set: a red on the table first, then the lowest colour.
int32_t BallOnAfterLoad(const SnookerTable& table)
{
    // One past black serves as "no ball left"; LoadBallPositions tests for it to end the frame.
    int32_t lowest = EBallType_Black + 1;
    for (size_t i = 0; i < table.balls.size(); ++i) {
        bool moving = false, potted = false;
        table.solver->GetBallState(static_cast<int>(i), moving, potted);
        const int32_t type = table.balls[i]->Type;
        if (potted || type < EBallType_Red || type > EBallType_Black)
            continue;
        // One red on the table settles the answer, so the search stops here; the colours only
        // count once the loop has met no red.
        if (type == EBallType_Red)
            return EBallType_Red;
        lowest = std::min(lowest, type);
    }
    return lowest;
}

} // namespace

std::vector<x::Vector3_<float>> ReadBallPositionsFile(const std::u16string& fileName, int32_t expectedCount)
{
    x::fStream file(fileName, "rb");
    char magic[3] = {};
    // The length is tested first, so a file of fewer than three bytes counts as a wrong format and
    // not as a file cut short.
    if (file.Remaining() < sizeof magic || file.Read(magic, sizeof magic) != int32_t(sizeof magic) ||
        std::memcmp(magic, kBallPositionsMagic, sizeof magic) != 0)
        throw x::Exception(u"Invalid format code");
    const int32_t count = ReadFileWord(file);
    if (count != expectedCount)
        throw x::Exception(u"Invalid balls count");
    // Checked before the vector is allocated, in 64 bits so that the product cannot overflow. For
    // 22 balls, 264 bytes must remain; bytes beyond them are ignored.
    if (uint64_t(count) * kBallPositionBytes > file.Remaining())
        throw x::fStreamException(x::fStreamException::endOfFile);
    std::vector<x::Vector3_<float>> positions(static_cast<size_t>(count));
    for (x::Vector3_<float>& p : positions) {
        float* parts[3] = {&p.x, &p.y, &p.z};
        for (float* part : parts) {
            *part = std::bit_cast<float>(ReadFileWord(file));
            // The finite test is needed beside the range test: a NaN compares false with the limit
            // and would pass it.
            if (!std::isfinite(*part) || std::fabs(*part) > kMaxBallCoordinate)
                throw x::Exception(u"Invalid ball position");
        }
    }
    return positions;
}

void WriteBallPositions(x::Stream& out, const std::vector<x::Vector3_<float>>& positions)
{
    out.Write(kBallPositionsMagic, sizeof kBallPositionsMagic);
    WriteFileWord(out, static_cast<int32_t>(positions.size()));
    for (const x::Vector3_<float>& p : positions)
        out << p.x << p.y << p.z;
}

void SaveBallPositions(FrameStateHost& referee, const std::u16string& fileName)
{
    try {
        const SnookerTable& table = RefereeTable(referee);
        std::vector<x::Vector3_<float>> positions;
        positions.reserve(table.balls.size());
        for (const x::H<SnookerBall>& ball : table.balls) {
            float p[3] = {};
            ball->GetPosition(p);
            positions.push_back({p[0], p[1], p[2]});
        }
        x::mStream bytes;
        WriteBallPositions(bytes, positions);
        // False means that the temporary file could not be created. Throwing turns it into the
        // same log entry as the other failures.
        if (!SaveFileAside(fileName, bytes))
            throw x::LightException(u"Failed to open file " + fileName);
    } catch (const x::Exception& error) {
        zo::ProgramLog(u"^1Failed to save ball positions: " + error.GetText() + u"\n");
    } catch (...) {
        zo::ProgramLog(u"^1Failed to save ball positions\n");
    }
}

void LoadBallPositions(FrameStateHost& referee, const std::u16string& fileName)
{
    try {
        SnookerTable& table = RefereeTable(referee);
        const std::vector<x::Vector3_<float>> read =
            ReadBallPositionsFile(fileName, static_cast<int32_t>(table.balls.size()));
        std::vector<FixedVector> positions;
        positions.reserve(read.size());
        for (const x::Vector3_<float>& p : read)
            positions.push_back({FloatToFixed(p.x), FloatToFixed(p.y), FloatToFixed(p.z)});
        // Must come before BallOnAfterLoad, which asks the solver which balls are potted and would
        // otherwise judge the old layout.
        referee.SetBallsPositions(positions);
        const int32_t ballOn = BallOnAfterLoad(table);
        FrameStateHost::ShotRecord& shot = referee.GetShot();
        shot.BallOnType = ballOn;
        // Only an empty table changes the state here; with a red or a colour left, the frame's
        // state stays as it was.
        if (ballOn > EBallType_Black)
            referee.SetState(FrameStateHost::kFrameOver);
        shot.BookedBallType = -1;
        referee.UpdateStatus();
    } catch (const x::Exception& error) {
        zo::ProgramLog(u"^1Failed to load ball positions: " + error.GetText() + u"\n");
    } catch (...) {
        zo::ProgramLog(u"^1Failed to load ball positions\n");
    }
}

void SetBallFromPosition(SnookerSolver& solver, int32_t index, const FixedVector& position)
{
    // The position is set before the state is read, and the potted flag is then touched only where
    // it disagrees with the sign of y. A raw y of -65536 (-1.0) pots a ball still in play, but
    // makes no second call for one already potted.
    solver.SetBallPositionFixed(index, position);
    bool moving = false, potted = false;
    solver.GetBallState(index, moving, potted);
    if (position.y.raw < 0 && !potted)
        solver.SetBallPotted(index, true);
    else if (position.y.raw > 0 && potted)
        solver.SetBallPotted(index, false);
}

} // namespace g
