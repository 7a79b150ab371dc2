#pragma once
// One table's frame as the server keeps it: its own solver on the default table, the
// balls, the scores of the four seats, the ball on, the turn and the break. It plays
// every struck shot on the solver and judges it with the game's own rules.
#include "game/physics/shot_evaluator.h"
#include "game/physics/snooker_solver.h"

#include <array>
#include <cstdint>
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
    };

    explicit TableGame(int32_t gameType);

    // Racks the balls and starts the scores, the ball on and the break afresh; the seat
    // to strike first.
    void StartFrame(int32_t firstSeat);
    // A ball placed by hand, before the shot; false for a ball or place that is refused.
    bool PlaceBall(int32_t ball, const g::FixedVector& position);
    // Strikes the record's ball, runs the solver until every ball rests (within a
    // bound of simulated time), judges the stroke and passes the turn to nextSeat when
    // it changes; the trace gets the shot's line.
    Verdict PlayShot(int32_t ball, const g::FixedVector& point, const g::FixedVector& dir, g::Fixed force,
                     int32_t seed, int32_t nextSeat);

    // Element i is ball i: on the bed its centre, off it a negative height.
    std::vector<g::FixedVector> Positions() const;
    const std::array<int32_t, kSeats>& Scores() const { return scores_; }
    int32_t Score(int32_t seat) const { return scores_[static_cast<size_t>(seat & 3)]; }
    int32_t BallOn() const { return ballOn_; }
    int32_t Striker() const { return striker_; }
    int32_t Break() const { return break_; }
    bool CueBallInHand() const { return cueBallInHand_; }
    int32_t Shots() const { return shots_; }
    // The balls where the last shot left them at rest, before any was put back, as one
    // line of the solver's trace: the number, then per ball on the bed its raw 16.16 x, y
    // and z, per ball off it "potted". Before a shot, the balls as they stand.
    std::string TraceLine(int32_t number) const;

private:
    void RackBalls();
    void Respot(int32_t type);
    bool OnTable(int32_t ball) const;
    static int32_t TypeOf(int32_t ball);

    x::H<g::SnookerSolver> solver_;
    g::ShotEvaluator evaluator_;
    int32_t gameType_;
    std::array<int32_t, kSeats> scores_{};
    int32_t ballOn_ = 1;
    bool anyColour_ = false;
    int32_t striker_ = 0;
    int32_t break_ = 0;
    bool cueBallInHand_ = true;
    int32_t shots_ = 0;
    std::string restLine_;   // the last rest's trace line after its number
};

} // namespace gs
