// The frame's replay on a loaded table with the real cue and solver: what is recorded and
// when it is saved, and playback in state 10 with the replay bar: its texts, the seek,
// the buttons at their bounds, entering and leaving, the states that refuse a start, the
// corrections logged and a replayed shot that rests where the live one did.
#include "tests/game/referee/RefereeScreenFixture.h"
#include "tests/support/KeptFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>

namespace {

using refereetest::Narrow16;
using refereetest::ScreenTest;
using Bytes = std::vector<uint8_t>;

// Drives the referee through button clicks, menu events and direct calls, then compares the
// recorded entries, the files in the replays folder, the bar's text and the balls. Shots enter the
// current replay as they are played or through RecordShot, and a frame end or an exit writes that
// replay to disk. Playback runs its entries on the same solver and cue as the live game, so tests
// capture or hash the balls beforehand to tell replayed from live positions. A replay needs
// entries and a turn state before it can start.
constexpr int32_t kRedBall = 1;

// Returned by reference so that SetUp can zero the count and the callback can raise it without
// holding on to a fixture. The static outlives each test, hence the reset.
int& LeaveGameCalls()
{
    static int calls = 0;
    return calls;
}

// tests/game/referee/autosaved/<name>: autosaved replays kept as the seeds of the
// snooker files' fuzz harness.
::testing::AssertionResult MatchesAutosavedSeed(const std::string& name, const Bytes& bytes)
{
    return test::MatchesKeptFile("tests/game/referee/autosaved/" + name, bytes);
}

class ReplayTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        LeaveGameCalls() = 0;
        g::GameCallbacks.leaveGame = [] { ++LeaveGameCalls(); };
    }
    // Follows the current replay's name at the moment of the call, so take it before anything that
    // renames the replay.
    std::string AutosaveName() const { return "replays/autosave " + Narrow16(ref->GetCurrentReplay()->name); }
    size_t SavedReplays() const
    {
        // directory_iterator throws on a missing folder, and the folder is absent until something
        // is saved, so that case counts as 0.
        const std::filesystem::path replays = folder.Native("replays");
        if (!std::filesystem::exists(replays))
            return 0;
        return size_t(std::distance(std::filesystem::directory_iterator(replays), {}));
    }
    void ForgetSavedReplays() const { std::filesystem::remove_all(folder.Native("replays")); }
    // Widens the name character by character, which suits ASCII names only. A failed load is
    // reported under the name but does not stop the test.
    std::vector<g::SnookerReplay::Shot> Loaded(const std::string& name) const
    {
        g::SnookerReplay replay;
        EXPECT_TRUE(replay.Load(std::u16string(name.begin(), name.end()))) << name;
        return replay.shots;
    }
    // Practice with a dozen entries, played from the menu's "Current replay".
    void PlayTwelve()
    {
        // The ASSERT at the end returns from this helper only; the calling test still runs on.
        StartPractice();
        FillCurrentReplay(12);
        Submenu(1)->onItemChosen.Fire(14);
        ASSERT_EQ(ref->GetState(), g::ERefereeState_Replay);
    }
};

// --- recording and autosave ----------------------------------------------------------------

TEST_F(ReplayTest, AFrameEndSavesAReplayWithShotsOnlyForAPlayerWithAutosaveOn)
{
    Table();
    // A save needs at least one shot, autosave on, and a player who is local or not a watcher. The
    // practice row is local and a watcher and saves; the network watcher differs only in local and
    // does not.
    struct Case {
        const char* what;
        bool local, watcher, autosave;
        int shots;
        bool saved;
    } cases[] = {
        {"an empty replay", true, true, true, 0, false},
        // The seated user of a practice frame stays a watcher and saves all the same.
        {"a practice frame", true, true, true, 2, true},
        {"autosave off", true, true, false, 2, false},
        {"a network watcher", false, true, true, 2, false},
        {"a seated network player", false, false, true, 2, true},
    };
    // The cases share one referee and one folder, so each sets every input again and clears the
    // saved files at its end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeatPlayers(2, c.local);
        ref->SetWatcher(c.watcher);
        ref->ReplayAutoSave = c.autosave;
        FillCurrentReplay(c.shots);
        // A copy, because OnFrameEnd empties the replay before the comparison.
        const std::vector<g::SnookerReplay::Shot> recorded = ref->GetCurrentReplay()->shots;
        // Told apart from the fresh name the clock gives.
        const std::u16string before = ref->GetCurrentReplay()->name;
        ref->GetCurrentReplay()->name = u"x" + before;
        // Must be read before OnFrameEnd, which gives the replay a new name.
        const std::string savedAs = AutosaveName();
        ref->OnFrameEnd();
        EXPECT_EQ(SavedReplays(), c.saved ? 1u : 0u);
        if (c.saved) {
            ASSERT_TRUE(folder.Exists(savedAs));
            EXPECT_EQ(Loaded(savedAs), recorded);
        }
        // The replay starts again: a name from the clock and no entries.
        EXPECT_TRUE(ref->GetCurrentReplay()->shots.empty());
        // before is the name without the x, so a name left unchanged would be one character too
        // long.
        EXPECT_EQ(ref->GetCurrentReplay()->name.size(), before.size());
        EXPECT_NE(ref->GetCurrentReplay()->name[0], u'x');
        ForgetSavedReplays();
    }
}

TEST_F(ReplayTest, AJudgedFrameEndAndBothExitsSaveTheFrameUnderItsName)
{
    StartPractice();
    // Two real shots, forwarded as the server would: recorded, each from where the last rested.
    PlayForwardedShot(StraightShot(1 << 15, 11));
    PlayForwardedShot(StraightShot(1 << 14, 12));
    ASSERT_EQ(ref->GetCurrentReplay()->shots.size(), 2u);
    // Differing balls show that the second entry was taken after the first shot had moved them.
    EXPECT_NE(ref->GetCurrentReplay()->shots[0].balls, ref->GetCurrentReplay()->shots[1].balls);

    // The judging ends the frame.
    ref->frame.LastShot = true;
    // The shot's result is set by hand rather than played, so EvaluateShot has what it needs to
    // end the frame at once.
    ref->shot.Player = 0;
    ref->shot.BallOnType = ref->shot.BookedBallType = 1;
    ref->shot.FirstBallType = -1;
    ref->EvaluateShot();
    ASSERT_EQ(ref->GetState(), g::ERefereeState_FrameOver);
    // Unlike OnFrameEnd, the judging leaves the replay's name and entries in place, so both can be
    // read afterwards.
    const std::string judged = AutosaveName();
    ASSERT_TRUE(folder.Exists(judged));
    EXPECT_EQ(Loaded(judged), ref->GetCurrentReplay()->shots);
    // The second entry holds the balls where the first shot left them, so a change in the physics
    // alters these bytes just as a change of file format does.
    EXPECT_TRUE(MatchesAutosavedSeed("practice_two_shots.rpl", folder.Read(judged)));
    ForgetSavedReplays();

    // The menu's Exit saves at the next update, before the game asks.
    ref->GetCurrentReplay()->name = u"menu exit";
    Menu()->onItemChosen.Fire(8);
    // Choosing the item only notes the request; the callback comes from Update.
    EXPECT_EQ(LeaveGameCalls(), 0);
    ref->Update();
    EXPECT_EQ(LeaveGameCalls(), 1);
    EXPECT_TRUE(folder.Exists("replays/autosave menu exit"));

    // The exit button saves at once.
    ref->GetCurrentReplay()->name = u"button exit";
    Click(40);
    EXPECT_EQ(LeaveGameCalls(), 2);
    EXPECT_TRUE(folder.Exists("replays/autosave button exit"));
    // The judged file was removed above and the two exits use different names, so exactly two
    // remain.
    EXPECT_EQ(SavedReplays(), 2u);
}

TEST_F(ReplayTest, AForwardedShotEntersTheReplayWithTheBallsBeforeIt)
{
    Table();
    SeatPlayers(2, false);
    ref->SetWatchMode();
    g::SnookerBallsState before;
    // Captured before the shot is sent. By the time of the comparison the shot has been played
    // out, so an entry taken at its end would not match.
    before.Capture(*table->solver);
    const g::SnookerShotData shot = StraightShot(1 << 15, 77);
    PlayForwardedShot(shot);
    ASSERT_EQ(ref->GetCurrentReplay()->shots.size(), 1u);
    const g::SnookerReplay::Shot& entry = ref->GetCurrentReplay()->shots[0];
    EXPECT_EQ(entry.balls, before);
    EXPECT_EQ(entry.ballIndex, shot.ballIndex);
    // Copied into vectors so that the elements are compared; bare arrays would compare by address.
    EXPECT_EQ(std::vector<int32_t>(entry.contact, entry.contact + 3), std::vector<int32_t>(shot.contact, shot.contact + 3));
    EXPECT_EQ(std::vector<int32_t>(entry.direction, entry.direction + 3),
              std::vector<int32_t>(shot.direction, shot.direction + 3));
    EXPECT_EQ(entry.power, shot.power);
    EXPECT_EQ(entry.seed, shot.seed);
}

TEST_F(ReplayTest, AFloodOfShotsStopsAtTheReplaysBoundSaidOnceAndTheNextFrameRecordsAgain)
{
    Table();
    SeatPlayers(2, false);
    const g::SnookerShotData shot = StraightShot(1 << 15, 77);
    for (size_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        // RecordShot is called directly, so nothing is played and the last 300 calls of each round
        // meet a full replay.
        for (size_t i = 0; i < g::SnookerReplay::kMaxShots + 300; ++i)
            ref->RecordShot(shot);
        EXPECT_EQ(ref->GetCurrentReplay()->shots.size(), g::SnookerReplay::kMaxShots);
        // The program's log is kept across both rounds: one line after the first, two after the
        // second, however many shots were refused.
        EXPECT_EQ(program->Holding(u"the replay holds its most shots").size(), frame + 1);
        ref->GetCurrentReplay()->shots.clear();
        // Emptying the list is enough for recording to resume, and the next round expects the
        // message to be given anew.
        ref->RecordShot(shot);
        EXPECT_EQ(ref->GetCurrentReplay()->shots.size(), 1u);
        ref->GetCurrentReplay()->shots.clear();
    }
}

// --- playback --------------------------------------------------------------------------------

TEST_F(ReplayTest, TheBarsTextsAndButtonsStayWithinTheirBounds)
{
    PlayTwelve();
    EXPECT_EQ(BarText(), u"Shot 1/12    Speed 1x");
    // The bar shows the entry's number over the count, so the first of twelve stands at 1/12 and
    // not at 0.
    EXPECT_FLOAT_EQ(SeekBar()->value, 1.0f / 12);
    EXPECT_EQ(ButtonText(57), u"||");
    EXPECT_EQ(ButtonText(63), u"FreeCam") << "the menu's replay follows with the cameraman";
    EXPECT_FALSE(ArcBallSwitch());

    // Each row holds what is expected after its click, on top of the rows before it, so the order
    // matters and a row cannot be moved alone.
    struct Step {
        int32_t button;
        const char16_t* bar;
        float speed;
        const char16_t* pause;
        const char16_t* camera;
    } steps[] = {
        {59, u"Shot 1/12    Speed 1/2x", 0.5f, u"||", u"FreeCam"},
        {59, u"Shot 1/12    Speed 1/4x", 0.25f, u"||", u"FreeCam"},
        {59, u"Shot 1/12    Speed 1/8x", 0.125f, u"||", u"FreeCam"},
        {59, u"Shot 1/12    Speed 1/16x", 1.0f / 16, u"||", u"FreeCam"},
        {59, u"Shot 1/12    Speed 1/32x", 1.0f / 32, u"||", u"FreeCam"},
        {59, u"Shot 1/12    Speed 1/64x", 1.0f / 64, u"||", u"FreeCam"},
        {59, u"Shot 1/12    Speed 1/64x", 1.0f / 64, u"||", u"FreeCam"},   // the slowest
        {58, u"Shot 1/12    Speed 1/32x", 1.0f / 32, u"||", u"FreeCam"},
        {56, u"Shot 1/12    Speed 1/32x", 1.0f / 32, u"||", u"FreeCam"},   // the first stays
        {55, u"Shot 2/12    Speed 1/32x", 1.0f / 32, u"||", u"FreeCam"},
        {57, u"Shot 2/12    Speed 1/32x", 1.0f / 32, u">", u"FreeCam"},
        {63, u"Shot 2/12    Speed 1/32x", 1.0f / 32, u">", u"TrackCam"},
        {57, u"Shot 2/12    Speed 1/32x", 1.0f / 32, u"||", u"TrackCam"},
        {63, u"Shot 2/12    Speed 1/32x", 1.0f / 32, u"||", u"FreeCam"},
    };
    for (const Step& s : steps) {
        Click(s.button);
        SCOPED_TRACE(Narrow16(s.bar));
        EXPECT_EQ(BarText(), s.bar);
        EXPECT_FLOAT_EQ(table->solver->GetSpeed(), s.speed);
        EXPECT_EQ(ButtonText(57), s.pause);
        // The button names what a click would do, so ">" shows while paused. The camera button
        // works the same way: "TrackCam" shows while the arc ball is on.
        EXPECT_EQ(table->solver->IsPaused(), s.pause[0] == u'>');
        EXPECT_EQ(ButtonText(63), s.camera);
        EXPECT_EQ(ArcBallSwitch(), s.camera[0] == u'T');
    }
    // From 1/32x five clicks reach 1x by way of 1/16, 1/8, 1/4 and 1/2; the sixth shows that the
    // speed stops there.
    for (int i = 0; i < 6; ++i)
        Click(58);
    EXPECT_EQ(BarText(), u"Shot 2/12    Speed 1x");
    EXPECT_FLOAT_EQ(table->solver->GetSpeed(), 1.0f);

    // The last entry plays again at the end.
    SeekBar()->value = 1.0f;
    // Setting the value does not notify the referee, so the event is fired by hand as a click on
    // the bar would.
    SeekBar()->valueChanged.Fire(SeekBar());
    Click(55);
    EXPECT_EQ(BarText(), u"Shot 12/12    Speed 1x");
    EXPECT_EQ(table->cue->GetState(), g::SnookerCue::Swinging);
}

TEST_F(ReplayTest, TheSeekBarPicksTheEntryUnderTheClickAndStopsTheFrame)
{
    PlayTwelve();
    // min(trunc(12 v), 11): every entry, the last one included, is under some click.
    struct Case {
        float v;
        int32_t entry;
    } cases[] = {
        {0.0f, 0}, {0.08f, 0}, {0.09f, 1}, {0.5f, 6}, {0.95f, 11}, {1.0f, 11},
        {-0.5f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    // 0.08 gives 0.96 and entry 0, 0.09 gives 1.08 and entry 1, and 1.0 gives 12, which is held to
    // 11. Negative values and NaN go to the first entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        // Both times are set to nonzero values before each seek, so the zeros expected below can
        // only come from the seek itself.
        zo::FrameTime = 1.0f / 60;
        zo::GetProgram()->frameMeter.period = 1.0 / 60;
        SeekBar()->value = c.v;
        SeekBar()->valueChanged.Fire(SeekBar());
        EXPECT_EQ(ref->PlaybackShot, c.entry);
        EXPECT_EQ(BarText(), x::FormatString(u"Shot %d/12    Speed 1x", c.entry + 1));
        EXPECT_EQ(zo::FrameTime, 0.0f);
        EXPECT_EQ(zo::GetProgram()->frameMeter.period, 0.0);
        EXPECT_EQ(table->cue->GetState(), g::SnookerCue::Swinging) << "the entry is played";
    }
}

TEST_F(ReplayTest, EnteringSwapsTheHudForTheBarAndLeavingRestoresTheLiveTable)
{
    StartPractice();
    FillCurrentReplay(1);
    g::SnookerBallsState live;
    // Filling the replay moves no ball, so this is the position that leaving must bring back.
    live.Capture(*table->solver);
    const int32_t playHud[] = {9, 100, 101, 102, 103};
    for (int32_t id : playHud)
        ASSERT_TRUE(Live(id)) << id;
    ASSERT_FALSE(Live(104) && Shown(104));

    Click(62);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_Replay);
    for (int32_t id : playHud)
        EXPECT_FALSE(Live(id)) << id;
    EXPECT_TRUE(Live(104));
    EXPECT_EQ(ButtonText(63), u"TrackCam") << "button 62 replays with the free camera";
    EXPECT_TRUE(ArcBallSwitch());
    PlayBackOut();
    g::SnookerBallsState replayed;
    replayed.Capture(*table->solver);
    EXPECT_NE(replayed, live) << "the replayed shot moved the balls";
    // Paused and slowed on purpose: the checks after leaving would prove nothing if the solver
    // were already running at 1x.
    Click(57);
    Click(59);

    Click(64);
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    for (int32_t id : playHud)
        EXPECT_TRUE(Live(id)) << id;
    EXPECT_FALSE(Live(104));
    g::SnookerBallsState back;
    back.Capture(*table->solver);
    EXPECT_EQ(back, live);
    EXPECT_FALSE(table->solver->IsPaused());
    EXPECT_FLOAT_EQ(table->solver->GetSpeed(), 1.0f);
    EXPECT_EQ(table->GetSelectedBall(), ref->CueBall);
    EXPECT_EQ(table->GetSelectionMode(), g::SnookerTable::kBallSelection);
    EXPECT_TRUE(ArcBallSwitch());

    // Leaving again, and the bar's buttons outside state 10, do nothing.
    Click(64);
    Click(55);
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    // Button 55 would start an entry during playback, so still balls show that the click was
    // ignored.
    EXPECT_FALSE(table->solver->IsAnyBallMoving());
}

TEST_F(ReplayTest, OnlyTheTurnsStatesStartAReplayAndAFileThatFailsStartsNothing)
{
    StartPractice();
    FillCurrentReplay(3);
    folder.MakeFolder("replays");
    ASSERT_TRUE(ref->GetCurrentReplay()->Save(u"replays\\three"));
    // Thirteen bytes that Load has to refuse; the name "missing" used further down covers a file
    // that is not there at all.
    folder.Write("replays/broken", "SnookerReplay");
    // One hash serves all the refused starts, since none of them may move a ball.
    const uint64_t live = test::HashBalls(*table->solver);
    const int32_t refused[] = {g::ERefereeState_NotCreated, g::ERefereeState_WaitStart, g::ERefereeState_WaitOpponent,
                               g::ERefereeState_ShotRunning, g::ERefereeState_Watch, g::ERefereeState_FrameOver};
    for (int32_t state : refused) {
        // The menu's item, button 62 and a file are each tried in each of the six states, eighteen
        // refusals in all.
        for (int starter = 0; starter < 3; ++starter) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", starter " << starter);
            // Assigned directly, without the steps that normally lead to the state, so the
            // practice table around it stays as it was.
            ref->State = state;
            if (starter == 0)
                Submenu(1)->onItemChosen.Fire(14);
            else if (starter == 1)
                Click(62);
            else
                EXPECT_FALSE(ref->PlayReplayFile(u"replays\\three"));
            EXPECT_EQ(ref->GetState(), state);
            EXPECT_FALSE(Live(104));
            // A refused start must not leave entries behind in the playback replay, even when the
            // file itself is good.
            EXPECT_TRUE(ref->GetPlaybackReplay()->shots.empty());
            EXPECT_EQ(test::HashBalls(*table->solver), live);
            EXPECT_NE(table->cue->GetState(), g::SnookerCue::Swinging);
        }
    }
    ref->State = g::ERefereeState_SelectBall;
    // Tried from a state that does allow a replay, so the refusal comes from the file and not from
    // the state.
    EXPECT_FALSE(ref->PlayReplayFile(u"replays\\broken"));
    EXPECT_FALSE(ref->PlayReplayFile(u"replays\\missing"));
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    // From the turn's states, and again from inside a replay, the file plays.
    for (int32_t state : {g::ERefereeState_SelectBall, g::ERefereeState_TakeAim, g::ERefereeState_Replay}) {
        SCOPED_TRACE(state);
        if (state != g::ERefereeState_Replay)
            ref->State = state;
        EXPECT_TRUE(ref->PlayReplayFile(u"replays\\three"));
        EXPECT_EQ(ref->GetState(), g::ERefereeState_Replay);
        EXPECT_EQ(BarText(), u"Shot 1/3    Speed 1x");
        Click(64);
    }
}

TEST_F(ReplayTest, AReplayedShotRestsWhereTheLiveOneDidAndDriftIsLogged)
{
    StartPractice();
    // The whole ball records as the live shot starts: the recording keeps only where the
    // balls are, not how far each has turned, which the replay starts from again here.
    std::vector<g::SnookerSolver::Ball> start;
    for (int i = 0; i < table->solver->GetBallCount(); ++i)
        start.push_back(*table->solver->GetBall(i));
    PlayForwardedShot(StraightShot(1 << 15, 31));
    // Taken before the second entry is recorded and altered, so it stands for the first shot
    // alone.
    const uint64_t afterLive = test::HashBalls(*table->solver);
    // The second entry's red a hundredth of a metre off where the first shot left it.
    ref->RecordShot(StraightShot(1 << 14, 32));
    ASSERT_EQ(ref->GetCurrentReplay()->shots.size(), 2u);
    // A hundredth in 16.16 is 655.36, cut to 655. Only the recorded entry changes; the ball on the
    // table stays where it rested.
    ref->GetCurrentReplay()->shots[1].balls.positions[kRedBall].x.raw += 655;
    // Puts back position and turn together, since a ball that starts with another turn could roll
    // to another resting place and change the hash.
    for (size_t i = 0; i < start.size(); ++i)
        *table->solver->GetBall(int(i)) = start[i];

    Submenu(1)->onItemChosen.Fire(14);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_Replay);
    // Only the table is updated: a referee update could move playback on to the second entry
    // before the first result is hashed. The cue must be hidden as well, because the balls are
    // also still before it strikes. 3600 frames of 1/60 second bound the wait to a minute.
    for (int i = 0; i < 3600 && (table->solver->IsAnyBallMoving() || table->cue->GetState() != g::SnookerCue::Hidden);
         ++i) {
        zo::FrameTime = 1.0f / 60;
        table->Update();
    }
    EXPECT_EQ(test::HashBalls(*table->solver), afterLive);
    EXPECT_TRUE(program->Holding(u"Correctball").empty()) << "starting an entry logs nothing";

    // The first entry has finished, so this update starts the second and sets the balls to its
    // recorded positions.
    ref->Update();
    EXPECT_EQ(BarText(), u"Shot 2/2    Speed 1x");
    // dx is recorded minus rested, hence +655 for ball 1. Balls that rest where they were recorded
    // add no line, so the list holds just one.
    EXPECT_EQ(program->Holding(u"Correctball"),
              std::vector<std::u16string>{u"Correctball i =  1, dx = 655,  dz = 0 "});
    // After the last entry playback stays.
    PlayBackOut();
    // With no further entry the update neither returns to shot 1 nor starts shot 2 again, which
    // would change the text or log a second correction.
    ref->Update();
    EXPECT_EQ(BarText(), u"Shot 2/2    Speed 1x");
    EXPECT_EQ(program->Holding(u"Correctball").size(), 1u);
}

} // namespace
