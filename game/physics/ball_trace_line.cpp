/*
 * Walks the solver's balls by index and writes raw integers, so no float formatting can change the
 * text.
 */
#include "game/physics/ball_trace_line.h"

namespace g {

std::string BallTraceLine(const SnookerSolver& solver, int32_t number)
{
    std::string line = std::to_string(number);
    for (int32_t i = 0; i < solver.GetBallCount(); ++i) {
        const SnookerSolver::Ball* ball = solver.GetBall(i);
        // A missing ball is written too, which keeps later balls in their places.
        if (!ball || ball->pocket >= 0 || ball->position.y.raw < 0) {
            line += " potted";
            continue;
        }
        FixedVector at;
        solver.GetBallPositionFixed(i, at);
        line += " " + std::to_string(at.x.raw) + "," + std::to_string(at.y.raw) + "," + std::to_string(at.z.raw);
    }
    return line;
}

} // namespace g
