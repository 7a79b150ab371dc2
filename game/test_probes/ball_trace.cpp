#include "game/test_probes/ball_trace.h"

#ifdef VK_TEST_HOOKS
#include "game/physics/ball_trace_line.h"
#include "game/table/snooker_table.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <utility>

namespace g {

BallTrace::BallTrace(std::string path) : path_(std::move(path)) {}

BallTrace::~BallTrace() { Follow(nullptr); }

void BallTrace::Follow(SnookerSolver* solver)
{
    if (solver_)
        solver_->RemoveObserver(this);
    solver_ = solver;
    if (solver_)
        solver_->AddObserver(this);
}

void BallTrace::OnAllStopped()
{
    if (!solver_)
        return;
    // Opened for each line, so that a reader never meets half a line of a running game.
    std::ofstream(path_, std::ios::app | std::ios::binary) << BallTraceLine(*solver_, ++lines_) << "\n" << std::flush;
}

namespace {

std::unique_ptr<BallTrace>& TheBallTrace()
{
    static std::unique_ptr<BallTrace> probe;
    return probe;
}

} // namespace

void StartBallTrace(SnookerTable* table)
{
    const char* path = std::getenv("VK_BALL_TRACE");
    if (!path || !path[0] || !table || !table->solver)
        return;
    // One probe for the run: a later table's lines go on counting in the same file.
    if (!TheBallTrace())
        TheBallTrace() = std::make_unique<BallTrace>(path);
    TheBallTrace()->Follow(table->solver.GetPtr());
}

void StopBallTrace()
{
    if (TheBallTrace())
        TheBallTrace()->Follow(nullptr);
}

} // namespace g
#endif
