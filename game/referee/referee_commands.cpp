// What the server makes the referee do: the turn's mode, the other side's aim and shot,
// corrected positions, scores, the turn, the frames and the shot clock. The server
// decides; the referee mirrors it and notes every command that moves balls or changes
// the turn in its log. Values from the server are checked before they reach the
// solver: a command that cannot apply is dropped with a "^1" line.
#include "game/referee/snooker_game_referee.h"

#include "base/xClock.h"
#include "base/xFormat.h"
#include "game/physics/snooker_solver.h"
#include "game/table/ball_positions.h"
#include "game/table/game_callbacks.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_room.h"
#include "game/table/snooker_table.h"

#include <cmath>

namespace g {

namespace {

bool UsablePosition(float x, float y, float z)
{
    // The finite test is needed for NaN, which compares false with everything and would slip past
    // the limit. A value of exactly kMaxPosition on either side of zero is accepted.
    for (float v : {x, y, z})
        if (!std::isfinite(v) || std::fabs(v) > SnookerGameReferee::kMaxPosition)
            return false;
    return true;
}

} // namespace

void SnookerGameReferee::Drop(const std::u16string& line) { log_ << u"^1" + line + u"\n"; }

bool SnookerGameReferee::ValidBall(int32_t ball) const
{
    // The ball must exist both in the table's list and in the solver, whose counts are checked
    // separately; the sign is tested before the cast to size_t. A true answer also proves that
    // table and solver are present, which the callers rely on when they use them unchecked.
    return table_ && table_->solver && ball >= 0 && size_t(ball) < table_->balls.size() &&
           ball < table_->solver->GetBallCount();
}

void SnookerGameReferee::SetShotMode()
{
    // Only the steps on the table need one; state, score panel, status and camera change without
    // it too.
    if (table_) {
        table_->SelectBall(CueBall);
        table_->SetBallDragAllowed(EnableDragBall);
        table_->BeginBallSelection();
    }
    State = ERefereeState_SelectBall;
    if (table_ && table_->solver)
        table_->solver->ClearMarks();
    RefreshPointsOnTable();
    UpdateScorePanel();
    UpdateStatus();
    if (!FreeCamera())
        TurnArcBallOnAndReset();
    log_ << u"SetShotMode \n";
}

void SnookerGameReferee::SetWatchMode() { EnterWatchMode(true); }

// With putCueAway false the cue stays as it is while the rest of the switch to watching takes
// place; SetWatchMode passes true.
void SnookerGameReferee::EnterWatchMode(bool putCueAway)
{
    if (table_) {
        if (table_->solver)
            table_->solver->ClearMarks();
        table_->EndBallSelection();
        if (table_->cue && putCueAway)
            table_->cue->LeaveAimMode();
    }
    State = ERefereeState_Watch;
    if (!FreeCamera())
        TurnArcBallOnAndReset();
    RefreshPointsOnTable();
    UpdateScorePanel();
    UpdateStatus();
    log_ << u"SetWatchMode \n";
}

void SnookerGameReferee::WaitForOpponent()
{
    State = ERefereeState_WaitOpponent;
    GameEnd = false;
    UpdateStatus();
    UpdateButtons();
}

void SnookerGameReferee::SetCueData(int32_t ball, float yaw, float pitch)
{
    if (!ValidBall(ball) || !std::isfinite(yaw) || !std::isfinite(pitch)) {
        Drop(x::FormatString(u"SetCueData dropped: ball %d, yaw %f, pitch %f", ball, yaw, pitch));
        return;
    }
    if (table_->cue) {
        table_->cue->SetCueData(ball, yaw, pitch);
        // Shown after the new data are set, so that the cue appears at the ball just named.
        table_->cue->ShowAtBall();
    }
    log_ << u"SetCueData \n";
}

// Only stores the shot; SetPlayShotMode records, plays and follows this copy, so the data must
// arrive before that command. A dropped shot leaves the stored one unchanged.
void SnookerGameReferee::SetShotData(const SnookerShotData& data)
{
    if (!ValidBall(data.ballIndex)) {
        Drop(x::FormatString(u"SetShotData dropped: ball %d", data.ballIndex));
        return;
    }
    shotData_ = data;
    log_ << u"SetShotData \n";
}

void SnookerGameReferee::SetPlayShotMode()
{
    // Halts the countdown: from here ShotClockText gives 00:00 for a table with a time limit,
    // until StartShotClock runs again.
    CalcShotTime = false;
    RecordShot(shotData_);
    if (table_) {
        table_->EndBallSelection();
        if (table_->cue)
            table_->cue->PlayShot(shotData_);
    }
    CameramanFollowShot(shotData_);
    log_ << u"SetPlayShotMode \n";
    // The shot costs its player one chalk, and the count stops at zero. The seat is checked first
    // because it indexes the players array.
    if (shot.Player >= 0 && shot.Player < kSeats && players[shot.Player].Chalk > 0)
        --players[shot.Player].Chalk;
}

void SnookerGameReferee::OnAllStopped()
{
    // The end of movement is reported only while watching, and only if a callback has been set.
    if (State == ERefereeState_Watch && GameCallbacks.finishedPlayshot)
        GameCallbacks.finishedPlayshot();
}

void SnookerGameReferee::SetBallsPositions(const std::vector<FixedVector>& positions)
{
    if (!table_ || !table_->solver) {
        Drop(u"SetBallsPositions dropped: no table");
        return;
    }
    SnookerSolver& solver = *table_->solver;
    // Takes the smaller count: 25 positions for 22 balls set 22 and log 3 as left out. With fewer
    // positions than balls, the remaining balls keep their places.
    const size_t count = std::min(positions.size(), size_t(solver.GetBallCount()));
    if (positions.size() > count)
        Drop(x::FormatString(u"SetBallsPositions: %d entries beyond the table's %d balls left out",
                             int32_t(positions.size() - count), int32_t(count)));
    for (size_t i = 0; i < count; ++i)
        SetBallFromPosition(solver, static_cast<int32_t>(i), positions[i]);
    // The pointer was put over the chosen ball where it stood; left there it would mark
    // empty cloth, or another ball, as the ball to play.
    table_->SelectBall(table_->GetSelectedBall());
    table_->Update();
    // A position loaded or corrected in a game counts anew; a set-up has no frame yet.
    if (State != ERefereeState_NotCreated) {
        RefreshPointsOnTable();
        UpdateScorePanel();
    }
    log_ << u"SetBallsPositions \n";
}

void SnookerGameReferee::SetWhiteBallPos(float x, float y, float z)
{
    // ValidBall comes first and covers the solver used below; a refused position leaves the white
    // where it was.
    if (!ValidBall(CueBall) || !UsablePosition(x, y, z)) {
        Drop(x::FormatString(u"SetWhiteBallPos dropped: ball %d at %f %f %f", CueBall, x, y, z));
        return;
    }
    const float at[3] = {x, y, z};
    table_->solver->SetBallPosition(CueBall, at);
    log_ << x::FormatString(u"SetWhiteBallPos %1.4f %1.4f %1.4f  \n", x, y, z);
}

void SnookerGameReferee::SetBallPos(int32_t ball, float x, float y, float z)
{
    if (!ValidBall(ball) || !UsablePosition(x, y, z)) {
        Drop(x::FormatString(u"SetBallPos dropped: ball %d at %f %f %f", ball, x, y, z));
        return;
    }
    const float at[3] = {x, y, z};
    table_->solver->SetBallPosition(ball, at);
    log_ << x::FormatString(u"SetBallPos %d = (%1.4f %1.4f %1.4f)  \n", ball, x, y, z);
}

// Only stores the scores. The panel is not refreshed here, but by later commands such as
// SetCurrentPlayer or SetFrames.
void SnookerGameReferee::SetScores(int32_t seat0, int32_t seat1, int32_t seat2, int32_t seat3)
{
    players[0].Score = seat0;
    players[1].Score = seat1;
    players[2].Score = seat2;
    players[3].Score = seat3;
}

void SnookerGameReferee::SetCurrentPlayer(int32_t seat)
{
    // The seat must be within this game's players and also within the kSeats entries of the
    // players array.
    if (seat < 0 || seat >= NumPlayers || seat >= kSeats) {
        Drop(x::FormatString(u"SetCurrentPlayer dropped: seat %d of %d", seat, NumPlayers));
        return;
    }
    // The room hears of the ended break only when the seat really changes, so a repeated command
    // for the same seat ends nothing. It is handed frame.CurrentBreak as it stands, so a
    // SetCurrentBreak that arrives earlier changes the value reported.
    if (seat != shot.Player && room_)
        room_->OnBreakEnded(1.0f, frame.CurrentBreak);
    shot.Player = seat;
    UpdateScorePanel();
}

void SnookerGameReferee::SetCurrentBreak(int32_t value)
{
    // Told before the assignment because it needs both values: going from 20 to 27 passes 20 and
    // 27.
    if (room_)
        room_->OnBreakChanged(1.0f, frame.CurrentBreak, value);
    frame.CurrentBreak = value;
}

void SnookerGameReferee::SetBallOnType(int32_t value, bool anyColor)
{
    shot.AnyColor = anyColor;
    shot.BallOnType = value;
    // A booking made for the previous ball on must not carry over to the new one.
    shot.BookedBallType = -1;
    UpdateStatus();
}

void SnookerGameReferee::SetFrames(int32_t framesA, int32_t framesB, int32_t bestOf)
{
    FramesA = framesA;
    FramesB = framesB;
    FramesBestOf = bestOf;
    UpdateScorePanel();
}

void SnookerGameReferee::SetWatcher(bool on)
{
    Watcher = on;
    UpdateScorePanel();
    UpdateStatus();
}

void SnookerGameReferee::SetGameEnd(bool on)
{
    GameEnd = on;
    UpdateScorePanel();
    UpdateStatus();
}

void SnookerGameReferee::SetTableColor(float r, float g, float b, float a)
{
    // The colour is kept even when there is no table to paint.
    TableColor[0] = r;
    TableColor[1] = g;
    TableColor[2] = b;
    TableColor[3] = a;
    if (table_)
        table_->SetColor(r, g, b, a);
}

void SnookerGameReferee::StartShotClock()
{
    StartShotTime = x::TickCountMs();
    CalcShotTime = true;
}

void SnookerGameReferee::StopShotClock()
{
    // Clearing CalcShotTime is what stops the display; the start time is not read again until
    // StartShotClock has replaced it.
    StartShotTime = 0xFFFFFFFF;
    CalcShotTime = false;
}

std::u16string SnookerGameReferee::ShotClockText() const
{
    // A table without a timer (and practice) has no clock to show.
    if (ShotTimeLimit <= 0)
        return {};
    // These zeros stay, giving 00:00, when the clock is not running or the limit is a day (86400
    // seconds) or more.
    int32_t minutes = 0, seconds = 0;
    if (CalcShotTime && ShotTimeLimit > 0 && ShotTimeLimit < 86400) {
        // Unsigned subtraction stays right when the tick counter wraps: a start at 4294967290 and
        // a present tick of 4 give 10 ms. Time beyond the limit is held at zero below.
        const uint32_t elapsed = x::TickCountMs() - StartShotTime;
        // The difference in double: a whole number of seconds left stays whole.
        const float remaining = std::max(float(double(ShotTimeLimit) - double(elapsed) * 0.001), 0.0f);
        // The factor is one sixtieth. With a limit of 90 and 15000 ms gone, 75 seconds remain:
        // 75/60 is 1.25, so one minute, and 75 - 60 leaves 15, shown as 01:15. Fractions of a
        // second are cut off.
        const float wholeMinutes = std::floor(remaining * 0.016666668f);
        minutes = static_cast<int32_t>(wholeMinutes);
        seconds = static_cast<int32_t>(remaining - wholeMinutes * 60);
    }
    return x::FormatString(u"%02d:%02d", minutes, seconds);
}

} // namespace g
