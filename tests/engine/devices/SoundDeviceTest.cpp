// The sound device: creation and its log, the master volume and mute, the voice limit,
// the listener and the buffers kept until they finish.
#include "tests/engine/devices/SoundTestSupport.h"
#include "tests/support/RecordingSoundScene.h"

#include "base/xException.h"
#include "engine/frame/zoDXException.h"

#include <algorithm>
#include <cmath>

using test::SoundTest;
using test::U;

namespace {

// Each test starts from the device, primary buffer and run log that the fixture's SetUp has made,
// acts on zo::Sound or its buffers, and then compares two sides: what the engine objects report
// and what the recording backend was told. Buffers ask the device for a voice in Play, while the
// regular ranking of voices, the listener update and the release of finished buffers happen in
// Update, which Frame calls after setting the frame time. Tests that need another device first
// drop the primary and then the old device, and set the backend's failures before constructing the
// new one.
TEST_F(SoundTest, CreationLogsTheStepsAndTheCapabilities)
{
    const std::vector<std::u16string>& all = program->lines;
    // The device was created in SetUp, so its lines are already in the log; searching for the
    // first one skips whatever the program logged earlier.
    const auto first = std::find(all.begin(), all.end(), u"Creating DirectSound8...");
    ASSERT_NE(first, all.end());
    const std::vector<std::u16string> lines(first, all.end());
    const std::vector<std::u16string> expected = {
        u"Creating DirectSound8...",
        u"^2Ok\n",
        u"Sound Device capabilities:\n",
        u"        Direct Sound driver installed: Yes\n",
        u"        Max HW Buffers:                32\n",
        u"        Max HW Static Buffers:         32\n",
        u"        Max HW Streaming Buffers:      32\n",
        u"        Max HW 3D Buffers:             16\n",
        u"        Max HW 3D Static Buffers:      16\n",
        u"        Max HW 3D Streaming Buffers:   16\n",
        u"        HW Memory Size:                0\n",
        u"\n",
    };
    // Guards the iterator arithmetic on the next line, which would run past the end of a shorter
    // log. Lines after the capabilities are allowed.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::u16string>(lines.begin(), lines.begin() + expected.size()), expected);
    EXPECT_EQ(recording.cooperativeLevel, pf::sound::DSSCL_PRIORITY);
    EXPECT_EQ(zo::g_Sound->GetMasterVolume(), 1.0f);
    EXPECT_FALSE(zo::g_Sound->IsMuted());
}

TEST_F(SoundTest, TheStartUpSetsThePrimaryFormatAndTheListenerFactors)
{
    // Two channels of 16 bits make a block of 2 * 16 / 8 = 4 bytes, and 44100 blocks a second give
    // the 176400 bytes checked below.
    zo::g_SoundPrimary->SetFormat(2, 16, 44100);
    pf::sound::RecordingBuffer* primary = Rec(zo::g_SoundPrimary.GetPtr());
    ASSERT_NE(primary, nullptr);
    EXPECT_TRUE(primary->primary);
    // In DirectSound the listener is obtained from a primary buffer made with 3D control, so the
    // listener tests depend on this flag.
    EXPECT_EQ(primary->flags, pf::sound::DSBCAPS_PRIMARYBUFFER | pf::sound::DSBCAPS_CTRL3D);
    EXPECT_EQ(primary->primaryFormat.channels, 2);
    EXPECT_EQ(primary->primaryFormat.blockAlign, 4);
    EXPECT_EQ(primary->primaryFormat.avgBytesPerSec, 176400u);
    // The primary never plays or takes a voice.
    EXPECT_FALSE(zo::g_SoundPrimary->Play(false));
    EXPECT_EQ(zo::g_Sound->GetActiveVoices().size(), 0u);
    EXPECT_EQ(zo::Sound::GetPriority(zo::g_SoundPrimary.GetPtr()), 0.0f);
}

TEST_F(SoundTest, DeviceThatFailsLeavesTheClientSilent)
{
    // The primary goes before the device, in the same order as in TearDown.
    zo::g_SoundPrimary.Reset();
    zo::g_Sound.Reset();
    // Read when a device is created, so it has to be set before the constructor below runs.
    recording.createResult = pf::DSERR_NODRIVER;
    program->lines.clear();
    zo::g_Sound = new zo::Sound(nullptr);
    EXPECT_EQ(zo::g_Sound->GetInterface(), nullptr);
    // A failed creation does not throw: the constructor finishes without an interface and leaves
    // the error code to be read here.
    EXPECT_EQ(zo::GetLastDXResult(), pf::DSERR_NODRIVER);
    const std::vector<std::u16string> expected = {u"Creating DirectSound8...", u"^1Failed\n"};
    EXPECT_EQ(program->lines, expected);

    // Buffers still read and check their files but keep nothing and never play.
    x::H<zo::SoundBuffer> b = Loaded("a.wav");
    EXPECT_EQ(b->GetInterface(), nullptr);
    b->Play(false);
    EXPECT_FALSE(b->IsPlaying());
    folder.Write("bad.wav", std::string("RIFX"));
    // The file ends after four bytes; the loader still rejects it although there is no device to
    // hold its data.
    EXPECT_THROW(b->Load(u"bad.wav"), x::Exception);
}

TEST_F(SoundTest, MissingLibraryOrEntryPointThrows)
{
    zo::g_SoundPrimary.Reset();
    zo::g_Sound.Reset();
    struct Case {
        bool library;
        std::u16string text;
    } cases[] = {
        {true, u"Missing DirectX component. Try to reinstall DirectX. Failed to load dsound.dll - "},
        {false, u"Failed to get DirectSoundCreate8 - "},
    };
    for (const Case& c : cases) {
        // Each case gets its own backend, made while the fixture's still exists; the constructor
        // below has to meet this newer one and its missing part.
        pf::sound::RecordingSound fresh;
        if (c.library)
            fresh.SetLibraryMissing();
        else
            fresh.SetEntryMissing();
        try {
            zo::Sound sound(nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const x::WinException& e) {
            // Only the beginning is compared, because the text after it describes the system's
            // error and is not fixed here.
            EXPECT_EQ(e.GetText().substr(0, c.text.size()), c.text);
            EXPECT_GT(e.GetText().size(), c.text.size());   // the error follows
        }
    }
}

// Five buffers of volume 1.0 hold the voices.
class VoiceTest : public SoundTest {
protected:
    // Five plays at volume 1.0 fill the voice list with equal priorities of 1.0, so any further
    // sound in these tests has to compete for a place.
    void SetUp() override
    {
        SoundTest::SetUp();
        for (int i = 0; i < 5; ++i) {
            held.push_back(Loaded("held" + std::to_string(i) + ".wav"));
            ASSERT_TRUE(held.back()->Play(0, 1.0f, false));
        }
    }
    // TearDown resets the global device while these handles still exist. They are released with
    // the test object, before the base fixture's backend and program.
    std::vector<x::H<zo::SoundBuffer>> held;
};

TEST_F(VoiceTest, SixthSoundOfEqualPriorityDoesNotPlay)
{
    x::H<zo::SoundBuffer> sixth = Loaded("sixth.wav");
    // A priority of 1.0 does not beat the 1.0 of the voices held; a newcomer must be strictly
    // higher to displace one.
    EXPECT_FALSE(sixth->Play(0, 1.0f, false));
    EXPECT_FALSE(sixth->IsPlaying());
    EXPECT_EQ(zo::g_Sound->GetActiveVoices().size(), 5u);
    for (auto& b : held)
        EXPECT_TRUE(b->IsPlaying());
}

TEST_F(VoiceTest, ImportantSoundTakesTheLowestVoice)
{
    // All five have priority 1.0, and among equals the one played last is the one that gives way.
    x::H<zo::SoundBuffer> lowest = held.back();
    x::H<zo::SoundBuffer> important = Loaded("important.wav");
    // Set before Play, since the priority is weighed when the voice is requested; with volume 1.0
    // the entry becomes 1000.
    important->SetImportant(true);
    EXPECT_TRUE(important->Play(0, 1.0f, false));
    EXPECT_TRUE(important->IsPlaying());
    const auto& voices = zo::g_Sound->GetActiveVoices();
    ASSERT_EQ(voices.size(), 5u);
    EXPECT_EQ(voices.front().first, important.GetPtr());
    EXPECT_EQ(voices.front().second, 1000.0f);
    EXPECT_FALSE(lowest->IsEnabled());
    EXPECT_FALSE(lowest->IsPlaying());
}

TEST_F(VoiceTest, LoopingSoundCountsHalf)
{
    held.back()->Stop();
    zo::g_Sound->Update();   // the stopped one gives its voice back
    x::H<zo::SoundBuffer> loop = Loaded("loop.wav");
    // Fits without displacing anyone, because the update above freed one of the five voices.
    ASSERT_TRUE(loop->Play(0, 1.0f, true));
    EXPECT_EQ(zo::Sound::GetPriority(loop.GetPtr()), 0.5f);
    zo::g_Sound->Update();   // the loop asked with its whole volume; the frame halves it
    x::H<zo::SoundBuffer> quiet = Loaded("quiet.wav");
    // The list now holds four entries of 1.0 and the loop at 0.5, so 0.6 is enough to take the
    // loop's place. Without the update before it the loop would still be listed at 1.0 and would
    // win.
    EXPECT_TRUE(quiet->Play(0, 0.6f, false));
    EXPECT_TRUE(quiet->IsPlaying());
    EXPECT_FALSE(loop->IsEnabled());
    EXPECT_FALSE(loop->IsPlaying());   // a plain loop without a voice is stopped
    // Losing the voice stops the sound but keeps its looping mark.
    EXPECT_TRUE(loop->IsLooping());
}

TEST_F(VoiceTest, RebalanceGivesVoicesByPriorityOnceAFrame)
{
    // Three quiet loops join; the rebalance keeps the five loudest and disables the rest.
    std::vector<x::H<zo::SoundBuffer>> loops;
    for (int i = 0; i < 3; ++i) {
        loops.push_back(Loaded("l" + std::to_string(i) + ".wav"));
        // The result is not checked: five voices at 1.0 are taken, so a request at 0.9 gets none
        // and the loop waits for the rebalance.
        loops.back()->Play(0, 0.9f, true);
    }
    held[0]->Stop();
    held[1]->Stop();
    // The ranking sees three held buffers at 1.0, three loops at 0.9 * 0.5 = 0.45 and the two
    // stopped ones at 0. The five places go to 1.0, 1.0, 1.0, 0.45 and 0.45.
    Frame(0.1f);
    const auto& voices = zo::g_Sound->GetActiveVoices();
    ASSERT_EQ(voices.size(), 5u);
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(held[i]->IsEnabled());
    // The three loops are equal, so the test counts the winners instead of naming them.
    int enabledLoops = 0;
    for (auto& l : loops)
        enabledLoops += l->IsEnabled() ? 1 : 0;
    EXPECT_EQ(enabledLoops, 2);
    // Stopped buffers count 0 but still take the voices nobody else wants.
    EXPECT_EQ(voices.back().second, 0.45f);
    EXPECT_FALSE(held[0]->IsEnabled());
    EXPECT_FALSE(held[1]->IsEnabled());
}

TEST_F(SoundTest, MuteAndMasterVolumeReachEveryBufferAtOnce)
{
    x::H<zo::SoundBuffer> a = Loaded("a.wav");
    x::H<zo::SoundBuffer> b = Loaded("b.wav");
    a->SetVolume(1.0f);
    b->SetVolume(0.5f);
    // No Frame follows: mute has to reach the buffers inside the call, as -10000, DirectSound's
    // silence.
    zo::g_Sound->SetMute(true);
    EXPECT_EQ(Rec(a.GetPtr())->volume, -10000);
    EXPECT_EQ(Rec(b.GetPtr())->volume, -10000);
    EXPECT_EQ(a->GetAudibility(), 0.0f);
    zo::g_Sound->SetMute(false);
    // Backend volumes are hundredths of a decibel of attenuation, so 0 is full volume and 0.5
    // becomes -1294.
    EXPECT_EQ(Rec(a.GetPtr())->volume, 0);
    EXPECT_EQ(Rec(b.GetPtr())->volume, -1294);
    zo::g_Sound->SetVolume(0.5f);   // snd:volume
    // The master volume multiplies the buffer's own: 1.0 * 0.5 gives the same -1294 that b had
    // alone at 0.5.
    EXPECT_EQ(Rec(a.GetPtr())->volume, -1294);
    // The master changes only what the backend receives; the buffer's own volume stays as it was
    // set.
    EXPECT_EQ(b->GetVolume(), 0.5f);
}

TEST_F(SoundTest, ListenerFollowsTheCameraAndCommitsOnceAFrame)
{
    test::RecordingSoundCamera camera;
    // Velocity is the eye's movement since the last frame divided by the frame time: from the
    // origin to x = 1 in 0.5 s gives 2. Frame times below 0.0001 give zero velocity, yet the
    // position is still remembered, so the last case measures from (4, 0, 0) and gets 1 / 0.25 = 4
    // along y only.
    struct Case {
        float frameTime;
        x::Vector3_<float> eye;
        x::Vector3_<float> velocity;
    } cases[] = {
        {0.5f, {1, 0, 0}, {2, 0, 0}},
        {0.0f, {3, 0, 0}, {0, 0, 0}},          // frame time 0
        {0.00005f, {4, 0, 0}, {0, 0, 0}},      // below 0.0001
        {0.25f, {4, 1, 0}, {0, 4, 0}},
    };
    int32_t commits = recording.commits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameTime);
        camera.eye = c.eye;
        camera.target = c.eye;
        // The target lies two units ahead, so a front of 1 along z shows that the direction is
        // normalized.
        camera.target += x::Vector3_<float>(0, 0, 2);
        Frame(c.frameTime);
        EXPECT_EQ(recording.listenerPosition[0], c.eye.x);
        EXPECT_EQ(recording.listenerPosition[1], c.eye.y);
        EXPECT_FLOAT_EQ(recording.listenerVelocity[0], c.velocity.x);
        EXPECT_FLOAT_EQ(recording.listenerVelocity[1], c.velocity.y);
        EXPECT_FLOAT_EQ(recording.listenerFront[2], 1.0f);
        EXPECT_EQ(recording.listenerTop[1], 1.0f);
        EXPECT_EQ(recording.commits, ++commits);
    }
    EXPECT_EQ(zo::g_SoundPrimary->GetListenerPosition(), x::Vector3_<float>(4, 1, 0));
}

TEST_F(SoundTest, WithoutACameraTheListenerStaysAndVoicesAreStillRebalanced)
{
    x::H<zo::SoundBuffer> a = Loaded("a.wav");
    a->Play(0, 1.0f, false);
    const int32_t positions = recording.Count("Listener.SetPosition");
    Frame(0.1f);
    EXPECT_EQ(recording.Count("Listener.SetPosition"), positions);
    EXPECT_EQ(zo::g_Sound->GetActiveVoices().size(), 2u);   // the sound and the primary
    // An absolute count: neither the start-up nor Play commits, so the single commit belongs to
    // this frame.
    EXPECT_EQ(recording.Count("CommitDeferredSettings"), 1);
}

TEST_F(SoundTest, HandedOverBufferDiesInTheFirstUpdateAfterItStopped)
{
    x::H<zo::SoundBuffer> source = Loaded("hit.wav");
    x::WH<zo::SoundBuffer> watch;
    {
        // The inner block ends the test's own handle; after it only the device's keep-alive list
        // holds the copy, and the weak handle can tell when it dies.
        x::H<zo::SoundBuffer> copy(source->Duplicate());
        watch = copy.GetPtr();
        ASSERT_TRUE(copy->Play(0, 0.8f, false));
        copy->KeepUntilFinished();
    }
    EXPECT_EQ(zo::g_Sound->GetKeepAliveCount(), 1u);
    Frame(0.1f);
    ASSERT_TRUE(watch);   // still playing
    Rec(watch.Get())->Finish();
    // Taken just before the frame, so the drop by one below can only be the copy leaving the
    // device's register.
    const size_t registered = zo::g_Sound->GetRegisteredCount();
    Frame(0.1f);
    EXPECT_FALSE(watch);
    EXPECT_EQ(zo::g_Sound->GetKeepAliveCount(), 0u);
    EXPECT_EQ(zo::g_Sound->GetRegisteredCount(), registered - 1);
    // A dying duplicate must also remove itself from its source, or the source would keep a
    // dangling pointer.
    EXPECT_TRUE(source->GetDuplicates().empty());
}

TEST_F(SoundTest, ReferenceLeftOnTheDeviceIsReportedAtDestruction)
{
    pf::sound::SoundBuffer* leaked = nullptr;
    pf::sound::BufferDesc desc;
    // PCM, mono, 22050 Hz with 16 bits: 2 bytes a block and 22050 * 2 = 44100 bytes a second.
    pf::sound::WaveFormat f{1, 1, 22050, 44100, 2, 16, 0};
    desc.flags = pf::sound::DSBCAPS_CTRLVOLUME;
    desc.bufferBytes = 64;
    desc.format = &f;
    // Made directly on the interface, so the engine does not know this buffer, and its reference
    // to the device outlasts the engine's.
    ASSERT_EQ(zo::g_Sound->GetInterface()->CreateSoundBuffer(&desc, &leaked, nullptr), pf::DS_OK);
    // The primary must go first, so that the leaked buffer is the only reference left to report.
    zo::g_SoundPrimary.Reset();
    program->lines.clear();
    zo::g_Sound.Reset();
    ASSERT_FALSE(program->lines.empty());
    EXPECT_EQ(program->lines.back(), u"^1WARNING: Deleting Sound - reference count != 0, possible memory leaks\n");
    leaked->Release();
}

} // namespace
