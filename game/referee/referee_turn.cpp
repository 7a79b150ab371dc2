// The local player's turn: choosing the ball to strike, confirming the target, naming the
// ball on when the aim does not tell it, striking or backing out, and waiting for the
// balls to rest. The cue does the aiming itself; the referee only moves between the
// phases and hands the finished shot on. Practice and network play part after the strike.
#include "game/referee/snooker_game_referee.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "game/hud/hud_view.h"
#include "game/physics/snooker_solver.h"
#include "game/table/game_callbacks.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_table.h"
#include "game/table/snooker_undo_list.h"
#include "ui/uiGfxLabel.h"

namespace g {

namespace {

constexpr int32_t kTurnLeftButton = 0;
constexpr int32_t kTurnRightButton = 1;
constexpr int32_t kTurnViewId = 7;
// The colour icons, one per colour from yellow (42) to black (47): id - 40 is the value.
constexpr int32_t kYellowIconId = 42;
constexpr int32_t kBlackIconId = 47;

// Why a press on the sight view struck nothing: the cue meets a ball or the cushion, or
// the press missed the ball.
constexpr char16_t kCueBlocked[] = u"Cue blocked: raise the elevation";
constexpr char16_t kMissedBall[] = u"Press on the cue ball in the sight";

// A click is read once a frame and taken, so no other control acts on it.
bool TakeClick(int32_t button)
{
    zo::Mouse* mouse = zo::GetMouse();
    return mouse && button < mouse->GetKeyCount() && mouse->GetKey(button).WasPressed(true);
}

void SayOnStatusLine(const char16_t* text)
{
    ui::Window* hud = GetHudWindow();
    if (auto* status = hud ? x::DynamicCast<ui::GfxLabel>(hud->FindChild(SnookerGameReferee::kHudStatus)) : nullptr) {
        status->SetText(text);
        status->SetVisible(true);
    }
}

GViewHUD* FindTurnView()
{
    ui::Window* hud = GetHudWindow();
    return hud ? x::DynamicCast<GViewHUD>(hud->FindChild(kTurnViewId)) : nullptr;
}

} // namespace

bool SnookerGameReferee::TakeTurnClick(int32_t button)
{
    // Taken, and a left click dropped in the first update after the balls stopped: it was
    // made while they still ran, and would choose the next stroke's ball unseen. The right
    // click of that update stays the offer to put back an angled cue ball.
    return TakeClick(button) && !(staleClickUpdates_ > 0 && button == kTurnLeftButton);
}

int32_t SnookerGameReferee::PickColourIcon() const
{
    ui::Window* hud = GetHudWindow();
    zo::Mouse* mouse = zo::GetMouse();
    if (!hud || !mouse)
        return -1;
    for (int32_t id = kYellowIconId; id <= kBlackIconId; ++id) {
        ui::Window* icon = hud->FindChild(id);
        if (!icon)
            continue;
        const x::Vector2_<float> at = icon->GetScreenPos();
        const x::Vector2_<float> size = icon->size.GetValue();
        if (at.x <= mouse->x && mouse->x <= at.x + size.x && at.y <= mouse->y && mouse->y <= at.y + size.y)
            return id - (kYellowIconId - EBallType_Yellow);
    }
    return -1;
}

void SnookerGameReferee::UpdateSelectBall()
{
    if (!table_ || !table_->cue)
        return;
    const bool left = TakeTurnClick(kTurnLeftButton);
    const bool right = TakeTurnClick(kTurnRightButton);
    // Without a selected ball there is nothing to aim with: the click is ignored.
    if (left && table_->GetSelectedBall() >= 0) {
        const int32_t ball = table_->GetSelectedBall();
        table_->SetBallDragAllowed(ball == CueBall ? EnableDragBall : false);
        table_->EndBallSelection();
        table_->cue->SelectBall(ball);
        State = ERefereeState_SelectTarget;
        UpdateStatus();
    }
    // The cue ball may be put back after an angled foul, in this first update only.
    if (shot.AngledBall) {
        shot.AngledBall = false;
        if (right && table_->GetSelectedBall() == CueBall) {
            EnableDragBall = true;
            if (SnookerBall* cueBall = table_->GetBall(CueBall))
                cueBall->Respot(CueBall);
            table_->SetBallDragAllowed(true);
        }
    }
}

void SnookerGameReferee::UpdateSelectTarget()
{
    if (!table_ || !table_->cue)
        return;
    SnookerCue& cue = *table_->cue;
    const bool left = TakeTurnClick(kTurnLeftButton);
    const bool right = TakeTurnClick(kTurnRightButton);
    if (left && table_->GetSelectedBall() == CueBall) {
        if (!shot.AnyColor && !shot.FreeBall)
            shot.BookedBallType = shot.BallOnType;
        if (shot.BookedBallType == -1) {
            const int32_t ball = cue.FirstBallOnAimLine();
            const int32_t value = BallValueOf(ball);
            // The aim names no colour: the player nominates one, by a colour's icon or
            // its ball, as the status asks.
            if (ball == -1 || (value == EBallType_Red && !shot.FreeBall)) {
                table_->BeginBallSelection();
                cue.ShowAtBall();
                State = ERefereeState_NominateBall;
                UpdateStatus();
                return;
            }
            shot.BookedBallType = value;
        }
        cue.EnterSightMode();
        State = ERefereeState_TakeAim;
        UpdateStatus();
    }
    if (right) {
        table_->BeginBallSelection();
        cue.LeaveAimMode();
        State = ERefereeState_SelectBall;
        UpdateStatus();
    }
}

void SnookerGameReferee::UpdateNominateBall()
{
    if (!table_ || !table_->cue)
        return;
    SnookerCue& cue = *table_->cue;
    const bool left = TakeTurnClick(kTurnLeftButton);
    const bool right = TakeTurnClick(kTurnRightButton);
    if (left) {
        int32_t value = PickColourIcon();
        if (value == -1)
            value = BallValueOf(table_->GetSelectedBall());
        const bool nominable = value > EBallType_Cue && (value != EBallType_Red || shot.FreeBall);
        if (nominable) {
            shot.BookedBallType = value;
            table_->EndBallSelection();
            cue.EnterSightMode();
            State = ERefereeState_TakeAim;
            UpdateStatus();
        }
    }
    if (right) {
        shot.BookedBallType = -1;
        table_->EndBallSelection();
        cue.SelectBall(cue.GetBallIndex());
        State = ERefereeState_SelectTarget;
        UpdateStatus();
    }
}

void SnookerGameReferee::UpdateTakeAim()
{
    if (!table_ || !table_->cue)
        return;
    SnookerCue& cue = *table_->cue;
    GViewHUD* view = FindTurnView();
    if (view && view->pressed && !cue.IsOnBall())
        SayOnStatusLine(cue.IsCueClear() ? kMissedBall : kCueBlocked);
    if (view && view->pressed && cue.IsOnBall()) {
        if (undoList_)
            undoList_->Push(*this);
        cue.Strike();
        SnookerShotData data;
        cue.GetShotData(data);
        data.ballIndex = cue.GetBallIndex();
        data.bookedBallType = shot.BookedBallType;
        // Without a connection the game's sender does nothing.
        if (GameCallbacks.shotData)
            GameCallbacks.shotData(data);
        // In network play shots enter the replay as the server plays them back.
        if (Local)
            RecordShot(data);
        CameramanFollowShot(data);
        // Online the striker watches its own shot as everybody else does, but the cue
        // is left in its swing: this table plays the stroke it sent, and the cue puts
        // itself away after the follow-through.
        if (Local)
            State = ERefereeState_ShotRunning;
        else
            EnterWatchMode(false);
        UpdateStatus();
        EnableDragBall = false;
    }
    const bool right = TakeTurnClick(kTurnRightButton);
    if ((view && view->contextPressed) || right) {
        shot.BookedBallType = -1;
        table_->EndBallSelection();
        const int32_t ball = table_->GetSelectedBall();
        cue.RestoreMousePosition();
        cue.SelectBall(ball);
        State = ERefereeState_SelectTarget;
        UpdateStatus();
    }
}

void SnookerGameReferee::UpdateShotRunning()
{
    FollowWithCamera();
    if (!table_ || !table_->cue || !table_->solver)
        return;
    if (table_->cue->GetState() != SnookerCue::Hidden || table_->solver->IsAnyBallMoving())
        return;
    SetArcBall(true);
    if (shot.Player >= 0 && shot.Player < kSeats && players[shot.Player].Chalk > 0)
        --players[shot.Player].Chalk;
    EvaluateShot();
    UpdateScorePanel();
    UpdateStatus();
    staleClickUpdates_ = 2;   // this update and the next
    if (State == ERefereeState_SelectBall) {
        table_->SelectBall(CueBall);
        table_->SetBallDragAllowed(EnableDragBall);
        table_->BeginBallSelection();
    }
}

} // namespace g
