#pragma once
#include "base/xVector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace x {
class Stream;
}

namespace g {

class FrameStateHost;
class SnookerSolver;
struct FixedVector;

// The ball-positions file ("SBP"): the magic without terminator, the count of balls,
// then x, y, z of every ball in the table's order as 32-bit floats. Not exact: a saved
// position comes back truncated to 16.16. The table's "def_ball_pos" has the same form.

// The whole file read and checked before anyone uses it: "Invalid format code", "Invalid
// balls count" when it holds another count than expected, "Invalid ball position" for a
// coordinate that is not finite or lies beyond ±32767 (no 16.16 number holds it), the
// stream's end-of-file error for a file cut short, the open error for a missing file.
std::vector<x::Vector3_<float>> ReadBallPositionsFile(const std::u16string& fileName, int32_t expectedCount);

// The file's bytes for the positions in the table's order: what the referee saves and
// what the data generator writes as "def_ball_pos".
void WriteBallPositions(x::Stream& out, const std::vector<x::Vector3_<float>>& positions);

// The referee's save and load of the table's balls. Every failure is logged and leaves
// the table and any old file as they were.
void SaveBallPositions(FrameStateHost& referee, const std::u16string& fileName);
// Moves the balls (a negative y pots the ball), then the ball on: a red while one is on
// the table, else the lowest colour on it; with none left the frame is over.
void LoadBallPositions(FrameStateHost& referee, const std::u16string& fileName);

// A server's or a snapshot's position of one ball: a negative y pots it, a positive one
// brings a potted ball back, 0 keeps its state.
void SetBallFromPosition(SnookerSolver& solver, int32_t index, const FixedVector& position);

} // namespace g
