/*
 * Runs the game's referee for a table that has no scene, one shot at a time. The constructor
 * builds the balls and ties them to the solver; StartFrame clears the scores, BeforeShot opens a
 * clean shot record, and Judge evaluates it once the solver has run. The getters read the
 * referee's own state, so between shots they show the last verdict. The chat callback is shared by
 * the whole process, which is why Judge borrows it under a lock.
 */
#include "tools/gameserver/judging.h"

#include "base/xMatrix.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoNode.h"
#include "game/physics/snooker_solver.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/game_callbacks.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_table.h"

#include <algorithm>
#include <mutex>

namespace gs {

namespace {


// Number 16 gives yellow and 21 gives the type five after it, so the colours' types must follow
// one another in the order of the ball numbers.
int32_t TypeOf(int32_t ball)
{
    if (ball <= 0)
        return EBallType_Cue;
    return ball < kFirstColourBall ? EBallType_Red : EBallType_Yellow + (ball - kFirstColourBall);
}

// The referee posts its lines through the game's one callback table: the judges of all
// servers in the process take turns at it.
std::mutex collectingMutex;
// Set only while a Judge holds the mutex, and null otherwise.
std::vector<SystemChatLine>* collecting = nullptr;

void Collect(int32_t, const std::u16string& key, const std::vector<std::u16string>& args)
{
    if (collecting)
        collecting->push_back({key, args});
}

} // namespace

// A ball's index in the table is its number, so the places must come with the cue ball first;
// CueBall is set to 0 on that ground.
FrameJudge::FrameJudge(const x::H<g::SnookerSolver>& solver, const std::vector<std::array<float, 3>>& places)
    : referee_(std::make_unique<g::SnookerGameReferee>()), table_(new g::SnookerTable)
{
    table_->solver = solver;
    for (size_t i = 0; i < places.size(); ++i) {
        // A ball of the game on a bare node: the node's matrix gives the ball its spot.
        x::H<zo::Node> node(new zo::Node);
        x::H<zo::MatrixC> control(new zo::MatrixC);
        x::Matrix4x4 at;
        at.m[3][0] = places[i][0], at.m[3][1] = places[i][1], at.m[3][2] = places[i][2];
        control->SetMatrix(at);
        node->SetControl(control.GetPtr());
        x::H<g::SnookerBall> ball(new g::SnookerBall);
        ball->Type = TypeOf(static_cast<int32_t>(i));
        node->SetNodeControl(ball.GetPtr());
        ball->Bind(solver.GetPtr());
        table_->balls.push_back(ball);
        // The judge keeps a handle to each node beside the table's handle to its ball.
        nodes_.push_back(node);
    }
    referee_->ReplayAutoSave = false;
    referee_->SetTable(table_.GetPtr());
    referee_->CueBall = 0;
    // Judged as the practice referee judges: it keeps every count itself.
    referee_->Local = true;
}

FrameJudge::~FrameJudge()
{
    // Members would go in reverse order, the referee last; it was given a plain pointer to the
    // table, so it goes first, while the table still exists.
    referee_.reset();
}

void FrameJudge::StartFrame(int32_t seats, int32_t firstSeat, int32_t ballOn)
{
    g::SnookerGameReferee& r = *referee_;
    // Any number of seats but 4 makes a frame of two.
    r.NumPlayers = seats == 4 ? 4 : 2;
    // The cast limits the reset to the counters; what PlayerInfo holds beyond them stays from
    // frame to frame.
    for (g::SnookerGameReferee::PlayerInfo& p : r.players)
        static_cast<g::FrameStateHost::PlayerCounters&>(p) = {};
    r.frame = {};
    // Counted from the balls as they stand, so they must be in place before the frame starts.
    r.frame.PointsOnTable = r.GetPointsOnTable();
    r.shot = {};
    // A seat beyond the frame is pulled in: seat 3 in a frame of two becomes 1.
    r.shot.Player = std::clamp(firstSeat, 0, r.NumPlayers - 1);
    r.shot.BallOnType = ballOn;
    // Here -1 means no ball; 0 would not do, as it is the cue ball's index.
    r.shot.BookedBallType = r.shot.CueBallType = r.shot.FirstBallType = r.shot.FirstBallIdx = -1;
    r.shot.TouchingBallKickType = -1;
    r.shot.CueBallIdx = 0;
    r.EnableDragBall = true;
    r.State = g::ERefereeState_SelectBall;
}

void FrameJudge::SetName(int32_t seat, const std::u16string& name)
{
    if (seat >= 0 && seat < kSeats)
        referee_->players[seat].Name = name;
}

// Must come before the solver moves the balls, since it wipes what the last shot left in the
// record. The striker, the ball on, AnyColor and FreeBall are kept, for they come from the last
// verdict and this shot is judged by them.
void FrameJudge::BeforeShot(int32_t bookedBallType)
{
    g::SnookerGameReferee& r = *referee_;
    // What the referee sets when its own player strikes.
    r.shot.BookedBallType = bookedBallType >= EBallType_Red && bookedBallType <= EBallType_Black ? bookedBallType : -1;
    // A nomination counts only when there is a choice; otherwise the ball on replaces whatever the
    // striker named.
    if (!r.shot.AnyColor && !r.shot.FreeBall)
        r.shot.BookedBallType = r.shot.BallOnType;
    r.shot.ShotBallcode = 0;
    r.shot.CueBallType = -1;
    r.shot.FromSide = false;
    r.shot.FirstBallType = r.shot.FirstBallIdx = -1;
    r.shot.TouchingBallKickType = -1;
    r.EnableDragBall = false;
    r.State = g::ERefereeState_ShotRunning;
}

std::vector<SystemChatLine> FrameJudge::Judge()
{
    g::SnookerGameReferee& r = *referee_;
    std::vector<SystemChatLine> lines;
    // Held through the whole evaluation, so that another table's lines cannot land in this list.
    std::lock_guard lock(collectingMutex);
    const auto saved = g::GameCallbacks.systemChat;
    collecting = &lines;
    g::GameCallbacks.systemChat = &Collect;
    r.EvaluateShot();
    // The earlier callback is put back and the pointer cleared before the list it points to leaves
    // this method.
    g::GameCallbacks.systemChat = saved;
    collecting = nullptr;
    return lines;
}

// The seat is clamped to the frame's players, and the break returns to 0 because the next striker
// starts one of his own.
void FrameJudge::PassTurn(int32_t seat)
{
    g::SnookerGameReferee& r = *referee_;
    r.shot.Player = std::clamp(seat, 0, r.NumPlayers - 1);
    r.frame.CurrentBreak = 0;
    r.shot.FreeBall = false;
}

int32_t FrameJudge::Score(int32_t seat) const
{
    // The bound is the four seats and not the frame's players, so in a frame of two seats 2 and 3
    // are still read.
    return seat >= 0 && seat < kSeats ? referee_->players[seat].Score : 0;
}

int32_t FrameJudge::Striker() const { return referee_->shot.Player; }
int32_t FrameJudge::BallOn() const { return referee_->shot.BallOnType; }
bool FrameJudge::AnyColour() const { return referee_->shot.AnyColor; }
bool FrameJudge::FreeBall() const { return referee_->shot.FreeBall; }
int32_t FrameJudge::Break() const { return referee_->frame.CurrentBreak; }
bool FrameJudge::Over() const { return referee_->State == g::ERefereeState_FrameOver; }
// True from StartFrame until BeforeShot clears it; after that the referee decides.
bool FrameJudge::CueBallInHand() const { return referee_->EnableDragBall; }
int32_t FrameJudge::PointsOnTable() const { return referee_->GetPointsOnTable(); }

g::FrameStateHost::PlayerCounters FrameJudge::Counters(int32_t seat) const
{
    if (seat < 0 || seat >= kSeats)
        return {};
    // Copies only the counters part, so the caller cannot change the referee's through it.
    return referee_->players[seat];
}

} // namespace gs
