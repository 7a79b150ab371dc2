// The judging of a shot without a server: the solver's events fill the shot's record while
// the balls run, and once they rest the rules evaluator decides; the referee applies the
// verdict to the scores, breaks, turn and ball on, re-spots the colours, looks for
// snookers and angled cue balls, ends the frame and tells the system chat.
#include "game/referee/snooker_game_referee.h"

#include "base/xRand.h"
#include "game/physics/baulk.h"
#include "game/physics/snooker_solver.h"
#include "game/table/game_callbacks.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_room.h"
#include "game/table/snooker_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace g {

namespace {

// Balls closer than this count as touching.
constexpr float kTouchingGap = 0.0001f;

// The places the search for the cue ball's view tries in the D: along the baulk line,
// round the arc, then a grid over the half circle behind the line.
constexpr float kBaulkLineStep = 0.05f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kArcStep = 0.17453292f;   // 10 degrees
// The grid starts one step behind the baulk line, since the line itself has been tried by then.
constexpr float kGridFirstZ = kBaulkLineZ - kBaulkLineStep;
constexpr float kGridLastZ = kBaulkLineZ - kDRadius;
constexpr float kGridStep = 0.1f;

// One line for the system chat, posted when the judging is done.
struct EvaluationChatLine {
    int32_t lead;
    // The part after kChatPrefix: XFouled becomes UI.Game.SystemChatMessages.XFouled. It is a bare
    // pointer, so it must point to text that outlives the line, as the literals used here do.
    const char16_t* key;
    std::vector<std::u16string> args;
    bool freeBall;   // withheld when the shot ends the frame
};

constexpr char16_t kChatPrefix[] = u"UI.Game.SystemChatMessages.";

// Without a chat callback the line is dropped silently.
void PostEvaluationChat(const EvaluationChatLine& line)
{
    if (GameCallbacks.systemChat)
        GameCallbacks.systemChat(line.lead, std::u16string(kChatPrefix) + line.key, line.args);
}

} // namespace

// Turns a ball's index into its type. No table, an index out of range and an empty slot all give
// -1, which is also the shot record's mark for no ball, so callers store the result unchecked.
int32_t SnookerGameReferee::BallValueOf(int32_t ball) const
{
    if (!table_ || ball < 0 || size_t(ball) >= table_->balls.size() || !table_->balls[size_t(ball)])
        return -1;
    return table_->balls[size_t(ball)]->Type;
}

// Answers false when there is no table or solver to ask.
bool SnookerGameReferee::IsPotted(int32_t ball) const
{
    bool moving = false, potted = false;
    if (table_ && table_->solver)
        table_->solver->GetBallState(ball, moving, potted);
    return potted;
}

// --- the solver's events -----------------------------------------------------------------

void SnookerGameReferee::OnCueHit(const CueHitEvent& event)
{
    if (!table_ || !table_->solver)
        return;
    const SnookerSolver& solver = *table_->solver;
    bool touching = false;
    for (int32_t i = 0; i < solver.GetBallCount(); ++i) {
        // The struck ball is skipped, or it would be compared with itself.
        if (i == event.ball || solver.BallGap(event.ball, i) >= kTouchingGap)
            continue;
        touching = true;
        // A nominated ball that the cue ball rests against counts as hit.
        if (BallValueOf(i) == shot.BookedBallType)
            shot.FirstBallType = shot.BookedBallType;
    }
    if (touching) {
        // Resting against a ball is not the same as playing into it. The ghost ball search finds
        // the ball ahead in the cue's direction, and its type is recorded only if it is also one
        // the cue ball touches; a shot played away leaves TouchingBallKickType as it was.
        int ahead = -1;
        float centre[3];
        if (solver.FindGhostBall(ahead, centre, event.ball, event.direction) &&
            solver.BallGap(event.ball, ahead) < kTouchingGap)
            shot.TouchingBallKickType = BallValueOf(ahead);
    }
    // OnBallHit uses this index to tell the cue ball from the ball it met, so the cue hit has to
    // be handled before the first collision.
    shot.CueBallIdx = event.ball;
    shot.CueBallType = BallValueOf(event.ball);
}

void SnookerGameReferee::OnBallHit(const BallHitEvent& event)
{
    // FirstBallType doubles as the mark that a first contact exists. Later collisions are ignored,
    // and so are all of them when OnCueHit has already credited a touching nominated ball.
    if (shot.FirstBallType >= 0)
        return;
    // The cue ball may be either half of the pair, so the other one is taken.
    shot.FirstBallIdx = event.first == shot.CueBallIdx ? event.second : event.first;
    shot.FirstBallType = BallValueOf(shot.FirstBallIdx);
}

void SnookerGameReferee::OnCushionHit(const CushionHitEvent&)
{
    // Only a cushion met before the first ball counts.
    if (shot.FirstBallType < 0)
        shot.FromSide = true;
}

void SnookerGameReferee::OnPocket(int32_t ball)
{
    const int32_t value = BallValueOf(ball);
    uint32_t code = static_cast<uint32_t>(shot.ShotBallcode);
    // Adds one inside the bits of the red count and masks the sum, so a carry cannot spill into
    // the colour bits. Two reds and a blue in one shot give a count of 2 with blue's bit set; a
    // colour's bit records that it fell, not how often.
    if (value == EBallType_Red)
        code = (code & ~kPottedRedsMask) | ((code + 1) & kPottedRedsMask);
    else if (IsColour(value))
        code |= PottedColourBit(value);
    else if (value == EBallType_Cue)
        code |= kPottedCueBallBit;
    shot.ShotBallcode = static_cast<int32_t>(code);
}

// --- counting ----------------------------------------------------------------------------

bool SnookerGameReferee::NoBallsBelow(int32_t value) const
{
    // Looks from red up to, but not including, value. Asked about pink, it is true once the reds
    // and the colours up to blue are gone.
    for (int32_t v = EBallType_Red; v < value; ++v)
        if (CountBallsOnTable(v) > 0)
            return false;
    return true;
}

// Four players are compared as two teams. Any other count but two gives 0, so in solo practice a
// lead cannot end the frame.
int32_t SnookerGameReferee::GetScoreDifference() const
{
    if (NumPlayers == 2)
        return std::abs(players[0].Score - players[1].Score);
    if (NumPlayers == 4)
        return std::abs(GetTeamScore(1) - GetTeamScore(0));
    return 0;
}

// Not the same as a difference of 0: with a single player this is false, so solo practice does not
// get a re-spotted black.
bool SnookerGameReferee::IsScoreTied() const
{
    if (NumPlayers == 2)
        return players[0].Score == players[1].Score;
    if (NumPlayers == 4)
        return GetTeamScore(0) == GetTeamScore(1);
    return false;
}

void SnookerGameReferee::CountBreak(PlayerCounters& player, int32_t value) const
{
    // Tested from the highest band down, so a break lands in one counter: 147 in Num147, 120 in
    // NumCenturies, 45 in NumBreak30_59. Below 30 nothing is counted.
    if (value >= 147)
        ++player.Num147;
    else if (value >= 100)
        ++player.NumCenturies;
    else if (value >= 60)
        ++player.NumBreak60_99;
    else if (value >= 30)
        ++player.NumBreak30_59;
}

// --- snookers ----------------------------------------------------------------------------

bool SnookerGameReferee::CheckSnookered(bool keep)
{
    // Works by elimination. The caller raises both flags first, and this only lowers them as it
    // finds a ball on with an open or unangled path. Repeated calls therefore add up: one good
    // view clears a flag for all the places tried. The caller must also have checked the table and
    // solver.
    const SnookerSolver& solver = *table_->solver;
    float nearest = 1e38f;
    int32_t masking = -1;
    for (int32_t i = 0; i < int32_t(table_->balls.size()) && i < solver.GetBallCount(); ++i) {
        const int32_t value = BallValueOf(i);
        if (i == CueBall || IsPotted(i))
            continue;
        // With any colour on, everything but the reds is a target; otherwise just the balls of the
        // type on.
        if (shot.AnyColor ? value == EBallType_Red : value != shot.BallOnType)
            continue;
        bool blocked = true, angled = false;
        const int32_t first = solver.CheckShotPath(blocked, angled, CueBall, i);
        if (!blocked) {
            shot.Snooker = false;
        } else if (first >= 0 && first != CueBall) {
            // Of the balls that stand first in a blocked path, the one nearest the cue ball is
            // kept as the masking ball: with gaps of 0.3 and 0.1, the second.
            const float gap = solver.BallGap(CueBall, first);
            if (gap < nearest) {
                nearest = gap;
                masking = first;
            }
        }
        if (!angled)
            shot.AngledBall = false;
    }
    // Trial places pass false, so the masking ball stays that of the cue ball's real position.
    if (keep)
        shot.EffectiveMaskingBallType = masking >= 0 ? BallValueOf(masking) : -1;
    // A snooker takes precedence.
    if (shot.Snooker)
        shot.AngledBall = false;
    return shot.Snooker;
}

void SnookerGameReferee::SearchDForView()
{
    SnookerSolver& solver = *table_->solver;
    float at[3] = {};
    solver.GetBallPosition(CueBall, at);
    // Trial places keep the cue ball's present height and vary just x and z. The ball is left at
    // the last place tried; UpdateSnookerFlags puts it back.
    const float height = at[1];
    // False once a place leaves the cue ball neither snookered nor angled.
    auto keepLooking = [&](float x, float z) {
        // Tested before moving anything, so a view already clear from the real position ends the
        // search at its first call.
        if (!shot.Snooker && !shot.AngledBall)
            return false;
        const float place[3] = {x, height, z};
        // A place the solver refuses proves nothing, so the flags stand and the search goes on.
        if (solver.PlaceBall(CueBall, place, CueBall))
            CheckSnookered(false);
        return shot.Snooker || shot.AngledBall;
    };
    for (float x = kDRadius; x >= 0.0f; x -= kBaulkLineStep)
        if (!keepLooking(x, kBaulkLineZ) || !keepLooking(-x, kBaulkLineZ))
            return;
    // Both ends of the sweep lie on the baulk line, where the first loop has been, so losing the
    // last step to float rounding costs nothing. The middle, at angle 0, is the D's deepest point.
    for (float a = -kHalfPi; a <= kHalfPi; a += kArcStep)
        if (!keepLooking(kDRadius * std::sin(a), kBaulkLineZ - kDRadius * std::cos(a)))
            return;
    for (float z = kGridFirstZ; z > kGridLastZ; z -= kGridStep)
        for (float x = -kDRadius; x <= kDRadius; x += kGridStep) {
            // The grid spans a rectangle; places in its corners outside the half circle are
            // skipped.
            const float place[3] = {x, height, z};
            if (IsInsideD(place) && !keepLooking(x, z))
                return;
        }
}

void SnookerGameReferee::UpdateSnookerFlags()
{
    if (!table_ || !table_->solver || CueBall < 0)
        return;
    SnookerSolver& solver = *table_->solver;
    // Both flags start raised because CheckSnookered can only lower them.
    shot.Snooker = true;
    shot.AngledBall = true;
    float at[3] = {};
    solver.GetBallPosition(CueBall, at);
    CheckSnookered(true);
    // Other places matter only while the cue ball is in hand inside the D; otherwise the spot
    // where it lies decides.
    if (IsInsideD(at) && EnableDragBall)
        SearchDForView();
    solver.SetBallPosition(CueBall, at);
}

// --- the balls after a shot --------------------------------------------------------------

void SnookerGameReferee::ArrangeColours(int32_t lowest, bool force)
{
    // lowest is the lowest type that belongs on the table. With it at black, a potted black comes
    // back and the yellow to pink still standing are taken off. force puts the cue ball in hand
    // even when it was not potted.
    if (!table_ || !table_->solver)
        return;
    SnookerSolver& solver = *table_->solver;
    if (force || IsPotted(CueBall)) {
        if (SnookerBall* cue = table_->GetBall(CueBall))
            cue->Respot(CueBall);
        EnableDragBall = true;
    }
    // A red never comes back: a foul that pots the last red leaves the lowest at the red,
    // and only the colours potted in it return.
    const int32_t respotFrom = std::max(lowest, int32_t(EBallType_Yellow));
    for (int32_t i = 0; i < int32_t(table_->balls.size()) && i < solver.GetBallCount(); ++i) {
        SnookerBall* ball = table_->GetBall(i);
        if (!ball)
            continue;
        const bool potted = IsPotted(i);
        if (potted && ball->Type >= respotFrom) {
            ball->Respot(CueBall);
        } else if (!potted && ball->Type >= EBallType_Yellow && ball->Type <= EBallType_Black && ball->Type < lowest) {
            // Taking a ball off means both lowering it to height -1 and marking it potted; the
            // mark is what makes CheckSnookered pass over it.
            float at[3] = {};
            solver.GetBallPosition(i, at);
            at[1] = -1.0f;
            solver.SetBallPosition(i, at);
            solver.SetBallPotted(i, true);
        }
    }
}

// Clears what the solver's events collect. FirstBallType at -1 is what lets OnBallHit and
// OnCushionHit record again. The player, the ball on and the free ball are left, since the verdict
// has just set them for the next shot.
void SnookerGameReferee::ResetShotRecord()
{
    shot.ShotBallcode = 0;
    shot.CueBallType = -1;
    shot.FromSide = false;
    shot.FirstBallType = -1;
    shot.TouchingBallKickType = -1;
}

// --- the judging -------------------------------------------------------------------------

void SnookerGameReferee::EvaluateShot()
{
    // The server judges every shot of a network game.
    if (!Local || !table_ || !table_->solver || NumPlayers <= 0)
        return;
    SnookerSolver& solver = *table_->solver;
    // Saved now because a change of turn zeroes the break before it is entered in the striker's
    // statistics.
    const int32_t breakBefore = frame.CurrentBreak;
    const int32_t striker = std::clamp(shot.Player, 0, kSeats - 1);
    std::vector<EvaluationChatLine> chat;

    solver.ClearMarks();
    table_->Update();

    // Filled before ArrangeColours and takeBallOn alter the table and the record, so the evaluator
    // sees the shot as it was played.
    ShotEvaluator::Input input;
    input.RedsOnTable = CountBallsOnTable(EBallType_Red) > 0;
    input.AnyColor = shot.AnyColor;
    input.BookedBallType = shot.BookedBallType;
    input.BallOnType = shot.BallOnType;
    input.FirstBallType = shot.FirstBallType;
    input.TouchingBallKickType = shot.TouchingBallKickType;
    input.ShotBallcode = static_cast<uint32_t>(shot.ShotBallcode);
    input.FreeBall = shot.FreeBall;
    input.SnookeredByFreeBall = false;
    ShotEvaluator::Result result;
    evaluator_.Evaluate(result, input);
    ArrangeColours(result.RestoreFromType, false);
    auto takeBallOn = [this](const ShotEvaluator::Result& r) {
        shot.BallOnType = r.NextBallType;
        // The red stays on after a foul; with none left the colours begin.
        if (shot.BallOnType == EBallType_Red && CountBallsOnTable(EBallType_Red) == 0)
            shot.BallOnType = EBallType_Yellow;
        shot.BookedBallType = -1;
        shot.AnyColor = r.bAnyColor;
    };
    // Must come before UpdateSnookerFlags, which looks for views of the new ball on. It also
    // clears the nomination, so the check below reads the old one from input.
    takeBallOn(result);

    // The nominated free ball must not itself hide the ball on.
    if (shot.FreeBall && !NoBallsBelow(EBallType_Pink)) {
        // Skipped once only pink and black can remain. If the nominated ball does the masking, the
        // shot is evaluated again and the new verdict replaces the first before any points are
        // given, so there is no score to undo.
        UpdateSnookerFlags();
        if (shot.Snooker && shot.EffectiveMaskingBallType == input.BookedBallType) {
            input.SnookeredByFreeBall = true;
            result = {};
            evaluator_.Evaluate(result, input);
            takeBallOn(result);
        }
    }

    players[striker].Score += result.AwardedPoints;
    if (result.bChangeTurn) {
        if (result.FoulPoints != 0)
            chat.push_back({1, u"XFouled", {players[striker].Name}, false});
        // The foul points go to the incoming player. The turn wraps round: with four players seat
        // 3 is followed by seat 0, and with one player it returns to the same seat.
        shot.Player = (striker + 1) % NumPlayers;
        players[shot.Player].Score += result.FoulPoints;
        frame.CurrentBreak = 0;
    } else {
        frame.CurrentBreak += result.AwardedPoints;
    }

    shot.FreeBall = false;
    UpdateSnookerFlags();
    bool freeBallOffered = false;
    // False for a single player even after bChangeTurn, so solo breaks are not entered here.
    if (shot.Player != striker) {
        players[striker].HighestBreak = std::max(players[striker].HighestBreak, breakBefore);
        if (room_)
            room_->OnBreakEnded(1.0f, breakBefore);
        CountBreak(players[striker], breakBefore);
        if (result.FoulPoints > 0 && result.bFinish == 0) {
            if (shot.Snooker) {
                shot.FreeBall = freeBallOffered = true;
                chat.push_back({0, u"CueBallSnookered", {}, true});
                chat.push_back({1, u"FreeBall", {players[shot.Player].Name}, true});
            } else if (shot.AngledBall) {
                chat.push_back({0, u"CueBallAngled", {}, false});
                chat.push_back({1, u"RestoreCueBall", {}, false});
            }
        }
    }

    if (solver.NearestBallGap(CueBall) < kTouchingGap)
        chat.push_back({0, u"TouchBall", {}, false});

    bool over = result.bFinish != 0;
    // IsScoreTied needs two or four players, so this is not reached in solo practice.
    if (over && IsScoreTied()) {
        // The black is re-spotted and a random seat breaks off with the cue ball in hand.
        ArrangeColours(EBallType_Black, true);
        shot.BallOnType = EBallType_Black;
        shot.AnyColor = false;
        over = false;
        shot.Player = x::Rand::Shared().Next() % NumPlayers;
    }
    // Read before it is set below, so a flag raised by this shot ends the frame at the next one
    // judged: with just the black left and a lead beyond its value, one more shot is played.
    if (frame.LastShot)
        over = true;
    if (NoBallsBelow(EBallType_Black) && GetScoreDifference() > EBallType_Black)
        frame.LastShot = true;
    // Tested when the turn changes. With 27 points left on the table, a lead of 47 ends the frame
    // and 46 does not.
    if (!over && result.bChangeTurn)
        over = GetScoreDifference() >= GetPointsOnTable() + 20;

    frame.PointsOnTable = GetPointsOnTable();
    int32_t noticedBefore = breakBefore;
    if (over) {
        // The state test keeps the frame from being autosaved twice.
        if (State != ERefereeState_FrameOver) {
            AutosaveReplay();
            State = ERefereeState_FrameOver;
        }
        ShotTimeLimit = 0;
        // Enters the break still running when the frame ends. After a change of turn it is 0,
        // which neither raises HighestBreak nor counts in a band.
        PlayerInfo& atTable = players[std::clamp(shot.Player, 0, kSeats - 1)];
        atTable.HighestBreak = std::max(atTable.HighestBreak, frame.CurrentBreak);
        if (room_)
            room_->OnBreakEnded(1.0f, frame.CurrentBreak);
        CountBreak(atTable, frame.CurrentBreak);
        // Makes before and after equal in the notice below, as the final break has already been
        // reported as ended.
        noticedBefore = frame.CurrentBreak;
        // The frame is decided: no free ball is left to offer.
        if (freeBallOffered)
            shot.FreeBall = false;
    } else {
        ResetShotRecord();
        State = ERefereeState_SelectBall;
        if (!FreeCamera())
            ResetCameraView();
    }
    if (room_)
        room_->OnBreakChanged(1.0f, noticedBefore, frame.CurrentBreak);

    // Posted last because only now is it known whether the frame is over: a foul that ends it is
    // still announced, but the free ball lines are held back.
    for (const EvaluationChatLine& line : chat)
        if (!(over && line.freeBall))
            PostEvaluationChat(line);
}

} // namespace g
