#include "game/test_probes/test_positions.h"

#ifdef VK_TEST_HOOKS
#include "game/referee/snooker_game_referee.h"
#include "game/table/ball_positions.h"
#include "platform/os/pfUtf8.h"

#include <cstdlib>

namespace g {

void LoadTestPositions(SnookerGameReferee& referee)
{
    // Once a run: the frames after it are the player's.
    static bool loaded = false;
    const char* name = std::getenv("VK_BALL_POSITIONS");
    if (loaded || !name || !*name || referee.GetState() != ERefereeState_SelectBall)
        return;
    loaded = true;
    LoadBallPositions(referee, pf::Utf8ToUtf16(name));
}

} // namespace g
#endif
