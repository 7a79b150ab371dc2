// The room and its spectators with a seeded generator over the fixture room's files:
// loading dresses the front rows with live actors and the back rows with crowd copies;
// the population shows a random share; breaks make the live actors applaud; the actors
// idle, move and applaud for randomly varied times; a blender without some channels
// never plays them.
#include "tests/game/table/RoomFixture.h"

#include "engine/devices/zoSound.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using roomtest::kSeatCount;

// Each test starts from the same state: a new global sound, the shared generator seeded with 12345
// and a frame time of zero. SetUp makes no room; a test calls LoadedRoom for the fixture scene or
// fills room_ itself, as the refused-scene test does.
class Room : public ::testing::Test {
protected:
    void SetUp() override
    {
        // recording_ is a member and so already exists when this sound is made. ApplausePlays
        // relies on that recording to find the applause buffer.
        zo::g_Sound = new zo::Sound(nullptr);
        zo::g_Sound->SetCooperativeLevel();
        // A fixed seed makes the random shares, motions and times the same on each run, so checks
        // that need a certain mix do not fail by chance.
        x::Rand::Shared().Seed(12345);
        zo::FrameTime = 0;
    }
    void TearDown() override
    {
        zo::FrameTime = 0;
        // The room holds the applause sound, so it is released before the global sound it came
        // from. Both go while recording_ is still alive, because members are destroyed after
        // TearDown.
        room_.Reset();
        zo::g_Sound.Reset();
    }

    // The reference is good for as long as room_ holds this room; a second call would replace the
    // room and leave the first reference dangling.
    g::SnookerRoom& LoadedRoom()
    {
        room_ = new g::SnookerRoom;
        room_->Load(roomtest::kRoomScene);
        return *room_;
    }

    // One flag per spectator in the order of GetSpectators, the order ExpectedShown also uses, so
    // the two vectors compare directly.
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (const x::H<g::SnkSpectator>& s : room_->GetSpectators())
            shown.push_back(s->IsShown());
        return shown;
    }

    // What SetPopulation should show, drawn from a copy of the generator as it stands.
    std::vector<bool> ExpectedShown(float population) const
    {
        // Drawing from a copy leaves the shared generator where it was. This has to run before
        // SetPopulation, which then draws the same numbers from the same state.
        x::Rand copy(x::Rand::Shared().GetState());
        std::vector<bool> shown;
        // One number is drawn per spectator, hidden or not. The comparison is strict: for a share
        // of 0.4 a draw of 0.39 shows the spectator and one of 0.4 does not.
        for (size_t i = 0; i < room_->GetSpectators().size(); ++i)
            shown.push_back(float(copy.Next()) / x::kRandMax < population);
        return shown;
    }

    int ApplausePlays() const
    {
        pf::sound::RecordingBuffer* b = pf::sound::RecordingSound::Of(room_->GetApplauseSound()->GetInterface());
        // With no recorded buffer the answer is -1, which a test can tell from a buffer that was
        // not played yet.
        return b ? b->plays : -1;
    }

    pf::sound::RecordingSound recording_;
    test::ScopedProgram<> program_;
    roomtest::RoomFiles files_;
    x::H<g::SnookerRoom> room_;
};

TEST_F(Room, LoadFindsTheSeatsAndGivesTheFrontRowsActorsAndTheBackRowsCrowdCopies)
{
    g::SnookerRoom& room = LoadedRoom();
    ASSERT_EQ(room.GetSpectators().size(), size_t(kSeatCount));
    ASSERT_EQ(room.GetCrowdNodes().size(), size_t(g::SnookerRoom::kCrowdFileCount));
    EXPECT_EQ(room.GetPopulation(), 0.0f);
    ASSERT_NE(room.GetApplauseSound(), nullptr);
    // The room's root is the scene file's: the seats hang under its floor.
    ASSERT_NE(room.GetRoot()->FindChildByMaxName(u"Room\\Floor"), nullptr);
    // The root came out of a file, yet it has to name this room as its scene.
    EXPECT_EQ(room.GetRoot()->GetScene(), &room);

    // The names tie a back-row spectator to one of the loaded crowd figures, while the pointer
    // comparison further down shows that it got its own node.
    std::set<std::u16string> crowdNames;
    for (const x::H<zo::Node>& crowd : room.GetCrowdNodes())
        crowdNames.insert(crowd->name);
    for (int i = 0; i < kSeatCount; ++i) {
        const g::SnkSpectator& s = *room.GetSpectators()[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(roomtest::SeatOf(s), i) << "in scene order";
        EXPECT_EQ(s.row, roomtest::SeatRow(i));
        EXPECT_FALSE(s.IsShown());
        ASSERT_NE(s.GetVisualNode(), nullptr);
        // A hidden spectator has its visual node already, but the node hangs under no parent. This
        // agrees with the population of 0 after loading.
        EXPECT_EQ(s.GetVisualNode()->GetParent(), nullptr);
        // Rows 0 to 2 get a live actor under the visual node; from row 3 on there is no actor and
        // the visual node itself is the copy.
        if (s.row < 3) {
            ASSERT_NE(s.GetActor(), nullptr) << "row " << s.row << " has a live actor";
            EXPECT_EQ(s.GetActor()->GetParent(), s.GetVisualNode());
            EXPECT_EQ(s.GetCurrentAnimation(), int(g::SnkSpectator::Idle));
        } else {
            EXPECT_EQ(s.GetActor(), nullptr) << "row " << s.row << " has a crowd copy";
            EXPECT_EQ(crowdNames.count(s.GetVisualNode()->name), 1u);
            for (const x::H<zo::Node>& crowd : room.GetCrowdNodes())
                EXPECT_NE(crowd.GetPtr(), s.GetVisualNode()) << "a copy, not the figure itself";
        }
    }
}

TEST_F(Room, ThePopulationShowsARandomShareAndAnUnchangedValueCostsNothing)
{
    g::SnookerRoom& room = LoadedRoom();
    // asked goes into SetPopulation, kept is the value it should hold afterwards, limited to 0 to
    // 1, and draws tells whether the generator should advance.
    struct Step {
        float asked;
        float kept;
        bool draws;
    } steps[] = {
        {0.4f, 0.4f, true},
        {0.4f, 0.4f, false},      // the same again: nothing drawn, nothing changed
        {0.40005f, 0.4f, false},  // within 0.0001
        {0.8f, 0.8f, true},       // every spectator drawn again
        {1.5f, 1.0f, true},       // everyone shown
        {-0.5f, 0.0f, true},      // no one shown
    };
    // The steps build on each other, so their order matters: 0.40005 is measured against the 0.4
    // kept before it. The difference of 0.00005 is too small to count, and the kept value stays
    // 0.4.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.asked);
        const uint32_t before = x::Rand::Shared().GetState();
        const std::vector<bool> shownBefore = Shown();
        // Worked out before the call, because SetPopulation moves the generator on. A step that
        // draws nothing must leave the earlier flags as they were.
        const std::vector<bool> expected = step.draws ? ExpectedShown(step.kept) : shownBefore;
        room.SetPopulation(step.asked);
        EXPECT_FLOAT_EQ(room.GetPopulation(), step.kept);
        EXPECT_EQ(x::Rand::Shared().GetState() != before, step.draws);
        EXPECT_EQ(Shown(), expected);
        // Shown means hung under the seat node.
        for (const x::H<g::SnkSpectator>& s : room.GetSpectators())
            EXPECT_EQ(s->GetVisualNode()->GetParent() == s->GetNode(), s->IsShown());
    }
    // The last step asked for -0.5 and kept 0, so no spectator is left showing; going to 1 must
    // then bring all of them back.
    EXPECT_EQ(Shown(), std::vector<bool>(kSeatCount, false));
    room.SetPopulation(1.0f);
    EXPECT_EQ(Shown(), std::vector<bool>(kSeatCount, true));
}

TEST_F(Room, BreaksPassing50_70Or100AndFinishedBreaksOf40EarnOneApplause)
{
    g::SnookerRoom& room = LoadedRoom();
    // oldBreak matters for a running break alone. A threshold counts when the old break is below
    // it and the new one has reached it: 69 to 70 counts for 70, while 50 to 69 does not count for
    // 50 again.
    struct Case {
        const char* what;
        bool ended;
        int oldBreak, newBreak;
        bool applauds;
    } cases[] = {
        {"45 to 52 passes 50", false, 45, 52, true},
        {"50 to 69 passes none", false, 50, 69, false},
        {"69 to 70 reaches 70", false, 69, 70, true},
        {"0 to 147 passes all three, applauded once", false, 0, 147, true},
        {"a finished 39", true, 0, 39, false},
        {"a finished 40", true, 0, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one room and its play count goes on growing, so each case looks at the
        // difference. From 0 to 147 that difference is 1, not 3.
        const int before = ApplausePlays();
        for (const x::H<g::SnkSpectator>& s : room.GetSpectators())
            if (s->GetActor() && s->GetCurrentAnimation() != g::SnkSpectator::Idle)
                s->NextMotion();   // back at Idle
        if (c.ended)
            room.OnBreakEnded(1.0f, c.newBreak);
        else
            room.OnBreakChanged(1.0f, c.oldBreak, c.newBreak);
        EXPECT_EQ(ApplausePlays() - before, c.applauds ? 1 : 0);
        // The chance passed in is 1, so each live actor must leave Idle when there is applause,
        // and none may when there is not.
        for (const x::H<g::SnkSpectator>& s : room.GetSpectators()) {
            if (s->GetActor()) {
                EXPECT_EQ(s->GetCurrentAnimation() != g::SnkSpectator::Idle, c.applauds);
            }
        }
        // Ends the recorded playback, so the next case does not begin with this applause still
        // sounding.
        pf::sound::RecordingSound::Of(room.GetApplauseSound()->GetInterface())->Finish();
    }
}

TEST_F(Room, WithCertaintyEveryLiveSpectatorApplaudsShownOrHiddenAndCrowdCopiesNever)
{
    g::SnookerRoom& room = LoadedRoom();
    room.SetPopulation(0.5f);
    const std::vector<bool> shown = Shown();
    // Both groups must be present, or the test would say nothing about hidden spectators
    // applauding too.
    ASSERT_NE(std::count(shown.begin(), shown.end(), true), 0);
    ASSERT_NE(std::count(shown.begin(), shown.end(), false), 0);
    room.Applaud(1.0f);
    for (const x::H<g::SnkSpectator>& s : room.GetSpectators()) {
        SCOPED_TRACE(roomtest::SeatOf(*s));
        if (!s->GetActor()) {
            EXPECT_EQ(s->GetCurrentAnimation(), int(g::SnkSpectator::Idle));
            continue;
        }
        // The applause channels lie from FirstApplause up to, but not including, FirstMotion.
        // Which one is picked is random, so the range is checked, and then that this channel alone
        // has a target weight of 1.
        const int current = s->GetCurrentAnimation();
        EXPECT_GE(current, int(g::SnkSpectator::FirstApplause));
        EXPECT_LT(current, int(g::SnkSpectator::FirstMotion));
        for (int i = 0; i < g::SnkSpectator::kChannelCount; ++i)
            EXPECT_EQ(s->GetChannel(i)->GetTargetWeight(), i == current ? 1.0f : 0.0f) << i;
        // No Update has run since Applaud, so the whole varied time is still left. Applause takes
        // its length from the motion time, within 15 percent either way.
        EXPECT_GE(s->GetTimeLeft(), 0.85f * s->GetMotionTime());
        EXPECT_LE(s->GetTimeLeft(), 1.15f * s->GetMotionTime());
    }
    EXPECT_EQ(Shown(), shown) << "applause shows no one";
}

TEST_F(Room, ActorsIdleThenMoveForTimesWithin15PercentOfTheirBases)
{
    g::SnookerRoom& room = LoadedRoom();
    room.SetPopulation(1.0f);
    for (const x::H<g::SnkSpectator>& s : room.GetSpectators()) {
        if (!s->GetActor())
            continue;
        SCOPED_TRACE(roomtest::SeatOf(*s));
        // The list gives channel i a length of 1 + i and each actor varies it for itself: channel
        // 3, listed at 4, may come out between 3.4 and 4.6.
        for (int i = 0; i < g::SnkSpectator::kChannelCount; ++i) {
            const float length = s->GetChannel(i)->GetLength();
            EXPECT_GE(length, 0.85f * roomtest::BaseLength(i)) << i;
            EXPECT_LE(length, 1.15f * roomtest::BaseLength(i)) << i;
        }
        EXPECT_EQ(s->GetChannel(g::SnkSpectator::Idle)->GetTargetWeight(), 1.0f);
        // The first idle is a random part of a varied idle time.
        EXPECT_GE(s->GetTimeLeft(), 0.0f);
        // Since only a part of the varied time is taken, the lower bound is 0 and not 0.85 of the
        // idle time.
        EXPECT_LE(s->GetTimeLeft(), 1.15f * s->GetIdleTime());
    }

    // Frames of a second: each actor goes from Idle to a random motion and back, as its
    // time runs out.
    g::SnkSpectator& s = *room.GetSpectators()[0];
    ASSERT_NE(s.GetActor(), nullptr);
    zo::FrameTime = 1.0f;
    std::set<int> motions;
    int changes = 0;
    // Two thousand frames of one second give the actor enough turns for each of the five motions
    // to come up.
    for (int frame = 0; frame < 2000; ++frame) {
        const int before = s.GetCurrentAnimation();
        room.Update();
        if (s.GetCurrentAnimation() == before)
            continue;
        ++changes;
        const int now = s.GetCurrentAnimation();
        const bool idle = now == g::SnkSpectator::Idle;
        // Exactly one of the two animations must be Idle: a motion is not followed by another
        // motion, nor Idle by Idle.
        EXPECT_NE(before == g::SnkSpectator::Idle, idle) << "Idle and motions alternate";
        if (!idle)
            motions.insert(now);
        const float base = idle ? s.GetIdleTime() : s.GetMotionTime();
        // The frame that ran the time out is not yet counted.
        EXPECT_GE(s.GetTimeLeft(), 0.85f * base);
        EXPECT_LE(s.GetTimeLeft(), 1.15f * base);
    }
    // More than 40 changes in 2000 seconds means less than 50 seconds a turn on average, which
    // shows that the times do run out.
    EXPECT_GT(changes, 40);
    EXPECT_EQ(motions, (std::set<int>{4, 5, 6, 7, 8}));

    // Hidden, a spectator keeps its state.
    room.SetPopulation(0);
    const int current = s.GetCurrentAnimation();
    const float left = s.GetTimeLeft();
    // FrameTime is still one second, so a countdown that went on while hidden would show in the
    // time left.
    for (int frame = 0; frame < 100; ++frame)
        room.Update();
    EXPECT_EQ(s.GetCurrentAnimation(), current);
    EXPECT_EQ(s.GetTimeLeft(), left);
}

TEST_F(Room, RandomTimesSpreadEvenlyWithin15Percent)
{
    // A bare spectator without actor or room is enough, since the time comes from the given base
    // and the shared generator.
    g::SnkSpectator s;
    // Both start outside the allowed range, so the first draw replaces them.
    float low = 2, high = 0;
    for (int i = 0; i < 500; ++i) {
        const float f = s.RandomTime(10.0f) / 10.0f;
        low = std::min(low, f);
        high = std::max(high, f);
    }
    EXPECT_GE(low, 0.85f);
    EXPECT_LE(high, 1.15f);
    // The outer bounds alone would also hold for a constant. Each end strip is 0.01 of a 0.30 wide
    // range, so about 17 of 500 even draws should land in it.
    EXPECT_LT(low, 0.86f);
    EXPECT_GT(high, 1.14f);
}

TEST_F(Room, AChannelTheBlenderLacksIsNeverPlayedAndWithoutChannelsTheActorStaysStill)
{
    x::H<g::SnkSpectator> partial(new g::SnkSpectator);
    partial->Init(u"actors\\partial\\skin.sff", u"actors\\partial\\animations.xml");
    // The partial list lacks these two. The other channels keep their own numbers, and a lacking
    // one reads as null.
    const std::set<int> missing = {2, 7};
    for (int i = 0; i < g::SnkSpectator::kChannelCount; ++i)
        EXPECT_EQ(partial->GetChannel(i) == nullptr, missing.count(i) == 1) << i;
    std::set<int> played;
    for (int i = 0; i < 300; ++i) {
        // NextMotion picks among the motions and every third round Applaud picks among the
        // applause channels, so over 300 rounds both choices meet a gap: 2 for applause, 7 for
        // motions.
        partial->NextMotion();
        played.insert(partial->GetCurrentAnimation());
        if (i % 3 == 0) {
            partial->Applaud(1.0f);
            played.insert(partial->GetCurrentAnimation());
        }
    }
    EXPECT_EQ(played, (std::set<int>{0, 1, 3, 4, 5, 6, 8}));

    x::H<g::SnkSpectator> none(new g::SnkSpectator);
    none->Init(u"actors\\none\\skin.sff", u"actors\\none\\animations.xml");
    ASSERT_NE(none->GetActor(), nullptr);
    for (int i = 0; i < 10; ++i) {
        none->NextMotion();
        none->Applaud(1.0f);
        // With nothing to play both calls fall back to Idle, and each still leaves a positive
        // time, so the countdown has something to run on.
        EXPECT_EQ(none->GetCurrentAnimation(), int(g::SnkSpectator::Idle));
        EXPECT_GT(none->GetTimeLeft(), 0.0f);
    }
}

TEST_F(Room, ARoomSceneThatYieldsNothingLeavesAnEmptyRootAndTheRestStillLoads)
{
    test::LogCapture log;
    room_ = new g::SnookerRoom;
    zo::Node* ownRoot = room_->GetRoot();
    // The name climbs out of the data folders. Load logs the refusal and carries on with the root
    // the room already had, without throwing.
    room_->Load(u"..\\elsewhere\\scene.sff");
    EXPECT_NE(log.Text().find("Refused file name outside the data folders"), std::string::npos) << log.Text();
    EXPECT_EQ(room_->GetRoot(), ownRoot);
    EXPECT_TRUE(room_->GetRoot()->GetChildren().empty());
    EXPECT_TRUE(room_->GetSpectators().empty());
    EXPECT_EQ(room_->GetCrowdNodes().size(), size_t(g::SnookerRoom::kCrowdFileCount));
    EXPECT_NE(room_->GetApplauseSound(), nullptr);
    // With no spectators these calls have nobody to show or move, and must still work; the
    // applause sound does not depend on the seats.
    room_->SetPopulation(1.0f);
    room_->Applaud(1.0f);   // the sound alone
    EXPECT_EQ(ApplausePlays(), 1);

    // A room file that is not there is the reader's error, passed on.
    EXPECT_THROW(room_->Load(u"scene\\room\\missing.sff"), x::Exception);
}

} // namespace
