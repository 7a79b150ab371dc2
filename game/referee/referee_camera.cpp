// The view of the game table: the arc-ball camera that the player turns, and the
// automatic cameraman that follows a shot while "misc:arcBall" is off. The cameraman's
// steps all live here.
#include "game/referee/snooker_game_referee.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "engine/devices/zoInput.h"
#include "engine/frame/zoProgram.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCameraManipulatorInput.h"
#include "platform/input/pfKeyCodes.h"
#include "script/console/zoConsoleValues.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "game/table/snooker_cameraman.h"
#include "game/table/snooker_table.h"

namespace g {

namespace {

constexpr char16_t kArcBallSwitch[] = u"misc:arcBall";
constexpr char16_t kFreeCamera[] = u"game:freeCamera";

} // namespace

// Answers false when there are no console values or the name has no boolean value. While it is
// true, mode changes leave the arc-ball camera alone and shots do not start the cameraman.
bool SnookerGameReferee::FreeCamera()
{
    const zo::ConsoleValues* values = zo::GetConsoleValues();
    return values && values->Bool(kFreeCamera).value_or(false);
}

// Sets the same switch that FollowWithCamera reads; without an environment or the variable nothing
// changes.
void SnookerGameReferee::SetArcBall(bool on)
{
    zo::Environment* environment = zo::GetEnvironment();
    if (auto* var = environment ? environment->FindVar<x::script::BoolVar>(kArcBallSwitch) : nullptr)
        var->Set(on);
}

void SnookerGameReferee::ResetCameraView() const
{
    if (!table_ || !table_->arcBall)
        return;
    table_->arcBall->Reset();
    // The angles are set after Reset, so that the view ends at kCameraAngle for both whatever
    // Reset leaves behind.
    table_->arcBall->SetAngles(kCameraAngle, kCameraAngle);
}

void SnookerGameReferee::TurnArcBallOnAndReset() const
{
    SetArcBall(true);
    ResetCameraView();
}

void SnookerGameReferee::UpdateCamera()
{
    // The table's arc ball is applied before the current camera, and either may be absent without
    // holding up the other.
    if (table_ && table_->arcBall)
        table_->arcBall->Apply();
    if (zo::Camera::current)
        zo::Camera::current->Apply();
}

void SnookerGameReferee::CheckCameraKey()
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    // The key count is checked before GetKey, so the key is looked up only when the keyboard has
    // it.
    if (keyboard && pf::kKeyTab < keyboard->GetKeyCount() && keyboard->GetKey(pf::kKeyTab).WasPressed(true))
        ResetCameraView();
}

void SnookerGameReferee::FollowWithCamera()
{
    if (!zo::camerainput::Switch(kArcBallSwitch))
        CameramanUpdate();
}

void SnookerGameReferee::LoadCameraman()
{
    // The old cameraman goes first, so that a failed load leaves a null handle, on which the other
    // cameraman methods do nothing, and not a stale one.
    cameraman_.Reset();
    try {
        cameraman_ = SnookerCameraman::Load();
    } catch (const x::Exception& e) {
        zo::ProgramLog(x::FormatString(u"^1Cameraman: %s", e.GetText().c_str()));
        return;
    }
    // Load can also come back empty without throwing, which gets its own log line.
    if (!cameraman_) {
        zo::ProgramLog(x::FormatString(u"^1Cameraman: %s holds no SnookerCameraman; the arc-ball camera keeps the view",
                                       SnookerCameraman::kFileName));
        return;
    }
    cameraman_->CreateNodes();
}

// Without a cameraman these do nothing and the arc-ball camera keeps the view.
void SnookerGameReferee::CameramanReset()
{
    if (cameraman_)
        cameraman_->Reset();
}

void SnookerGameReferee::CameramanFollowShot(const SnookerShotData& shot)
{
    // With the free camera on, the arc-ball switch keeps its value as well.
    if (!cameraman_ || FreeCamera())
        return;
    // Must come before FollowWithCamera at the end, which skips the update while the switch is on;
    // the first update then happens within this call, after the cameraman has been attached and
    // given the shot.
    SetArcBall(false);
    cameraman_->Attach();
    cameraman_->OnShot(table_.GetPtr(), shot);
    FollowWithCamera();
}

void SnookerGameReferee::CameramanUpdate()
{
    if (cameraman_)
        cameraman_->Update(table_.GetPtr());
}

} // namespace g
