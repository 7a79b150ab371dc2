#pragma once
// Strokes a test plays through the server: through the centre of the cue ball, from its
// spot in the D or from where the striker's last corrections put it.
#include "game/physics/fixed.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_table.h"
#include "tests/tools/gameserver/ScriptedClient.h"
#include "tools/datagen/table/table_description.h"

#include <cmath>

namespace gstest {

// A stroke through the centre of the ball at (x, z) toward the direction (dx, dz).
inline x::H<snMsg::GameShotDataMessage> Stroke(float x, float z, float dx, float dz, float power, int32_t seed)
{
    namespace table = datagen::table;
    const float n = std::sqrt(dx * dx + dz * dz);
    dx /= n, dz /= n;
    x::H<snMsg::GameShotDataMessage> shot(new snMsg::GameShotDataMessage);
    const float point[3] = {x - table::kBallRadius * dx, table::kBallRadius, z - table::kBallRadius * dz};
    const float dir[3] = {dx, 0.0f, dz};
    shot->point = g::FloatsToFixed(point);
    shot->dir = g::FloatsToFixed(dir);
    shot->force = g::FloatToFixed(power);
    shot->seed = seed;
    return shot;
}

// A shot that meets no ball: the cue ball toward the baulk cushion, from its spot in the D
// or from where the striker's last corrections put it; a foul, and the turn passes.
inline x::H<snMsg::GameShotDataMessage> MissedShot(int32_t seed, const ScriptedClient* striker = nullptr)
{
    const datagen::BallPlace spot = datagen::StartingBalls()[0];
    float x = spot.x, z = spot.z;
    if (const auto* balls = striker ? dynamic_cast<const snMsg::CorrectBallsDataMessage*>(
                                          striker->Last(snMsg::CorrectBallsDataMessage::kId))
                                    : nullptr;
        balls && !balls->positions.empty()) {
        x = g::FixedToFloat(balls->positions[0].x);
        z = g::FixedToFloat(balls->positions[0].z);
    }
    return Stroke(x, z, 0.0f, -1.0f, 0.15f, seed);
}

} // namespace gstest
