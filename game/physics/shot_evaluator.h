#pragma once
#include "base/xLog.h"
#include "game/physics/ball_type.h"

#include <cstdint>

namespace g {

// Switches the evaluator's logs; the game's console environment copies the console
// variable "game:debugLogShotProc" into it whenever it applies its variables.
extern bool DebugLogShotProc;

// The first ball on of a frame for a game type (EGameType's values): the colours game
// starts on yellow, re-spotted black on the black, every other game on a red.
int32_t FirstBallOnType(int32_t gameType);

// Whether a point of the bed (x and z; y plays no part) lies inside the D, the baulk
// line included, the arc not.
bool IsInsideD(const float point[3]);

// The rules of one stroke: from what happened on the table to the points won, the foul
// and its value, whether the turn passes, which colours come back, the next ball on and
// the end of the frame. Pure rules over small integers; the solver plays no part. With
// DebugLogShotProc on, every evaluation writes its input and result to the log.
class ShotEvaluator : public x::file::Log {
public:
    struct Input {
        bool RedsOnTable = false;
        bool AnyColor = false;           // a red has just been potted
        int32_t BookedBallType = EBallType_None;
        int32_t BallOnType = EBallType_None;
        int32_t FirstBallType = EBallType_None;
        int32_t TouchingBallKickType = EBallType_None;
        // Bits 0-4 the number of reds potted, 5-10 yellow to black, 11 the cue ball.
        uint32_t ShotBallcode = 0;
        bool FreeBall = false;
        bool SnookeredByFreeBall = false;
    };

    struct Result {
        int32_t AwardedPoints = 0;
        bool bChangeTurn = false;
        int32_t FoulPoints = 0;
        bool bRestoreBalls = false;      // read by the result log only
        int32_t RestoreFromType = 0;
        bool bAnyColor = false;
        int32_t NextBallType = 0;
        int32_t bFinish = 0;
        bool bMissRuleRestore = false;
        bool bWrongFirstContact = false;
    };

    ShotEvaluator();   // logs to the default file of the log ("errors.log")

    void Evaluate(Result& result, const Input& input);
    void JudgeStroke(bool& wrongFirstContact, int32_t& foul, int32_t& points, const Input& input,
                     bool& onBallPotted) const;
    void JudgeFreeBallStroke(bool& wrongFirstContact, int32_t& foul, int32_t& points, const Input& input,
                             bool& onBallPotted) const;
    void NextBallAfterScore(Result& result, const Input& input, bool onBallPotted) const;
    static int32_t BallValue(int32_t type) { return g::BallValue(type); }

    void LogInput(const Input& input);
    void LogResult(const Result& result);   // closes the file afterwards

    int32_t GetShotCounter() const { return shotCounter_; }

private:
    int32_t shotCounter_ = 0;
};

} // namespace g
