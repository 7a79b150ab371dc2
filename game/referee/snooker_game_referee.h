#pragma once
#include "base/xLog.h"
#include "base/xSmartPtr.h"
#include "game/physics/shot_evaluator.h"
#include "game/physics/snooker_observer.h"
#include "game/table/frame_state_host.h"
#include "game/table/snooker_frame_state.h"
#include "game/table/snooker_replay.h"
#include "game/table/snooker_shot_data.h"
#include "ui/uiGfxList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class GfxDialog;
class GfxLabel;
class Window;
} // namespace ui

namespace zo {
class SoundBuffer;
}

namespace x {
class ManipulatedObject;
}

namespace g {

class GProgressCtrl;
class SnookerBallsPlacer;
class SnookerCameraman;
class SnookerRoom;
class SnookerSound;
class SnookerTable;
class SnookerUndoList;

// The phase of the game screen.
enum ERefereeState : int32_t {
    ERefereeState_NotCreated = 0,
    ERefereeState_WaitStart = 1,
    ERefereeState_WaitOpponent = 2,
    ERefereeState_SelectBall = 3,
    ERefereeState_SelectTarget = 4,
    ERefereeState_NominateBall = 5,
    ERefereeState_TakeAim = 6,
    ERefereeState_ShotRunning = 7,
    ERefereeState_Watch = 8,
    ERefereeState_FrameOver = 9,
    ERefereeState_Replay = 10,
};

// The controller of the game-table screen: who sits at the table, whose turn it is,
// the ball on, scores, breaks and frames, and the phase of the turn. It mirrors what the
// server decides and replays the shots it forwards, keeps the status line, the score
// panel and the shot clock of the HUD up to date, and notes every synchronisation
// command in its log so that a game whose clients drifted apart can be traced. The solver
// tells it about every contact of the running shot.
class SnookerGameReferee : public SnookerObserver, public FrameStateHost {
public:
    // A seat's record; the counters a snapshot keeps are its base. Seat = team + 2 × place.
    struct PlayerInfo : PlayerCounters {
        std::u16string Name;    // empty: the seat is free
        std::u16string Text2;   // copied from AddPlayer; callers pass nothing
        std::u16string Text3;
        int32_t Type = 0;       // EPlayerType
        int32_t Chalk = 0;      // 0-4
    };
    using Shot = ShotRecord;

    static constexpr int32_t kSeats = 4;
    // The resting camera looks straight down the table: just below pi/2 on both angles.
    static constexpr float kCameraAngle = 1.570795f;
    // Positions from the server beyond this many metres are no table's.
    static constexpr float kMaxPosition = 32767.0f;

    // HUD window ids.
    enum HudId : int32_t {
        kHudSeat2 = 2, kHudSeat3 = 3, kHudStatus = 9, kHudNext = 10, kHudTeams = 11, kHudFourSeats1 = 15,
        kHudFourSeats2 = 16, kHudChalk = 30, kHudFirstIcon = 41, kHudSeekBar = 54, kHudScorePanel = 103,
        kHudJoinPanel = 106, kHudChat = 401,
        kHudMenuButton = 13, kHudChalkButton = 28, kHudExitButton = 40, kHudPlayHud = 100, kHudChatPanel = 101,
        kHudButtonPanel = 102, kHudReplayBar = 104, kHudReplayText = 66, kHudNextShot = 55, kHudPreviousShot = 56,
        kHudPause = 57, kHudFaster = 58, kHudSlower = 59, kHudLoadReplay = 60, kHudSaveReplay = 61,
        kHudReplayFrame = 62, kHudCamera = 63, kHudLeaveReplay = 64, kHudTableTap = 303, kHudChatToggle = 75,
        kHudButtonsToggle = 76,
    };
    // The lists and the edit box of the file dialogs.
    enum DialogId : int32_t { kDialogFiles = 200, kDialogName = 201 };
    // The solver runs at 1 / 2^PlaybackSpeed of its speed: 1x down to 1/64x.
    static constexpr int32_t kSlowestPlayback = 6;
    // Child ids inside the score panel and the join panel.
    enum PanelId : int32_t {
        kPanelTeams = 11, kPanelPointsOnTable = 14, kPanelBreak = 17, kPanelFrames = 90, kPanelClock = 91,
        kPanelFirstJoinButton = 50,
    };

    SnookerGameReferee();
    ~SnookerGameReferee() override;
    SnookerGameReferee(const SnookerGameReferee&) = delete;
    SnookerGameReferee& operator=(const SnookerGameReferee&) = delete;

    // The solver's events; the first four fill the shot's record with the judging, in
    // practice and in network play alike.
    void OnCueHit(const CueHitEvent& event) override;
    void OnBallHit(const BallHitEvent& event) override;
    void OnCushionHit(const CushionHitEvent& event) override;
    void OnPocket(int32_t ball) override;
    void OnAllStopped() override;

    virtual void Dump(x::file::Log& log);
    virtual void Init();
    virtual void Update();
    virtual void UpdateCamera();
    virtual void CheckCameraKey();
    virtual void DrawOverlay();
    virtual bool SetupGame(int32_t seats, bool local);
    virtual bool AddPlayer(int32_t seat, const std::u16string& name, int32_t type, bool isLocal,
                           const std::u16string& text2, const std::u16string& text3);
    virtual bool RemovePlayer(const std::u16string& name);
    virtual void ClearPlayers();
    virtual void OnFrameEnd();
    virtual void SetFrames(int32_t framesA, int32_t framesB, int32_t bestOf);
    virtual int32_t GetSeatedCount() const;
    virtual void WaitForOpponent();
    virtual bool StartFrame(bool force);
    virtual void Reset();
    bool SetTable(SnookerTable* table) override;
    virtual void SetRoom(SnookerRoom* room);
    int32_t GetState() const override { return State; }
    virtual int32_t GetCurrentPlayer() const { return shot.Player; }
    virtual int32_t GetCurrentTeam() const { return shot.Player < 0 ? -1 : shot.Player & 1; }
    virtual int32_t GetScore(int32_t seat) const;
    virtual int32_t GetTeamScore(int32_t team) const;
    virtual void GetPlayerInfo(PlayerInfo& out, int32_t seat) const;
    virtual void SetDifficulty(int32_t difficulty);
    virtual void Idle() {}
    virtual void SetEnableDragBall(bool enable);
    virtual void SetCurrentPlayer(int32_t seat);
    virtual void SetWatchMode();
    void SetShotMode() override;
    virtual void SetBallOnType(int32_t value, bool anyColor);
    virtual void SetFreeBall(bool on) { shot.FreeBall = on; }
    virtual void SetAngledBall(bool on) { shot.AngledBall = on; }
    virtual void SetPlayShotMode();
    virtual void SetScores(int32_t seat0, int32_t seat1, int32_t seat2, int32_t seat3);
    virtual void SetShotData(const SnookerShotData& data);
    virtual void SetCueData(int32_t ball, float yaw, float pitch);
    void SetBallsPositions(const std::vector<FixedVector>& positions) override;
    virtual void OnTableTap(const std::u16string&) {}
    virtual void SetWhiteBallPos(float x, float y, float z);
    virtual void SetBallPos(int32_t ball, float x, float y, float z);
    virtual void Rerack();
    virtual void ShowJoinPanel(bool show);
    virtual void UpdateScorePanel();
    void UpdateStatus() override;
    virtual void FollowWithCamera();

    void SetWatcher(bool on);
    void SetGameEnd(bool on);
    void StartShotClock();
    void StopShotClock();
    void SetCurrentBreak(int32_t value);
    void SetTableColor(float r, float g, float b, float a);
    // "%02d:%02d" of the time left for the shot, as label 91 shows it.
    std::u16string ShotClockText() const;

    // Counting over the balls on the table (not potted).
    int32_t CountBallsOnTable(int32_t value) const;
    // True when no ball worth 1 to value - 1 is left on the table.
    bool NoBallsBelow(int32_t value) const;
    // 8 for each red (a red may be followed by the black) and each colour's value.
    int32_t GetPointsOnTable() const;
    // Between the two seats, or the two teams of four seats; 0 (and never tied) otherwise.
    int32_t GetScoreDifference() const;
    bool IsScoreTied() const;

    // The judging of a practice shot once its balls rest: scores, breaks, fouls, the turn,
    // the ball on, re-spotted colours, snookers, free ball and the end of the frame, with
    // the system-chat lines. Network play leaves all this to the server.
    virtual void EvaluateShot();
    // The shot's Snooker and AngledBall for the incoming player: from where the cue ball
    // lies, or from the best place in the D while it is in hand.
    void UpdateSnookerFlags();
    // Whether no ball on can be struck straight from the cue ball; keep: remember the
    // nearest masking ball's value.
    virtual bool CheckSnookered(bool keep);
    // Tries the cue ball's places in the D until one leaves it neither snookered nor angled.
    void SearchDForView();
    // Re-spots the potted balls from lowest up and takes the colours below it off the
    // table; puts the cue ball in hand when it was potted or when forced.
    void ArrangeColours(int32_t lowest, bool force);
    // The current replay saved under "replays\autosave " + its name, when it holds a shot,
    // autosave is on and the user plays: in practice, or seated in network play.
    void AutosaveReplay();

    // What the snapshots and the ball-positions files ask.
    SnookerTable* GetTable() const override { return table_.GetPtr(); }
    PlayerCounters& GetPlayerCounters(int32_t player) override { return players[player & 1]; }
    ShotRecord& GetShot() override { return shot; }
    FrameCounters& GetFrameCounters() override { return frame; }
    void SetState(int32_t state) override { State = state; }
    int32_t GetCueBall() const override { return CueBall; }

    // The local player's turn, one handler a frame for each of the states 3 to 7: the
    // ball to strike, the target, the nominated ball, the aim and the strike, and the
    // running shot until its balls rest (practice only).
    virtual void UpdateSelectBall();
    virtual void UpdateSelectTarget();
    virtual void UpdateNominateBall();
    virtual void UpdateTakeAim();
    virtual void UpdateShotRunning();
    // The value of the colour icon (HUD 42 yellow to 47 black) under the cursor, its edges
    // inside; -1 for none.
    int32_t PickColourIcon() const;
    // A click of the mouse button for the turn, taken once; no left click in the update
    // after the balls stopped.
    bool TakeTurnClick(int32_t button);

    // --- the replays ------------------------------------------------------------------
    // The shot with the balls just before it, appended to the current replay.
    virtual void RecordShot(const SnookerShotData& data);
    // State 10, every frame: the next entry once the last one has come to rest.
    virtual void UpdateReplay();
    // Only from states 3 to 6: the live balls kept, the replay bar in place of the HUD.
    void EnterReplay();
    // Only from state 10: the live balls back, the HUD back, state 3.
    void LeaveReplay();
    void PlayReplayEntry(const SnookerReplay::Shot& entry);
    void UpdateReplayBar();
    void SetReplayFreeCam(bool on);
    // The starters: the current frame (menu, free camera off; button 62, on) and a file
    // of "replays". Each only from states 3 to 6, or from 10 where it replaces the one
    // playing; a file that does not load starts nothing.
    bool ReplayCurrentFrame(bool freeCamera);
    bool PlayReplayFile(const std::u16string& fileName);
    // The replay bar's controls: 55 next, 56 previous, 57 pause, 58 faster, 59 slower,
    // 63 camera, and the seek bar 54. Each acts only in state 10.
    void StepReplay(int32_t step);
    void ToggleReplayPause();
    void ChangeReplaySpeed(int32_t slower);
    void OnSeekBar(GProgressCtrl* bar);
    SnookerReplay* GetPlaybackReplay() const { return playbackReplay_.GetPtr(); }

    // --- the file dialogs ---------------------------------------------------------------
    // Each shows its dialog over the HUD with the folder's files in list 200; a dialog
    // that did not load is logged and nothing is shown.
    void OpenReplayLoadDialog();
    void OpenReplaySaveDialog();
    void OpenPositionsDialog(bool save);
    // The confirm handlers: the row picked in list 200 or the name typed in edit 201,
    // a bare file name of the folder or nothing is read or written.
    void OnReplayLoadConfirm(ui::GfxDialog* dialog);
    void OnReplaySaveConfirm(ui::GfxDialog* dialog);
    void OnPositionsLoadConfirm(ui::GfxDialog* dialog);
    void OnPositionsSaveConfirm(ui::GfxDialog* dialog);

    // --- the popup menu and the HUD's command buttons ------------------------------------
    // The menu from "ui\popupmenu.xml", its submenus loaded from the same file; the
    // practice items only in practice, the network ones only in network play.
    virtual void BuildPopupMenu(bool practice);
    // The HUD buttons and the Game submenu's items enabled as the situation allows.
    virtual void UpdateButtons();
    void HandleMainCommand(int32_t id);
    void HandleReplayCommand(int32_t id);
    void HandleGameCommand(int32_t id);
    void HandlePracticeCommand(int32_t id);
    // The clicks of the HUD's buttons, connected by Init, given back by the destructor.
    void ConnectButtons();
    void DisconnectButtons();
    void OnHudButton(ui::Button* button);

    x::file::Log& GetLog() { return log_; }
    SnookerBallsPlacer* GetPlacer() const { return placer_.GetPtr(); }
    SnookerUndoList* GetUndoList() const { return undoList_.GetPtr(); }
    SnookerRoom* GetRoom() const { return room_.GetPtr(); }
    SnookerReplay* GetCurrentReplay() const { return currentReplay_.GetPtr(); }
    ui::GfxDialog* GetFileOpenDialog() const { return fileOpenDialog_.GetPtr(); }
    ui::GfxDialog* GetFileSaveDialog() const { return fileSaveDialog_.GetPtr(); }
    zo::SoundBuffer* GetChalkSound() const { return chalkSound_.GetPtr(); }
    bool HasCameraman() const { return cameraman_.GetPtr() != nullptr; }
    SnookerCameraman* GetCameraman() const { return cameraman_.GetPtr(); }
    const SnookerShotData& GetStoredShotData() const { return shotData_; }

    int32_t FramesA = 0, FramesB = 0, FramesBestOf = 0;
    bool Watcher = false;
    bool Started = false;
    bool GameEnd = false;
    int32_t State = ERefereeState_NotCreated;
    int32_t NumPlayers = 0;
    bool Local = false;
    bool RespottedBlack = false;   // nothing sets it; the dump shows it
    bool EnableDragBall = false;
    Shot shot;
    PlayerInfo players[kSeats];
    int32_t LocalPlayerNameIdx = -1;
    int32_t FirstPlayer = 0;
    FrameCounters frame;           // PointsOnTable, CurrentBreak and LastShot
    int32_t CueBall = -1;
    bool ReplayAutoSave = true;
    int32_t PlaybackShot = 0;
    int32_t PlaybackSpeed = 0;
    bool PlaybackPause = false;
    bool PlaybackFreeCam = false;
    bool ChatPanelShow = false, ButtonPanelShow = false, JoinPanelShow = false;
    int32_t GameType = 1;          // EGameType_Snooker
    float TableColor[4] = {0.14f, 0.72f, 0.176f, 1.0f};
    float ShotTimeLimit = -1.0f;   // seconds; 0 after the frame ended
    bool CalcShotTime = false;
    uint32_t StartShotTime = 0xFFFFFFFF;
    bool NeedToExit = false;

private:
    // Whether the player chose the free camera: then the automatic camera steps are skipped.
    static bool FreeCamera();
    static void SetArcBall(bool on);
    void ResetCameraView() const;
    void TurnArcBallOnAndReset() const;
    // The cameraman's steps, each skipped while there is none.
    void LoadCameraman();
    void CameramanReset();
    void CameramanFollowShot(const SnookerShotData& shot);
    void CameramanUpdate();

    // A command from the server that cannot apply: noted in the log, nothing done.
    void Drop(const std::u16string& line);
    bool ValidBall(int32_t ball) const;
    void LeaveSelection() const;
    // The watch mode; putCueAway false keeps a cue in its swing (the local strike online).
    void EnterWatchMode(bool putCueAway);
    void RefreshPointsOnTable() { frame.PointsOnTable = GetPointsOnTable(); }
    void UpdateShotClock();
    // The value of a ball of the table, -1 for an index without one.
    int32_t BallValueOf(int32_t ball) const;
    bool IsPotted(int32_t ball) const;
    void CountBreak(PlayerCounters& player, int32_t value) const;
    void ResetShotRecord();

    // The playback's shared steps, once the playback replay holds what is to be shown.
    void StartPlayback(bool freeCamera);
    // The entry at PlaybackShot on the table and played.
    void ShowPlaybackEntry(bool logCorrections);
    void ShowPlayHud(bool show);
    // The dialog shown over the HUD with its confirm handler and the files of the folder
    // in list 200; false when there is no dialog.
    bool ShowFileDialog(ui::GfxDialog* dialog, void (SnookerGameReferee::*confirm)(ui::GfxDialog*),
                        const std::u16string& folder);
    // The Game submenu's item, or null.
    ui::GfxList::Node* MenuItem(int32_t submenu, int32_t id) const;
    // A panel of the HUD slid away or back, its two toggle buttons swapped.
    void TogglePanel(bool& shown, int32_t panel, int32_t showButton, int32_t hideButton);
    void ChalkCue();
    void TapTable();

    x::file::Log log_;
    x::H<SnookerTable> table_;
    x::H<SnookerBallsPlacer> placer_;
    x::H<SnookerRoom> room_;
    SnookerShotData shotData_;
    x::H<SnookerCameraman> cameraman_;
    std::unique_ptr<SnookerSound> sound_;
    x::H<SnookerReplay> currentReplay_;
    SnookerBallsState replaySnapshot_;
    x::H<SnookerReplay> playbackReplay_;
    x::H<ui::GfxDialog> fileOpenDialog_;
    x::H<ui::GfxDialog> fileSaveDialog_;
    ShotEvaluator evaluator_;
    x::H<zo::SoundBuffer> chalkSound_;
    x::H<ui::GfxList::Node> undoItem_;
    x::H<SnookerUndoList> undoList_;
    int32_t staleClickUpdates_ = 0;   // updates, this one counted, that take no left click
};

} // namespace g
