// The replays of the game screen: every shot of the running frame recorded into the
// current replay, the autosave when a frame ends or the player leaves, and playback in
// state 10 with the replay bar in place of the HUD.
#include "game/referee/snooker_game_referee.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "base/xFormat.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "game/hud/hud_progress_ctrl.h"
#include "game/physics/snooker_solver.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_cameraman.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_table.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxLabel.h"

#include <algorithm>
#include <cmath>

namespace g {

namespace {

constexpr char16_t kReplayFolder[] = u"replays";

// The windows of the normal game HUD, which the replay bar replaces.
constexpr int32_t kPlayHudIds[] = {SnookerGameReferee::kHudStatus, SnookerGameReferee::kHudChatPanel,
                                   SnookerGameReferee::kHudButtonPanel, SnookerGameReferee::kHudPlayHud,
                                   SnookerGameReferee::kHudScorePanel};

ui::Window* FindReplayWindow(int32_t id)
{
    ui::Window* hud = GetHudWindow();
    return hud ? hud->FindChild(id) : nullptr;
}

void SetReplayButtonText(int32_t id, const std::u16string& text)
{
    if (auto* button = x::DynamicCast<ui::GfxButton>(FindReplayWindow(id)))
        button->SetText(text);
}

void ShowReplayWindow(int32_t id, bool show)
{
    if (ui::Window* w = FindReplayWindow(id)) {
        w->SetVisible(show);
        w->SetEnabled(show);
    }
}

bool CanStartReplayIn(int32_t state)
{
    return (state >= ERefereeState_SelectBall && state <= ERefereeState_TakeAim) || state == ERefereeState_Replay;
}

} // namespace

// --- recording and autosave --------------------------------------------------------------

void SnookerGameReferee::RecordShot(const SnookerShotData& data)
{
    if (!table_ || !table_->solver)
        return;
    // Said once a full replay, not once a dropped shot: the flood would fill the log too.
    static bool toldFull = false;
    if (currentReplay_->shots.size() >= SnookerReplay::kMaxShots) {
        if (!toldFull)
            zo::ProgramLog(u"^3the replay holds its most shots, later ones are not recorded\n");
        toldFull = true;
        return;
    }
    toldFull = false;
    SnookerReplay::Shot entry;
    entry.balls.Capture(*table_->solver);
    entry.ballIndex = data.ballIndex;
    for (int i = 0; i < 3; ++i) {
        entry.contact[i] = data.contact[i];
        entry.direction[i] = data.direction[i];
    }
    entry.power = data.power;
    entry.seed = data.seed;
    currentReplay_->shots.push_back(std::move(entry));
}

void SnookerGameReferee::AutosaveReplay()
{
    // The seated user of a practice frame stays a watcher; only network watchers save nothing.
    if (!ReplayAutoSave || (Watcher && !Local) || currentReplay_->shots.empty())
        return;
    try {
        x::file::CreateDir(kReplayFolder, true);
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1failed to create directory for replays: " + e.GetText());
        return;
    }
    if (!currentReplay_->Save(std::u16string(kReplayFolder) + u"\\autosave " + currentReplay_->name))
        zo::ProgramLog(u"^1failed to save the replay \"" + currentReplay_->name + u"\"");
}

void SnookerGameReferee::OnFrameEnd()
{
    AutosaveReplay();
    currentReplay_->name = ReplayName();
    currentReplay_->shots.clear();
}

// --- playback ------------------------------------------------------------------------------

bool SnookerGameReferee::ReplayCurrentFrame(bool freeCamera)
{
    if (!CanStartReplayIn(State))
        return false;
    playbackReplay_->name = currentReplay_->name;
    playbackReplay_->shots = currentReplay_->shots;
    StartPlayback(freeCamera);
    return true;
}

bool SnookerGameReferee::PlayReplayFile(const std::u16string& fileName)
{
    if (!CanStartReplayIn(State))
        return false;
    x::H<SnookerReplay> loaded(new SnookerReplay);
    if (!loaded->Load(fileName))
        return false;
    playbackReplay_ = loaded;
    StartPlayback(true);
    return true;
}

void SnookerGameReferee::StartPlayback(bool freeCamera)
{
    SetReplayFreeCam(freeCamera);
    PlaybackShot = 0;
    PlaybackSpeed = 0;
    PlaybackPause = false;
    if (State != ERefereeState_Replay)
        EnterReplay();
    if (table_ && table_->solver) {
        table_->solver->SetPaused(PlaybackPause);
        table_->solver->SetSpeed(1.0f);
    }
    if (!playbackReplay_->shots.empty())
        ShowPlaybackEntry(false);
    UpdateReplayBar();
}

void SnookerGameReferee::EnterReplay()
{
    if (State < ERefereeState_SelectBall || State > ERefereeState_TakeAim || !table_ || !table_->solver)
        return;
    replaySnapshot_.Capture(*table_->solver);
    SetReplayFreeCam(PlaybackFreeCam);
    table_->solver->SetPaused(PlaybackPause);
    ShowPlayHud(false);
    UpdateReplayBar();
    State = ERefereeState_Replay;
}

void SnookerGameReferee::LeaveReplay()
{
    if (State != ERefereeState_Replay || !table_ || !table_->solver)
        return;
    replaySnapshot_.Apply(*table_->solver, false);
    ShowPlayHud(true);
    table_->solver->SetPaused(false);
    table_->solver->SetSpeed(1.0f);
    table_->SelectBall(CueBall);
    table_->BeginBallSelection();
    if (table_->cue)
        table_->cue->LeaveAimMode();
    State = ERefereeState_SelectBall;
    UpdateStatus();
    UpdateScorePanel();
    TurnArcBallOnAndReset();
}

void SnookerGameReferee::ShowPlayHud(bool show)
{
    for (int32_t id : kPlayHudIds)
        ShowReplayWindow(id, show);
    ShowReplayWindow(kHudReplayBar, !show);
}

void SnookerGameReferee::PlayReplayEntry(const SnookerReplay::Shot& entry)
{
    if (!table_ || !table_->solver)
        return;
    table_->solver->ClearShotFlag();
    // The booked ball is not kept: nothing that plays a shot reads it.
    SnookerShotData data;
    data.ballIndex = entry.ballIndex;
    for (int i = 0; i < 3; ++i) {
        data.contact[i] = entry.contact[i];
        data.direction[i] = entry.direction[i];
    }
    data.power = entry.power;
    data.seed = entry.seed;
    LeaveSelection();
    if (table_->cue)
        table_->cue->PlayShot(data);
    if (cameraman_) {
        cameraman_->Attach();
        cameraman_->OnShot(table_.GetPtr(), data);
    }
}

void SnookerGameReferee::ShowPlaybackEntry(bool logCorrections)
{
    const auto& shots = playbackReplay_->shots;
    if (!table_ || !table_->solver || PlaybackShot < 0 || size_t(PlaybackShot) >= shots.size())
        return;
    const SnookerReplay::Shot& entry = shots[size_t(PlaybackShot)];
    entry.balls.Apply(*table_->solver, logCorrections);
    table_->Update();
    PlayReplayEntry(entry);
    UpdateReplayBar();
}

void SnookerGameReferee::UpdateReplay()
{
    FollowWithCamera();
    if (!table_ || !table_->cue || !table_->solver)
        return;
    if (table_->cue->GetState() != SnookerCue::Hidden || table_->solver->IsAnyBallMoving())
        return;
    // After the last entry playback stays where it is.
    if (size_t(PlaybackShot) + 1 >= playbackReplay_->shots.size())
        return;
    ++PlaybackShot;
    // Where the balls came to rest against where the recording has them: the log tells
    // how far a replay drifts from the frame it was made from.
    ShowPlaybackEntry(true);
}

void SnookerGameReferee::UpdateReplayBar()
{
    const int32_t n = static_cast<int32_t>(playbackReplay_->shots.size());
    const int32_t shown = n == 0 ? 0 : PlaybackShot + 1;
    const int32_t divisor = 1 << PlaybackSpeed;
    if (auto* label = x::DynamicCast<ui::GfxLabel>(FindReplayWindow(kHudReplayText)))
        label->SetText(divisor == 1 ? x::FormatString(u"Shot %d/%d    Speed 1x", shown, n)
                                    : x::FormatString(u"Shot %d/%d    Speed 1/%dx", shown, n, divisor));
    if (auto* seek = x::DynamicCast<GProgressCtrl>(FindReplayWindow(kHudSeekBar)))
        seek->SetValue(n == 0 ? 1.0f : float(shown) / float(n));
    SetReplayButtonText(kHudPause, PlaybackPause ? u">" : u"||");
}

void SnookerGameReferee::SetReplayFreeCam(bool on)
{
    PlaybackFreeCam = on;
    SetReplayButtonText(kHudCamera, on ? u"TrackCam" : u"FreeCam");
    // With the free camera the player turns the view; without it the cameraman follows.
    SetArcBall(on);
}

// --- the replay bar --------------------------------------------------------------------------

void SnookerGameReferee::StepReplay(int32_t step)
{
    const int32_t n = static_cast<int32_t>(playbackReplay_->shots.size());
    if (State != ERefereeState_Replay || n == 0)
        return;
    // At either end the same entry is played again.
    PlaybackShot = std::clamp(PlaybackShot + step, 0, n - 1);
    ShowPlaybackEntry(false);
}

void SnookerGameReferee::OnSeekBar(GProgressCtrl* bar)
{
    const int32_t n = static_cast<int32_t>(playbackReplay_->shots.size());
    if (State != ERefereeState_Replay || n == 0 || !bar)
        return;
    // The entry under the click; the last one at the bar's right end, which a click
    // inside the bar reaches.
    const float v = std::isfinite(bar->value) ? std::clamp(bar->value, 0.0f, 1.0f) : 0.0f;
    PlaybackShot = std::clamp(static_cast<int32_t>(float(n) * v), 0, n - 1);
    // The solver does not advance in the frame of the seek.
    zo::FrameTime = 0;
    zo::FrameTimeD = 0;
    if (zo::Program* program = zo::GetProgram())
        program->frameMeter.period = 0;
    ShowPlaybackEntry(false);
}

void SnookerGameReferee::ToggleReplayPause()
{
    if (State != ERefereeState_Replay)
        return;
    PlaybackPause = !PlaybackPause;
    if (table_ && table_->solver)
        table_->solver->SetPaused(PlaybackPause);
    SetReplayButtonText(kHudPause, PlaybackPause ? u">" : u"||");
}

void SnookerGameReferee::ChangeReplaySpeed(int32_t slower)
{
    if (State != ERefereeState_Replay)
        return;
    const int32_t speed = std::clamp(PlaybackSpeed + slower, 0, kSlowestPlayback);
    if (speed == PlaybackSpeed)
        return;
    PlaybackSpeed = speed;
    if (table_ && table_->solver)
        table_->solver->SetSpeed(1.0f / float(1 << PlaybackSpeed));
    UpdateReplayBar();
}

} // namespace g
