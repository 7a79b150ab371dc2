#pragma once
// The tests' probe of the table: at every rest of the balls their places are appended to
// a file as one line in the game server's trace form, so that a test can compare the
// client's play with the server's bit for bit. It only reads the solver. Built into test
// builds alone.
#ifdef VK_TEST_HOOKS
#include "base/xSmartPtr.h"
#include "game/physics/snooker_observer.h"
#include "game/physics/snooker_solver.h"

#include <cstdint>
#include <string>

namespace g {

class SnookerTable;

class BallTrace final : public SnookerObserver {
public:
    explicit BallTrace(std::string path);
    ~BallTrace();
    BallTrace(const BallTrace&) = delete;
    BallTrace& operator=(const BallTrace&) = delete;

    // Told of the solver's rests from now on, after the observers it already has; a
    // solver followed before is let go.
    void Follow(SnookerSolver* solver);
    void OnAllStopped() override;

private:
    std::string path_;
    x::H<SnookerSolver> solver_;
    int32_t lines_ = 0;
};

// The program's one probe on the table's solver when "VK_BALL_TRACE" names a file;
// without the variable nothing is attached. Stopped, it lets the solver go.
void StartBallTrace(SnookerTable* table);
void StopBallTrace();

} // namespace g
#endif
