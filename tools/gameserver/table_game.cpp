#include "tools/gameserver/table_game.h"

#include "game/physics/ball_trace_line.h"
#include "game/physics/fixed.h"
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
constexpr int kFirstColour = 16;   // yellow, green, brown, blue, pink, black follow
constexpr uint32_t kCueBallBit = 0x800;
constexpr int32_t kGameTypeColours = 5;

// The first ball the struck ball meets, and the balls that drop.
class ShotWatch : public g::SnookerObserver {
public:
    explicit ShotWatch(int32_t struck) : struck_(struck) {}

    void OnBallHit(const g::BallHitEvent& e) override
    {
        if (first >= 0)
            return;
        if (e.first == struck_)
            first = e.second;
        else if (e.second == struck_)
            first = e.first;
    }
    void OnPocket(int32_t ball) override { potted.push_back(ball); }

    int32_t first = -1;
    std::vector<int32_t> potted;

private:
    int32_t struck_;
};

// A ball resting on its spot: its centre at the solver's own radius above the cloth, which
// the table's text may have put a 16.16 step below the description's.
g::FixedVector SpotOf(const datagen::BallPlace& place, const g::SnookerSolver& solver)
{
    return {g::FloatToFixed(place.x), solver.GetConstants().ballRadius, g::FloatToFixed(place.z)};
}

} // namespace

TableGame::TableGame(int32_t gameType) : solver_(new g::SnookerSolver), gameType_(gameType)
{
    BuildTableSolver(*solver_);
    solver_->Start();
    for (const datagen::BallPlace& place : datagen::StartingBalls()) {
        const float at[3] = {place.x, datagen::table::kBallRadius, place.z};
        solver_->AddBall(at);
    }
}

int32_t TableGame::TypeOf(int32_t ball)
{
    if (ball <= 0)
        return EBallType_Cue;
    return ball < kFirstColour ? EBallType_Red : EBallType_Yellow + (ball - kFirstColour);
}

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
        const bool off = gameType_ == kGameTypeColours && TypeOf(i) == EBallType_Red;
        const g::FixedVector spot = SpotOf(places[static_cast<size_t>(i)], *solver_);
        solver_->SetBallPositionFixed(i, off ? g::FixedVector{spot.x, g::Fixed(-65536), spot.z} : spot);
        solver_->SetBallPotted(i, off);
    }
    solver_->ClearMarks();
}

void TableGame::StartFrame(int32_t firstSeat)
{
    RackBalls();
    restLine_.clear();
    scores_ = {};
    ballOn_ = g::FirstBallOnType(gameType_);
    anyColour_ = false;
    striker_ = firstSeat;
    break_ = 0;
    cueBallInHand_ = true;
    shots_ = 0;
}

bool TableGame::PlaceBall(int32_t ball, const g::FixedVector& position)
{
    if (ball != 0 || !cueBallInHand_)
        return false;
    float at[3];
    g::FixedToFloats(position, at);
    return solver_->PlaceBall(ball, at, -1);
}

// A colour goes back to its own spot, or when that is covered to the highest free one;
// with every spot covered it stays where the solver can put it nearest its own.
void TableGame::Respot(int32_t type)
{
    const std::vector<datagen::BallPlace> places = datagen::StartingBalls();
    const int32_t ball = type == EBallType_Cue ? 0 : kFirstColour + (type - EBallType_Yellow);
    std::vector<int32_t> order = {ball};
    for (int32_t other = kBallCount - 1; other >= kFirstColour; --other)
        if (other != ball)
            order.push_back(other);
    solver_->SetBallPotted(ball, false);
    for (int32_t spot : order) {
        float at[3];
        g::FixedToFloats(SpotOf(places[static_cast<size_t>(spot)], *solver_), at);
        if (solver_->PlaceBall(ball, at, -1))
            return;
    }
    solver_->SetBallPositionFixed(ball, SpotOf(places[static_cast<size_t>(ball)], *solver_));
}

TableGame::Verdict TableGame::PlayShot(int32_t ball, const g::FixedVector& point, const g::FixedVector& dir,
                                       g::Fixed force, int32_t seed, int32_t nextSeat)
{
    ++shots_;
    ShotWatch watch(ball);
    solver_->ClearMarks();
    solver_->AddObserver(&watch);
    solver_->StrikeAndNotify(ball, point, dir, force, static_cast<uint32_t>(seed));
    for (int frame = 0; frame < kReplayFrameLimit; ++frame) {
        solver_->Update(kReplayFrame);
        if (!solver_->IsAnyBallMoving() && !solver_->IsShotInProgress())
            break;
    }
    solver_->RemoveObserver(&watch);
    // Where the balls came to rest, before the rules put any back: what every client's own
    // replay of the shot shows before the corrections reach it.
    restLine_ = g::BallTraceLine(*solver_, 0);
    restLine_.erase(0, 1);

    g::ShotEvaluator::Input input;
    for (int32_t i = 1; i < kFirstColour; ++i)
        input.RedsOnTable = input.RedsOnTable || OnTable(i);
    input.AnyColor = anyColour_;
    input.BallOnType = anyColour_ ? EBallType_None : ballOn_;
    input.FirstBallType = watch.first >= 0 ? TypeOf(watch.first) : EBallType_None;
    // After a red the striker may take any colour: the one met first is the one chosen.
    input.BookedBallType = anyColour_ ? std::max<int32_t>(input.FirstBallType, EBallType_Yellow) : ballOn_;
    for (int32_t potted : watch.potted) {
        const int32_t type = TypeOf(potted);
        if (type == EBallType_Cue)
            input.ShotBallcode |= kCueBallBit;
        else if (type == EBallType_Red)
            input.ShotBallcode = (input.ShotBallcode & ~0x1Fu) | std::min<uint32_t>((input.ShotBallcode & 0x1F) + 1, 0x1F);
        else
            input.ShotBallcode |= 1u << (type + 3);
    }
    g::ShotEvaluator::Result result;
    evaluator_.Evaluate(result, input);

    for (int32_t potted : watch.potted) {
        const int32_t type = TypeOf(potted);
        if (type >= EBallType_Yellow && (input.RedsOnTable || input.AnyColor || type >= result.RestoreFromType))
            Respot(type);
    }
    cueBallInHand_ = (input.ShotBallcode & kCueBallBit) != 0;
    if (cueBallInHand_)
        Respot(EBallType_Cue);
    solver_->ClearMarks();

    Verdict verdict;
    verdict.points = result.AwardedPoints;
    verdict.foul = result.FoulPoints;
    verdict.changeTurn = result.bChangeTurn;
    verdict.finish = result.bFinish != 0;
    verdict.cueBallInHand = cueBallInHand_;
    scores_[static_cast<size_t>(striker_ & 3)] += std::max(result.AwardedPoints, 0);
    if (result.FoulPoints > 0)
        scores_[static_cast<size_t>(nextSeat & 3)] += result.FoulPoints;
    ballOn_ = result.NextBallType;
    anyColour_ = result.bAnyColor;
    if (result.bChangeTurn) {
        striker_ = nextSeat;
        break_ = 0;
    } else {
        break_ += result.AwardedPoints;
    }
    return verdict;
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
