#pragma once
// A network table's shots judged by the game's own referee, exactly as it judges a
// practice shot: a table without a scene whose ball objects are bound to the server's
// solver, the referee's shot record filled by the solver's events while the balls run,
// and its verdict once they rest (scores, breaks, fouls, free ball, snookers, re-spots,
// the touching ball, the re-spotted black and the end of the frame). The system-chat
// lines it posts go to the table's players.
#include "base/xSmartPtr.h"
#include "game/physics/shot_evaluator.h"
#include "game/table/frame_state_host.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace g {
class SnookerGameReferee;
class SnookerSolver;
class SnookerTable;
} // namespace g

namespace zo {
class Node;
}

namespace gs {

// The ball numbers: the cue ball 0, the reds 1 to 15, then yellow to black.
constexpr int32_t kFirstColourBall = 16;

// A line of the system chat: its key in the text table and the texts for its "%s".
struct SystemChatLine {
    std::u16string key;
    std::vector<std::u16string> args;
    bool operator==(const SystemChatLine&) const = default;
};

class FrameJudge {
public:
    static constexpr int32_t kSeats = 4;

    // The solver gets one ball a place, in order (the cue ball, the reds, the colours
    // yellow to black), the types following the same order; each rests on the cloth at
    // the solver's own radius, whatever the place's height.
    FrameJudge(const x::H<g::SnookerSolver>& solver, const std::vector<std::array<float, 3>>& places);
    ~FrameJudge();
    FrameJudge(const FrameJudge&) = delete;
    FrameJudge& operator=(const FrameJudge&) = delete;

    // A frame of two or four seats starts with the balls as they stand: every score 0, the
    // ball on given, firstSeat to strike with the cue ball in hand.
    void StartFrame(int32_t seats, int32_t firstSeat, int32_t ballOn);
    void SetName(int32_t seat, const std::u16string& name);

    // Before the stroke: the ball the striker nominated (-1 none), and a clean record.
    void BeforeShot(int32_t bookedBallType);
    // Once every ball rests: the referee's verdict; the lines it posted come back.
    std::vector<SystemChatLine> Judge();
    // The turn passes to the seat without a shot: a shot time that ran out.
    void PassTurn(int32_t seat);

    int32_t Score(int32_t seat) const;
    int32_t Striker() const;
    int32_t BallOn() const;
    bool AnyColour() const;
    bool FreeBall() const;
    int32_t Break() const;
    bool Over() const;
    bool CueBallInHand() const;
    int32_t PointsOnTable() const;
    // The seat's score, highest break and breaks of this frame, as the referee counts them.
    g::FrameStateHost::PlayerCounters Counters(int32_t seat) const;

    g::SnookerGameReferee& Referee() { return *referee_; }

private:
    std::unique_ptr<g::SnookerGameReferee> referee_;
    x::H<g::SnookerTable> table_;
    std::vector<x::H<zo::Node>> nodes_;
};

} // namespace gs
