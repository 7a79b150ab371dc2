#pragma once
// The balls at rest as one line of a solver's trace, in the one form that the game server
// and the client's test probe both write, so that two runs of a shot compare as text.
#include "game/physics/snooker_solver.h"

#include <cstdint>
#include <string>

namespace g {

// The number, then per ball in index order " x,y,z" of its centre in raw 16.16 while it
// lies on the bed, or " potted" once a pocket holds it or it fell below the bed.
std::string BallTraceLine(const SnookerSolver& solver, int32_t number);

} // namespace g
