#include "tools/gameserver/table_game.h"

#include "game/physics/ball_trace_line.h"
#include "game/physics/ball_type.h"
#include "game/physics/shot_evaluator.h"
#include "tools/datagen/table/table_description.h"
#include "tools/gameserver/table_solver.h"

#include <algorithm>
#include <string>

namespace gs {

namespace {

// Frames of the replay as a client plays them; the solver steps in whole ticks, so the
// frame's length changes nothing of where the balls come to rest.
constexpr float kReplayFrame = 1.0f / 60.0f;
// Two minutes of simulated time: far beyond any shot the table allows, so a record that
// never settles ends the replay instead of the server.
constexpr int kReplayFrameLimit = 120 * 60;
constexpr int32_t kGameTypeColours = 5;

// A ball resting on its spot: its centre at the solver's own radius above the cloth, which
// the table's text may have put a 16.16 step below the description's.
g::FixedVector SpotOf(const datagen::BallPlace& place, const g::SnookerSolver& solver)
{
    return {g::FloatToFixed(place.x), solver.GetConstants().ballRadius, g::FloatToFixed(place.z)};
}

std::vector<std::array<float, 3>> StartingPlaces()
{
    std::vector<std::array<float, 3>> places;
    for (const datagen::BallPlace& place : datagen::StartingBalls())
        places.push_back({place.x, datagen::table::kBallRadius, place.z});
    return places;
}

} // namespace

TableGame::TableGame(int32_t gameType) : solver_(new g::SnookerSolver), gameType_(gameType)
{
    BuildTableSolver(*solver_);
    solver_->Start();
    judge_ = std::make_unique<FrameJudge>(solver_, StartingPlaces());
}

TableGame::~TableGame() = default;

bool TableGame::OnTable(int32_t ball) const
{
    const g::SnookerSolver::Ball* b = solver_->GetBall(ball);
    return b && b->pocket < 0 && b->position.y.raw >= 0;
}

void TableGame::RackBalls()
{
    const std::vector<datagen::BallPlace> places = datagen::StartingBalls();
    for (int32_t i = 0; i < kBallCount && i < static_cast<int32_t>(places.size()); ++i) {
        // The colours game is played without the reds: they wait under the table.
        const bool off = gameType_ == kGameTypeColours && i > 0 && i < kFirstColourBall;
        const g::FixedVector spot = SpotOf(places[static_cast<size_t>(i)], *solver_);
        solver_->SetBallPositionFixed(i, off ? g::FixedVector{spot.x, g::Fixed(-65536), spot.z} : spot);
        solver_->SetBallPotted(i, off);
    }
    solver_->ClearMarks();
}

void TableGame::StartFrame(int32_t firstSeat, int32_t seats)
{
    RackBalls();
    restLine_.clear();
    shots_ = 0;
    judge_->StartFrame(seats, firstSeat, g::FirstBallOnType(gameType_));
}

bool TableGame::PlaceBall(int32_t ball, const g::FixedVector& position)
{
    if (ball != 0 || !judge_->CueBallInHand())
        return false;
    float at[3];
    g::FixedToFloats(position, at);
    return solver_->PlaceBall(ball, at, -1);
}

TableGame::Verdict TableGame::PlayShot(int32_t ball, const g::FixedVector& point, const g::FixedVector& dir,
                                       g::Fixed force, int32_t seed, int32_t bookedBallType)
{
    ++shots_;
    const int32_t striker = judge_->Striker();
    const std::array<int32_t, kSeats> before = Scores();
    judge_->BeforeShot(bookedBallType);
    solver_->ClearMarks();
    solver_->StrikeAndNotify(ball, point, dir, force, static_cast<uint32_t>(seed));
    for (int frame = 0; frame < kReplayFrameLimit; ++frame) {
        solver_->Update(kReplayFrame);
        if (!solver_->IsAnyBallMoving() && !solver_->IsShotInProgress())
            break;
    }
    // Where the balls came to rest, before the rules put any back: what every client's own
    // replay of the shot shows before the corrections reach it.
    restLine_ = g::BallTraceLine(*solver_, 0);
    restLine_.erase(0, 1);

    Verdict verdict;
    verdict.chat = judge_->Judge();
    solver_->ClearMarks();
    const std::array<int32_t, kSeats> after = Scores();
    for (int32_t s = 0; s < kSeats; ++s) {
        const int32_t gained = after[static_cast<size_t>(s)] - before[static_cast<size_t>(s)];
        if (s == striker)
            verdict.points = gained;
        else
            verdict.foul += gained;
    }
    verdict.changeTurn = judge_->Striker() != striker;
    verdict.finish = judge_->Over();
    verdict.cueBallInHand = judge_->CueBallInHand();
    return verdict;
}

void TableGame::PassTurn(int32_t seat) { judge_->PassTurn(seat); }

std::array<int32_t, TableGame::kSeats> TableGame::Scores() const
{
    std::array<int32_t, kSeats> scores{};
    for (int32_t s = 0; s < kSeats; ++s)
        scores[static_cast<size_t>(s)] = judge_->Score(s);
    return scores;
}

std::vector<g::FixedVector> TableGame::Positions() const
{
    std::vector<g::FixedVector> positions;
    for (int32_t i = 0; i < solver_->GetBallCount(); ++i) {
        g::FixedVector at;
        solver_->GetBallPositionFixed(i, at);
        if (!OnTable(i))
            at = {at.x, g::Fixed(-65536), at.z};
        positions.push_back(at);
    }
    return positions;
}

std::string TableGame::TraceLine(int32_t number) const
{
    return restLine_.empty() ? g::BallTraceLine(*solver_, number) : std::to_string(number) + restLine_;
}

} // namespace gs
