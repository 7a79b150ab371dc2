#pragma once
#include "game/physics/fixed.h"

#include <cstdint>
#include <vector>

namespace g {

class SnookerTable;

// What the frame snapshots and the ball-positions files ask of the referee: its table,
// the two players' counters, the record of the shot being played, the frame's counters
// and state, and the three operations that follow a change of the balls. The referee
// implements it.
class FrameStateHost {
public:
    // The counters of one player's record that a snapshot keeps.
    struct PlayerCounters {
        int32_t Score = 0;
        int32_t HighestBreak = 0;
        int32_t NumBreak30_59 = 0;
        int32_t NumBreak60_99 = 0;
        int32_t NumCenturies = 0;
        int32_t Num147 = 0;
        int32_t MissesInARow = 0;
        bool operator==(const PlayerCounters&) const = default;
    };

    // The referee's record of the shot being played.
    struct ShotRecord {
        int32_t Player = 0;
        int32_t BallOnType = 1;
        int32_t BookedBallType = -1;
        bool AnyColor = false;
        int32_t CueBallIdx = 0;
        int32_t CueBallType = -1;
        bool FromSide = false;
        int32_t FirstBallIdx = -1;
        int32_t FirstBallType = -1;
        int32_t TouchingBallKickType = 0;
        int32_t ShotBallcode = 0;
        bool FreeBall = false;
        bool AngledBall = false;
        int32_t EffectiveMaskingBallType = -1;   // worked out again for every shot; no snapshot keeps it
        bool Snooker = false;                    // likewise
        bool operator==(const ShotRecord&) const = default;
    };

    // The counters of the frame.
    struct FrameCounters {
        int32_t PointsOnTable = 0;
        int32_t CurrentBreak = 0;
        bool LastShot = false;
        bool operator==(const FrameCounters&) const = default;
    };

    static constexpr int32_t kFrameOver = 9;   // the state in which no ball is left to play

    virtual ~FrameStateHost() = default;

    virtual SnookerTable* GetTable() const = 0;
    // False when the referee cannot take a table now; it keeps the one it has.
    virtual bool SetTable(SnookerTable* table) = 0;
    // The first (0) and the second (1) player.
    virtual PlayerCounters& GetPlayerCounters(int32_t player) = 0;
    virtual ShotRecord& GetShot() = 0;
    virtual FrameCounters& GetFrameCounters() = 0;
    virtual int32_t GetState() const = 0;
    virtual void SetState(int32_t state) = 0;
    // The ball the player may move by hand, which other balls keep a wider berth from.
    virtual int32_t GetCueBall() const = 0;

    // One 16.16 position per ball in index order; a negative y stands for a potted ball.
    virtual void SetBallsPositions(const std::vector<FixedVector>& positions) = 0;
    virtual void SetShotMode() = 0;
    virtual void UpdateStatus() = 0;
};

// The referee of the game screen while there is one; the table hands itself to it when
// it loads.
extern FrameStateHost* GameReferee;

} // namespace g
