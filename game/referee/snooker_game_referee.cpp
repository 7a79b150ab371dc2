/*
 * Runs the table screen's life cycle: preparing a game, seating players, starting frames, racking
 * the balls and driving each update. SetupGame resets everything before it fixes the number of
 * seats, so it has to precede AddPlayer, and StartFrame in turn needs a table and names in the
 * first two seats. From then on Update looks at State and passes control to the handler of the
 * current phase. The referee observes the solver of the table it holds, and must be detached from
 * it when the table changes or the referee goes. Most of the work tolerates an absent HUD, table
 * or cue by skipping the steps that need it.
 */
#include "game/referee/snooker_game_referee.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "engine/frame/zoProgram.h"
#include "script/console/zoConsoleValues.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "game/hud/hud_progress_ctrl.h"
#include "game/physics/snooker_solver.h"
#include "game/protocol/enums.h"
#include "game/table/game_callbacks.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_balls_placer.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_replay.h"
#include "game/table/snooker_room.h"
#include "game/table/snooker_sound.h"
#include "game/table/snooker_cameraman.h"
#include "game/table/snooker_table.h"
#include "game/table/snooker_undo_list.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiGfxLabel.h"

namespace g {

namespace {

// Reds beyond these lines along the table are left out of the smaller games.
constexpr float kShortSnookerRedLimit = 1.104f;
constexpr float kOtherGameRedLimit = 1.066f;

// Looks the bar up afresh on each call and gives null when there is no HUD, so callers test the
// result before connecting or disconnecting.
GProgressCtrl* FindSeekBar()
{
    ui::Window* hud = GetHudWindow();
    return hud ? x::DynamicCast<GProgressCtrl>(hud->FindChild(SnookerGameReferee::kHudSeekBar)) : nullptr;
}

// A dialog file that is missing or does not read leaves the screen without that dialog.
x::H<ui::GfxDialog> LoadDialog(const std::u16string& fileName)
{
    try {
        return x::LoadObject<ui::GfxDialog>(fileName);
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1" + e.GetText());
        return nullptr;
    }
}

} // namespace

SnookerGameReferee::SnookerGameReferee()
    : log_(u"clientRefferyLog.txt"), sound_(new SnookerSound), currentReplay_(new SnookerReplay),
      playbackReplay_(new SnookerReplay)
{
    log_.SetCloseAfterWrite(true);
    // Nothing has been struck or decided yet.
    shot.Player = -1;
    shot.BallOnType = -1;
    shot.CueBallIdx = -1;
    shot.FirstBallIdx = -1;
    shot.TouchingBallKickType = -1;
    for (PlayerInfo& p : players)
        p.Type = EPlayerType_Invalid;
    // The destructor undoes this connection, because the bar is the HUD's and would otherwise keep
    // a handler on a destroyed referee.
    if (GProgressCtrl* seek = FindSeekBar())
        seek->valueChanged.Connect(this, &SnookerGameReferee::OnSeekBar);
}

SnookerGameReferee::~SnookerGameReferee()
{
    // The solver was given a plain pointer to this object; without the removal its next event
    // would reach a referee that no longer exists.
    if (table_ && table_->solver) {
        sound_->Release(table_->solver.GetPtr());
        table_->solver->RemoveObserver(this);
    }
    if (GProgressCtrl* seek = FindSeekBar())
        seek->valueChanged.Disconnect(this, &SnookerGameReferee::OnSeekBar);
    DisconnectButtons();
    SetPopupMenu(nullptr);
}

// Each resource is optional: a dialog that fails to load stays null, and a missing HUD only means
// that no buttons are connected here.
void SnookerGameReferee::Init()
{
    fileOpenDialog_ = LoadDialog(u"scene\\FileOpenDlg.xml");
    fileSaveDialog_ = LoadDialog(u"scene\\FileSaveDlg.xml");
    if (ui::Window* hud = GetHudWindow()) {
        ConnectButtons();
        if (auto* status = x::DynamicCast<ui::GfxLabel>(hud->FindChild(kHudStatus)))
            status->color.Play(0);
    }
    LoadCameraman();
    // Without its sound the chalk button is only silent.
    try {
        zo::LoadSoundBuffer(chalkSound_, u"sounds\\3d\\r_chalk.wav", false, true);
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1" + e.GetText());
    }
}

// A seat count other than 2 or 4 returns false only after the reset, which leaves zero seats and
// the state NotCreated.
bool SnookerGameReferee::SetupGame(int32_t seats, bool local)
{
    if (table_ && table_->arcBall)
        table_->arcBall->SetButtonMode(false);
    // The placer is built from the table's own balls and exists only in local play; Rerack and
    // StartFrame test for it before they use a game type's own layout or first ball on.
    if (local && table_) {
        placer_ = new SnookerBallsPlacer;
        placer_->Build(table_->balls);
    } else {
        placer_.Reset();
    }
    // Reset zeroes NumPlayers and returns the state to NotCreated, so the new values have to be
    // assigned after it.
    Reset();
    if (seats != 2 && seats != 4)
        return false;
    NumPlayers = seats;
    SetArcBall(true);
    if (local)
        FirstPlayer = 0;
    State = ERefereeState_WaitStart;
    Local = local;
    UpdateStatus();
    BuildPopupMenu(local);
    if (ui::Window* hud = GetHudWindow()) {
        for (int32_t id : {kHudFourSeats1, kHudFourSeats2, kHudTeams, kHudSeat2, kHudSeat3})
            if (ui::Window* w = hud->FindChild(id))
                w->SetVisible(seats == 4);
    }
    UpdateScorePanel();
    if (ui::Window* hud = GetHudWindow())
        if (ui::Window* chat = hud->FindChild(kHudChat))
            chat->SetFocus();
    Started = false;
    GameEnd = false;
    Watcher = true;
    return true;
}

// Dereferences table_ unchecked, so call it only once the pointer has been tested.
void SnookerGameReferee::LeaveSelection() const
{
    if (table_->GetSelectionMode() != SnookerTable::kNoSelection)
        table_->EndBallSelection();
}

// Scores, the undo list and the score panel are dealt with by the closing Rerack. FirstPlayer,
// Local and GameType are not assigned here, so a caller that wants new ones sets them itself.
void SnookerGameReferee::Reset()
{
    ClearPlayers();
    NumPlayers = 0;
    LocalPlayerNameIdx = -1;
    State = ERefereeState_NotCreated;
    UpdateStatus();
    FramesA = FramesB = FramesBestOf = 0;
    frame.CurrentBreak = 0;
    if (table_) {
        LeaveSelection();
        if (table_->cue)
            table_->cue->LeaveAimMode();
    }
    Rerack();
}

// Refused once a frame is being played, watched or replayed, as the running phase works on the
// current table. A null table is accepted and simply detaches the old one.
bool SnookerGameReferee::SetTable(SnookerTable* table)
{
    if (State != ERefereeState_NotCreated && State != ERefereeState_WaitStart && State != ERefereeState_WaitOpponent)
        return false;
    // This has to happen before table_ is overwritten, while the old solver can still be reached.
    // It also keeps the referee from being registered twice when the same table is set again.
    if (table_ && table_->solver) {
        sound_->Release(table_->solver.GetPtr());
        table_->solver->RemoveObserver(this);
    }
    table_ = table;
    if (!table)
        return true;
    if (table->solver) {
        table->solver->AddObserver(this);
        sound_->Init(table->solver.GetPtr());
    }
    table->SetColor(TableColor[0], TableColor[1], TableColor[2], TableColor[3]);
    return true;
}

void SnookerGameReferee::SetRoom(SnookerRoom* room) { room_ = room; }

// Seats run from 0 to NumPlayers - 1, so every call fails until SetupGame has set the count. A
// seat that is already taken is overwritten.
bool SnookerGameReferee::AddPlayer(int32_t seat, const std::u16string& name, int32_t type, bool isLocal,
                                   const std::u16string& text2, const std::u16string& text3)
{
    if (name.empty() || seat < 0 || seat >= NumPlayers || seat >= kSeats)
        return false;
    PlayerInfo& p = players[seat];
    p.Name = name;
    p.Text2 = text2;
    p.Text3 = text3;
    p.Type = type;
    p.Chalk = 0;
    // Assigning through the base reference resets just the inherited counters; the name, texts and
    // type set above stay.
    static_cast<PlayerCounters&>(p) = PlayerCounters{};
    if (isLocal)
        LocalPlayerNameIdx = seat;
    UpdateScorePanel();
    return true;
}

bool SnookerGameReferee::RemovePlayer(const std::u16string& name)
{
    for (PlayerInfo& p : players) {
        if (p.Name != name)
            continue;
        // The seat's type stays as it was: nothing reads it while the name is empty.
        p.Name.clear();
        p.Text2.clear();
        p.Text3.clear();
        p.Chalk = 0;
        static_cast<PlayerCounters&>(p) = PlayerCounters{};
        UpdateScorePanel();
        return true;
    }
    UpdateScorePanel();
    return false;
}

// Leaves the seat types alone and does not redraw the score panel; Reset gets that redraw from
// Rerack.
void SnookerGameReferee::ClearPlayers()
{
    for (PlayerInfo& p : players) {
        p.Name.clear();
        p.Text2.clear();
        p.Text3.clear();
        p.Chalk = 0;
        static_cast<PlayerCounters&>(p) = PlayerCounters{};
    }
}

int32_t SnookerGameReferee::GetSeatedCount() const
{
    int32_t n = 0;
    for (const PlayerInfo& p : players)
        n += p.Name.empty() ? 0 : 1;
    return n;
}

// The force flag bypasses only the check of the state: a table, a cue ball and names in seats 0
// and 1 are still required. Seats 2 and 3 may be empty.
bool SnookerGameReferee::StartFrame(bool force)
{
    if (!(State == ERefereeState_WaitStart || State == ERefereeState_WaitOpponent || force) || !table_)
        return false;
    table_->DragBallsCheat = false;
    LeaveSelection();
    if (NumPlayers == 0 || players[0].Name.empty() || players[1].Name.empty())
        return false;
    // The search comes before any turn data is written, so a failed start does not pass the break
    // on to the next seat.
    int32_t cueBall = -1;
    for (size_t i = 0; i < table_->balls.size(); ++i)
        if (table_->balls[i] && table_->balls[i]->Type == EBallType_Cue) {
            cueBall = static_cast<int32_t>(i);
            break;
        }
    // A table without a cue ball has nothing to strike: the frame cannot start.
    if (cueBall < 0)
        return false;
    CueBall = cueBall;
    table_->SelectBall(CueBall);
    EnableDragBall = true;
    table_->SetBallDragAllowed(true);
    table_->BeginBallSelection();
    if (table_->cue)
        table_->cue->LeaveAimMode();

    frame.LastShot = false;
    // Only local play goes straight to choosing a ball; in network play the server decides whose
    // turn it is.
    State = Local ? ERefereeState_SelectBall : ERefereeState_WaitStart;
    shot.Player = FirstPlayer;
    // The break rotates through the seats: with two players seat 0 breaks, then (0 + 1) % 2 = 1,
    // then (1 + 1) % 2 = 0. NumPlayers was checked above, so the remainder never divides by zero.
    FirstPlayer = (FirstPlayer + 1) % NumPlayers;
    shot.BallOnType = Local && placer_ ? FirstBallOnType(GameType) : EBallType_Red;
    // A shot into a touching ball at the end of the last frame must not make this
    // frame's break-off a foul.
    shot.BookedBallType = shot.CueBallType = shot.FirstBallType = shot.TouchingBallKickType = -1;
    shot.AnyColor = shot.FromSide = shot.FreeBall = shot.Snooker = false;
    shot.ShotBallcode = 0;
    ResetCameraView();
    frame.CurrentBreak = 0;
    RefreshPointsOnTable();
    CameramanReset();
    if (ui::Window* hud = GetHudWindow()) {
        if (ui::Window* panel = hud->FindChild(kHudScorePanel))
            panel->SetVisible(true);
        if (ui::Window* join = hud->FindChild(kHudJoinPanel))
            join->SetVisible(false);
    }
    JoinPanelShow = false;
    UpdateScorePanel();
    UpdateStatus();
    currentReplay_->name = ReplayName();
    // The last frame's shots are lost here, so whatever wants to save them must do so before the
    // next start.
    currentReplay_->shots.clear();
    if (Local)
        undoList_ = new SnookerUndoList;
    // Forced too: the server starts the next frame of a game that it ended, and the player
    // who does not break must not be asked to press Start while the other breaks.
    Started = true;
    GameEnd = false;
    return true;
}

// Places every ball first, then takes off those the game type does not use, and finally clears the
// scores and runs of misses. The other player counters are kept.
void SnookerGameReferee::Rerack()
{
    if (table_ && table_->solver) {
        SnookerSolver& solver = *table_->solver;
        const size_t n = table_->balls.size();
        std::vector<FixedVector> positions(n);
        const bool placed = Local && placer_;
        const float radius = solver.GetBallRadius();
        for (size_t i = 0; i < n; ++i) {
            const int32_t index = static_cast<int32_t>(i);
            if (placed) {
                const x::Vector2_<float> at = placer_->GetBallPosition(GameType, index, solver.GetTableWidth(),
                                                                       solver.GetTableLength(), radius);
                // The placer works in the plane of the table: its y is the distance along the
                // table and becomes z here, while the height is one radius so that the ball rests
                // on the cloth.
                positions[i] = {FloatToFixed(at.x), FloatToFixed(radius), FloatToFixed(at.y)};
            } else if (const SnookerBall* ball = table_->balls[i].GetPtr()) {
                positions[i] = {FloatToFixed(ball->spot.x), FloatToFixed(ball->spot.y), FloatToFixed(ball->spot.z)};
            }
        }
        SetBallsPositions(positions);
        const float limit = GameType == EGameType_ShortSnooker ? kShortSnookerRedLimit : kOtherGameRedLimit;
        for (size_t i = 0; i < n; ++i) {
            const int32_t index = static_cast<int32_t>(i);
            const SnookerBall* ball = table_->balls[i].GetPtr();
            float at[3] = {};
            solver.GetBallPosition(index, at);
            // The limit is tested on the position read back from the solver, so the balls must
            // already be placed. A red at 1.08 stays in short snooker (limit 1.104) but is removed
            // in another reduced game (limit 1.066); without the placer, full snooker loses none.
            const bool off = placed ? !placer_->IsBallUsed(GameType, index)
                                    : GameType != EGameType_Snooker && ball && ball->Type == EBallType_Red && at[2] > limit;
            if (!off)
                continue;
            // The ball keeps its place in the plane but drops below the cloth, and the potted mark
            // makes CountBallsOnTable leave it out.
            const float away[3] = {at[0], -1.0f, at[2]};
            solver.SetBallPosition(index, away);
            solver.SetBallPotted(index, true);
        }
        TurnArcBallOnAndReset();
    }
    for (PlayerInfo& p : players) {
        p.Score = 0;
        p.MissesInARow = 0;
    }
    // Older entries would bring back positions from before the balls were racked again.
    if (undoList_)
        undoList_->Clear();
    UpdateScorePanel();
}

void SnookerGameReferee::Update()
{
    if (table_ && table_->arcBall)
        table_->arcBall->ReadInput();
    UpdateShotClock();
    if (NeedToExit) {
        // The replay is saved first, before the callback can end the game it belongs to.
        AutosaveReplay();
        if (GameCallbacks.leaveGame)
            GameCallbacks.leaveGame();
        NeedToExit = false;
    }
    UpdateButtons();
    switch (State) {
    // The early returns here and below keep the click countdown, the undo item and the free camera
    // switch for the later phases.
    case ERefereeState_NotCreated:
        return;
    case ERefereeState_WaitStart:
    case ERefereeState_WaitOpponent:
        RefreshPointsOnTable();
        UpdateScorePanel();
        return;
    case ERefereeState_SelectBall: UpdateSelectBall(); break;
    case ERefereeState_SelectTarget: UpdateSelectTarget(); break;
    case ERefereeState_NominateBall: UpdateNominateBall(); break;
    case ERefereeState_TakeAim: UpdateTakeAim(); break;
    case ERefereeState_ShotRunning: UpdateShotRunning(); break;
    case ERefereeState_Watch: FollowWithCamera(); break;
    case ERefereeState_Replay: UpdateReplay(); break;
    default: break;
    }
    // Counted down after the handlers: a value of 2 set during this update drops to 1 now, still
    // blocks left clicks in the next update, and is 0 in the one after.
    if (staleClickUpdates_ > 0)
        --staleClickUpdates_;
    // State is read again after the handler ran, so a phase it has just entered counts at once.
    // Undo is offered only between shots or after the frame, never while balls roll.
    if (undoItem_ && undoList_)
        undoItem_->SetSelectable((State == ERefereeState_SelectBall || State == ERefereeState_FrameOver) &&
                                 undoList_->GetCount() > 0);
    const zo::ConsoleValues* values = zo::GetConsoleValues();
    if (values && values->TakeChanged(u"game:freeCamera"))
        TurnArcBallOnAndReset();
}

void SnookerGameReferee::DrawOverlay()
{
    if (table_)
        table_->DrawPowerText();
}

int32_t SnookerGameReferee::GetScore(int32_t seat) const
{
    return seat >= 0 && seat < kSeats ? players[seat].Score : 0;
}

// Team 0 owns seats 0 and 2, any other value means seats 1 and 3. With scores of 10, 5, 7 and 0 in
// four named seats, team 0 has 17 and team 1 has 5.
int32_t SnookerGameReferee::GetTeamScore(int32_t team) const
{
    const int32_t first = team == 0 ? 0 : 1;
    int32_t sum = 0;
    for (int32_t seat : {first, first + 2})
        if (!players[seat].Name.empty())
            sum += players[seat].Score;
    return sum;
}

// An invalid seat leaves the output untouched, so the caller should initialise it.
void SnookerGameReferee::GetPlayerInfo(PlayerInfo& out, int32_t seat) const
{
    if (seat >= 0 && seat < kSeats)
        out = players[seat];
}

// The value lives in the cue alone: without a table or cue the call does nothing and is not
// remembered.
void SnookerGameReferee::SetDifficulty(int32_t difficulty)
{
    if (table_ && table_->cue)
        table_->cue->difficulty = difficulty;
}

// The flag is kept even without a table, but StartFrame switches dragging on again whatever was
// set here.
void SnookerGameReferee::SetEnableDragBall(bool enable)
{
    EnableDragBall = enable;
    if (table_)
        table_->SetBallDragAllowed(enable);
}

// A ball's type doubles as its value. Whether it is potted comes from the solver, and a ball still
// rolling counts as on the table.
int32_t SnookerGameReferee::CountBallsOnTable(int32_t value) const
{
    if (!table_ || !table_->solver)
        return 0;
    int32_t n = 0;
    for (size_t i = 0; i < table_->balls.size(); ++i) {
        const SnookerBall* ball = table_->balls[i].GetPtr();
        if (!ball || ball->Type != value)
            continue;
        bool moving = false, potted = false;
        table_->solver->GetBallState(static_cast<int32_t>(i), moving, potted);
        n += potted ? 0 : 1;
    }
    return n;
}

int32_t SnookerGameReferee::GetPointsOnTable() const
{
    // With 3 reds and all six colours left this gives 3 * 8 + 2 + 3 + 4 + 5 + 6 + 7 = 51. The loop
    // relies on the colours' types being consecutive values.
    int32_t points = 8 * CountBallsOnTable(EBallType_Red);
    for (int32_t value = EBallType_Yellow; value <= EBallType_Black; ++value)
        points += value * CountBallsOnTable(value);
    return points;
}

} // namespace g
