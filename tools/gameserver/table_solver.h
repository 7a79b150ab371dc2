#pragma once
// The server's table: the solver of the default table's description with its six pockets
// bound as the game binds the pocket nodes of the table scene, and the physics block that
// makes every client's solver the server's own.
#include "game/physics/snooker_solver.h"

namespace gs {

// Sets the description's constants and adds its pockets; no balls.
void BuildTableSolver(g::SnookerSolver& solver);

// The constants, side-spin table, tick, inertia and pockets of a solver, as the physics
// synchronisation carries them.
g::PhysSyncData PhysSyncOf(g::SnookerSolver& solver);

} // namespace gs
