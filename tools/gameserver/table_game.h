#pragma once
// One table's frame as the server keeps it: its own solver on the default table, the
// balls, and the game's own referee judging every struck shot (the scores of the four
// seats, the ball on, the free ball, the turn and the break are the referee's).
#include "game/physics/fixed.h"
#include "game/physics/snooker_solver.h"
#include "tools/gameserver/judging.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gs {

class TableGame {
public:
    static constexpr int kBallCount = 22;   // the cue ball, 15 reds, six colours
    static constexpr int kSeats = 4;        // a seat is team + 2 × index

    // What one shot came to.
    struct Verdict {
        int32_t points = 0;      // to the striker's side
        int32_t foul = 0;        // to the other side
        bool changeTurn = false;
        bool finish = false;     // the rules' end of the frame
        bool cueBallInHand = false;
        std::vector<SystemChatLine> chat;
    };

    explicit TableGame(int32_t gameType);
    ~TableGame();

    // Racks the balls and starts a frame of two or four seats afresh; the seat to strike
    // first. The names go into the referee's chat lines.
    void StartFrame(int32_t firstSeat, int32_t seats = 2);
    void SetName(int32_t seat, const std::u16string& name) { judge_->SetName(seat, name); }
    // A ball placed by hand, before the shot; false for a ball or place that is refused.
    bool PlaceBall(int32_t ball, const g::FixedVector& position);
    // Strikes the record's ball, runs the solver until every ball rests (within a
    // bound of simulated time) and has the referee judge the stroke with the ball the
    // striker nominated; the trace gets the shot's line.
    Verdict PlayShot(int32_t ball, const g::FixedVector& point, const g::FixedVector& dir, g::Fixed force,
                     int32_t seed, int32_t bookedBallType);
    // The turn passes without a shot.
    void PassTurn(int32_t seat);

    // Element i is ball i: on the bed its centre, off it a negative height.
    std::vector<g::FixedVector> Positions() const;
    std::array<int32_t, kSeats> Scores() const;
    int32_t Score(int32_t seat) const { return judge_->Score(seat & 3); }
    int32_t BallOn() const { return judge_->BallOn(); }
    bool AnyColour() const { return judge_->AnyColour(); }
    bool FreeBall() const { return judge_->FreeBall(); }
    int32_t Striker() const { return judge_->Striker(); }
    int32_t Break() const { return judge_->Break(); }
    bool CueBallInHand() const { return judge_->CueBallInHand(); }
    int32_t Shots() const { return shots_; }
    g::FrameStateHost::PlayerCounters Counters(int32_t seat) const { return judge_->Counters(seat); }
    // The balls where the last shot left them at rest, before any was put back, as one
    // line of the solver's trace: the number, then per ball on the bed its raw 16.16 x, y
    // and z, per ball off it "potted". Before a shot, the balls as they stand.
    std::string TraceLine(int32_t number) const;

    FrameJudge& Judge() { return *judge_; }
    g::SnookerSolver& Solver() { return *solver_; }

private:
    void RackBalls();
    bool OnTable(int32_t ball) const;

    x::H<g::SnookerSolver> solver_;
    std::unique_ptr<FrameJudge> judge_;
    int32_t gameType_;
    int32_t shots_ = 0;
    std::string restLine_;   // the last rest's trace line after its number
};

} // namespace gs
