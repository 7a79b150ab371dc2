// The table's contact sounds on the recording sound device: each kind of contact plays a
// fresh duplicate of its own sound at the contact's strength over the parameters'
// reference, at most full; contacts of one solver update overlap; without usable
// parameters a contact plays at full volume; Release stops the listening.
#include "game/physics/snooker_solver.h"
#include "game/table/snooker_sound.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/SoundTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PhysicsTable.h"

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kSoundParamsFile = "SnookerTable/soundParam.xml";

// Counts the cue strikes it is told of.
class StrikeCounter : public g::SnookerObserver {
public:
    void OnCueHit(const g::CueHitEvent&) override { ++strikes; }
    int strikes = 0;
};

class TableSounds : public test::SoundTest {
protected:
    void SetUp() override
    {
        test::SoundTest::SetUp();
        folder.MakeFolder("sounds");
        folder.MakeFolder("sounds/3d");
        folder.MakeFolder("SnookerTable");
        // Two variants of the cue's sound, one of each other kind.
        for (const char* name : {"Cue2Ball0", "Cue2Ball1", "Ball2Ball0", "Ball2Cusion0", "Ball2Pocket0"})
            WriteMono(std::string("sounds/3d/") + name + ".wav");
        test::SetUpTable(*solver);
        test::RackBalls(*solver);
        solver->Start();
    }
    void TearDown() override
    {
        sound.Release(solver.GetPtr());
        test::SoundTest::TearDown();
    }

    void WriteParams(const std::string& attributes)
    {
        folder.Write(kSoundParamsFile, "<SnkSoundParams " + attributes + "/>\n");
    }

    // The duplicates playing now, in the order made.
    std::vector<pf::sound::RecordingBuffer*> Playing() const
    {
        std::vector<pf::sound::RecordingBuffer*> out;
        for (pf::sound::RecordingBuffer* b : recording.live)
            if (b->duplicateOf && b->playing)
                out.push_back(b);
        return out;
    }

    // Every playing sound reaches its end, and the device lets go of the duplicates.
    void FinishAll()
    {
        for (pf::sound::RecordingBuffer* b : recording.live)
            b->Finish();
        zo::g_Sound->Update();
    }

    // Whether a line of the log names the sounds.
    static bool LoggedBySounds(const test::LogCapture& log)
    {
        for (const std::u16string& line : log.Lines())
            if (line.find(u"^1SnookerSound: ") != std::u16string::npos)
                return true;
        return false;
    }

    // Whether the buffer is a duplicate of one of the group's variants.
    static bool DuplicatesOf(const pf::sound::RecordingBuffer* b, const zo::SoundGroup* group)
    {
        if (!group)
            return false;
        for (const x::H<zo::SoundBuffer>& member : group->GetMembers())
            if (b->duplicateOf == Rec(member.GetPtr()))
                return true;
        return false;
    }

    x::H<g::SnookerSolver> solver{new g::SnookerSolver};
    g::SnookerSound sound;
};

g::CueHitEvent CueHit(float x, float y, float z)
{
    g::CueHitEvent e;
    e.ball = 0;
    e.velocityChange[0] = x, e.velocityChange[1] = y, e.velocityChange[2] = z;
    return e;
}

g::BallHitEvent BallHit(const float firstBefore[3], const float secondBefore[3], const float firstAfter[3],
                        const float secondAfter[3])
{
    g::BallHitEvent e;
    e.first = 0, e.second = 1;
    for (int i = 0; i < 3; ++i) {
        e.firstBefore[i] = firstBefore[i], e.secondBefore[i] = secondBefore[i];
        e.firstAfter[i] = firstAfter[i], e.secondAfter[i] = secondAfter[i];
    }
    return e;
}

g::CushionHitEvent CushionHit(const float before[3], const float after[3])
{
    g::CushionHitEvent e;
    e.ball = 0;
    for (int i = 0; i < 3; ++i)
        e.before[i] = before[i], e.after[i] = after[i];
    return e;
}

TEST_F(TableSounds, EachContactPlaysItsOwnSoundAtItsStrengthOverTheReferenceAtMostFull)
{
    WriteParams(R"(CueBallImpulse="2" BallBallImpulse="4" BallCusionImpulse="3" BallPocketImpulse="7")");
    sound.Init(solver.GetPtr());
    ASSERT_NE(sound.GetParams(), nullptr);
    ASSERT_EQ(sound.GetCueBallSound()->GetMembers().size(), 2u);

    const float still[3] = {0, 0, 0}, v[3] = {1.5f, 0, 0}, back[3] = {-1.5f, 0, 0}, into[3] = {0, 0, -0.6f}, out[3] = {0, 0, 0.6f};
    const float glancingBefore[3] = {1, 0, 1}, glancingAfter[3] = {1, 0, -3};
    struct Case {
        const char* what;
        std::function<void()> contact;
        const zo::SoundGroup* group;
        float volume;
    } cases[] = {
        {"a stroke of half the reference", [&] { sound.OnCueHit(CueHit(0, 0, 1)); }, sound.GetCueBallSound(), 0.5f},
        {"a stroke of twice the reference", [&] { sound.OnCueHit(CueHit(0, 0, -4)); }, sound.GetCueBallSound(), 1.0f},
        {"a stroke's change counts all three axes", [&] { sound.OnCueHit(CueHit(0.6f, 0, 0.8f)); },
         sound.GetCueBallSound(), 0.5f},
        // One ball stops, the other leaves with its speed: (v + v) / reference.
        {"a head-on collision", [&] { sound.OnBallHit(BallHit(v, still, still, v)); }, sound.GetBallBallSound(),
         3.0f / 4},
        {"a collision beyond the reference", [&] { sound.OnBallHit(BallHit(v, back, back, v)); },
         sound.GetBallBallSound(), 1.0f},
        {"a cushion reversing the ball", [&] { sound.OnCushionHit(CushionHit(into, out)); }, sound.GetCushionSound(),
         1.2f / 3},
        {"a glancing cushion contact", [&] { sound.OnCushionHit(CushionHit(glancingBefore, glancingAfter)); },
         sound.GetCushionSound(), 1.0f},
        // A pot sets no volume: the duplicate keeps its own, full.
        {"a pot", [&] { sound.OnPocket(3); }, sound.GetPocketSound(), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.contact();
        const std::vector<pf::sound::RecordingBuffer*> started = Playing();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_TRUE(DuplicatesOf(started[0], c.group));
        EXPECT_FALSE(started[0]->looping);
        EXPECT_EQ(started[0]->volume, zo::SoundBuffer::VolumeToDirectSound(c.volume));
        // The duplicate is the device's to keep until it ends.
        EXPECT_EQ(zo::g_Sound->GetKeepAliveCount(), 1u);
        FinishAll();
        EXPECT_EQ(zo::g_Sound->GetKeepAliveCount(), 0u);
    }
}

TEST_F(TableSounds, WithoutUsableParametersAContactPlaysAtFullVolume)
{
    struct Case {
        const char* what;
        const char* file;   // null: none written
        bool kept;          // the parameters
        bool logged;
    } cases[] = {
        {"no parameters file", nullptr, false, true},
        {"a file of another class", "<SnookerBall Type=\"1\"/>\n", false, false},
        {"a reference of 0", "<SnkSoundParams CueBallImpulse=\"0\"/>\n", true, false},
        {"a negative reference", "<SnkSoundParams CueBallImpulse=\"-2\"/>\n", true, false},
        {"a broken file", "<SnkSoundParams CueBallImpulse=\"0\"", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::DeleteFile(folder.Native(kSoundParamsFile));
        if (c.file)
            folder.Write(kSoundParamsFile, c.file);
        test::LogCapture log;
        g::SnookerSound fresh;
        fresh.Init(solver.GetPtr());
        EXPECT_EQ(LoggedBySounds(log), c.logged) << log.Text();
        EXPECT_EQ(fresh.GetParams() != nullptr, c.kept);
        fresh.OnCueHit(CueHit(0.25f, 0, 0));
        const std::vector<pf::sound::RecordingBuffer*> started = Playing();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0]->volume, zo::SoundBuffer::VolumeToDirectSound(1.0f));
        FinishAll();
        fresh.Release(solver.GetPtr());
    }

    // Left out of the file, a reference starts at 1.
    WriteParams(R"(CueBallImpulse="0")");
    sound.Init(solver.GetPtr());
    ASSERT_NE(sound.GetParams(), nullptr);
    const float still[3] = {0, 0, 0}, slow[3] = {0.25f, 0, 0};
    sound.OnCushionHit(CushionHit(still, slow));
    const std::vector<pf::sound::RecordingBuffer*> started = Playing();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->volume, zo::SoundBuffer::VolumeToDirectSound(0.25f));
}

// The device lets five sounds be heard at once (its voice limit); the others wait silent.
TEST_F(TableSounds, TenPotsInOneSolverUpdateStartTenOverlappingPocketSounds)
{
    WriteParams(R"(CueBallImpulse="2" BallBallImpulse="4" BallCusionImpulse="3" BallPocketImpulse="1")");
    sound.Init(solver.GetPtr());
    // Two balls in the mouth of each corner and of one middle pocket, apart from each
    // other, rolling in: all are taken in the update's first tick.
    const std::vector<test::PocketShape> pockets = test::TablePocketShapes();
    const int used[5] = {0, 1, 2, 4, 5};
    int ball = 0;
    for (int p : used)
        for (float side : {-1.0f, 1.0f}) {
            const test::PocketShape& pocket = pockets[size_t(p)];
            const float at[3] = {pocket.cx, test::kBallRadius, pocket.cz + side * 0.027f};
            solver->SetBallPosition(ball, at);
            g::SnookerSolver::Ball& b = *solver->GetBall(ball);
            b.moving = true;
            b.velocity = {pocket.cx > 0 ? 20000 : -20000, 0, 0};
            ++ball;
        }
    solver->Update(0.02f);
    for (int i = 0; i < ball; ++i)
        ASSERT_GE(solver->GetBall(i)->pocket, 0) << i;
    int duplicates = 0;
    for (pf::sound::RecordingBuffer* b : recording.live)
        duplicates += DuplicatesOf(b, sound.GetPocketSound()) ? 1 : 0;
    EXPECT_EQ(duplicates, 10);
    EXPECT_EQ(zo::g_Sound->GetKeepAliveCount(), 10u);
    const std::vector<pf::sound::RecordingBuffer*> heard = Playing();
    EXPECT_EQ(heard.size(), size_t(zo::Sound::kVoiceLimit));
    for (pf::sound::RecordingBuffer* b : heard)
        EXPECT_TRUE(DuplicatesOf(b, sound.GetPocketSound()));
}

TEST_F(TableSounds, ReleaseDropsTheSoundsAndLeavesTheSolversObservers)
{
    StrikeCounter before, after;
    solver->AddObserver(&before);
    sound.Init(solver.GetPtr());
    solver->AddObserver(&after);
    const test::Shot shot{0.0f, 0.5f, 0, 0, 0.3f, 7};
    test::StrikeShot(*solver, 0, shot);
    EXPECT_EQ(Playing().size(), 1u);
    FinishAll();

    sound.Release(solver.GetPtr());
    EXPECT_EQ(sound.GetCueBallSound(), nullptr);
    EXPECT_EQ(sound.GetPocketSound(), nullptr);
    test::StrikeShot(*solver, 0, shot);
    EXPECT_TRUE(Playing().empty());
    // The observers on either side of it are still told.
    EXPECT_EQ(before.strikes, 2);
    EXPECT_EQ(after.strikes, 2);
    solver->RemoveObserver(&before);
    solver->RemoveObserver(&after);
}

TEST_F(TableSounds, AKindWithoutVariantsStaysSilent)
{
    pf::DeleteFile(folder.Native("sounds/3d/Ball2Cusion0.wav"));
    sound.Init(solver.GetPtr());
    EXPECT_EQ(sound.GetCushionSound(), nullptr);
    const float into[3] = {0, 0, -1}, out[3] = {0, 0, 1};
    sound.OnCushionHit(CushionHit(into, out));
    EXPECT_TRUE(Playing().empty());
    sound.OnPocket(0);
    EXPECT_EQ(Playing().size(), 1u);
}

} // namespace
