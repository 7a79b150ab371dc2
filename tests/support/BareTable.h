#pragma once
// Header only, and without gtest, so that the benchmarks can use it too.
// A table without a scene for a referee to judge on: its solver on the full-size table
// with the 22 balls racked, and a ball record for each.
#include "game/physics/snooker_solver.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_table.h"
#include "tests/support/PhysicsTable.h"

namespace test {

inline x::H<g::SnookerTable> MakeBareTable()
{
    x::H<g::SnookerTable> table(new g::SnookerTable);
    table->solver = new g::SnookerSolver;
    SetUpTable(*table->solver);
    RackBalls(*table->solver);
    table->balls.resize(size_t(table->solver->GetBallCount()));
    return table;
}

} // namespace test
