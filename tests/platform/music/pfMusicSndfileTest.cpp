// The libsndfile graph streaming into OpenAL Soft: with the null output for the
// control paths, and once into the wave writer to hear what it played.
#include "platform/music/pfMusic.h"
#include "platform/sound/pfSound.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace pf;
using namespace pf::music;

namespace {

// The graph and the interfaces a player takes from it.
struct Graph {
    // Each query hands out a counted reference on the builder's graph, which the destructor must
    // give back.
    Graph()
    {
        EXPECT_EQ(CreateFilterGraph(&builder), S_OK);
        EXPECT_EQ(builder->QueryMediaControl(&control), S_OK);
        EXPECT_EQ(builder->QueryMediaSeeking(&seeking), S_OK);
        EXPECT_EQ(builder->QueryMediaEventEx(&events), S_OK);
        EXPECT_EQ(builder->QueryBasicAudio(&audio), S_OK);
    }
    // The interfaces go before the builder, so the builder's count must reach 0; anything else
    // means a reference was leaked. As a destructor it also runs when an ASSERT leaves the test
    // early, and it ends playback that is still going on.
    ~Graph()
    {
        audio->Release();
        events->Release();
        seeking->Release();
        control->Release();
        EXPECT_EQ(builder->Release(), 0u);
    }

    // Waits for the next event, up to the time.
    int32_t NextEvent(uint32_t milliseconds)
    {
        // Returns 0 when no event came within the time, so a test can check for silence as well as
        // for EC_COMPLETE. A wait of 0 only looks at what is already queued.
        int32_t code = 0;
        LongPtr p1 = 0, p2 = 0;
        if (events->GetEvent(&code, &p1, &p2, milliseconds) != S_OK)
            return 0;
        // Each event that was fetched has its parameters freed, as the interface asks, even though
        // the tests use only the code.
        EXPECT_EQ(events->FreeEventParams(code, p1, p2), S_OK);
        return code;
    }

    GraphBuilder* builder = nullptr;
    MediaControl* control = nullptr;
    MediaSeeking* seeking = nullptr;
    MediaEventEx* events = nullptr;
    BasicAudio* audio = nullptr;
};

FilterState StateOf(MediaControl* control)
{
    // INFINITE lets a state change that is still under way finish before the answer. The starting
    // value is Running, so a call that wrote nothing could not pass for Stopped or Paused.
    FilterState state = State_Running;
    EXPECT_EQ(control->GetState(INFINITE, &state), S_OK);
    return state;
}

class SndfileGraphTest : public ::testing::Test {
protected:
    void SetUp() override { output_ = std::make_unique<test::OpenAlOutput>(test::OpenAlOutput::Null, folder_.Native()); }

    // Members are destroyed in reverse order, so the output closes before the folder it was given
    // goes away. The graphs are locals of the test bodies and are gone before either.
    test::TempFolder folder_;
    std::unique_ptr<test::OpenAlOutput> output_;
};

TEST_F(SndfileGraphTest, FormatIsFoundByContentNotByName)
{
    // A WAVE file under the music's own name.
    folder_.Write("media.df0", test::WaveBuilder().Format(2, 22050, 16).Data(test::SineSamples(440, 0.1, 22050, 2)).Build());
    // No sound format starts like this run of one letter, so the file exists but cannot be
    // recognised; that must differ from a file that is not there.
    folder_.Write("noise.df0", std::string(4096, 'x'));
    struct Case {
        const char* name;
        HResult result;
    } cases[] = {
        {"media.df0", S_OK},
        {"noise.df0", VFW_E_UNKNOWN_FILE_TYPE},
        {"missing.df0", VFW_E_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g;
        // Widens the name one char at a time, which is right only because the names are plain
        // ASCII.
        const std::u16string path = folder_.Path(std::u16string(c.name, c.name + std::strlen(c.name)));
        EXPECT_EQ(g.builder->RenderFile(path.c_str(), nullptr), c.result);
    }
}

TEST_F(SndfileGraphTest, RunsToTheEndRewindsAndRunsAgain)
{
    folder_.Write("short.wav", test::WaveBuilder().Format(1, 22050, 16).Data(test::SineSamples(440, 0.2, 22050, 1)).Build());
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(folder_.Path(u"short.wav").c_str(), nullptr), S_OK);
    RefTime duration = 0;
    ASSERT_EQ(g.seeking->GetDuration(&duration), S_OK);
    // Times count in units of 100 nanoseconds: 0.2 s is 2,000,000 of them.
    EXPECT_EQ(duration, 2'000'000);
    EXPECT_EQ(StateOf(g.control), State_Stopped);
    // Rendering alone neither starts playback nor queues an event.
    EXPECT_EQ(g.NextEvent(0), 0);

    ASSERT_EQ(g.control->Run(), S_OK);
    EXPECT_EQ(StateOf(g.control), State_Running);
    // The wait is far longer than the 0.2 s of sound, to allow for a slow machine.
    EXPECT_EQ(g.NextEvent(3000), EC_COMPLETE);
    EXPECT_EQ(g.NextEvent(300), 0);   // one end, one event

    // After the end the position stays there, so the program rewinds before it runs again. The
    // stop position is left alone by NoPositioning. A second EC_COMPLETE shows that the end is
    // reported anew for each run.
    RefTime start = 0;
    ASSERT_EQ(g.seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    EXPECT_EQ(g.NextEvent(3000), EC_COMPLETE);
}

TEST_F(SndfileGraphTest, PauseHoldsThePlaceAndVolumeKeepsItsRange)
{
    folder_.Write("long.wav", test::WaveBuilder().Format(1, 22050, 16).Data(test::SineSamples(440, 2.0, 22050, 1)).Build());
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(folder_.Path(u"long.wav").c_str(), nullptr), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(g.control->Pause(), S_OK);
    EXPECT_EQ(StateOf(g.control), State_Paused);
    // Gives the pause time to settle before the first reading, so that a last step of the stream
    // is not taken for movement.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RefTime held = 0, later = 0;
    ASSERT_EQ(g.seeking->GetCurrentPosition(&held), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(g.seeking->GetCurrentPosition(&later), S_OK);
    EXPECT_EQ(held, later);
    // Pausing is not an end and must not send EC_COMPLETE.
    EXPECT_EQ(g.NextEvent(0), 0);

    // Volume is in hundredths of a decibel, from -10000 to 0. The two values just outside are
    // refused and must leave -987 in place.
    EXPECT_EQ(g.audio->put_Volume(-987), S_OK);
    EXPECT_EQ(g.audio->put_Volume(-10001), E_INVALIDARG);
    EXPECT_EQ(g.audio->put_Volume(1), E_INVALIDARG);
    int32_t volume = 0;
    ASSERT_EQ(g.audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, -987);
    // Released while it plays: the thread is stopped and joined.
    ASSERT_EQ(g.control->Run(), S_OK);
}

TEST_F(SndfileGraphTest, NothingRunsBeforeAFileIsRendered)
{
    Graph g;
    // Without a file there is nothing to run or seek in, but Stop still succeeds, so a program may
    // call it at any time.
    EXPECT_EQ(g.control->Run(), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(g.control->Stop(), S_OK);
    RefTime start = 0;
    EXPECT_EQ(g.seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, 0), VFW_E_WRONG_STATE);
}

TEST(SndfileGraphWaveFile, PlaysTheDecodedFileAtItsVolume)
{
    test::TempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::WaveFile, folder.Native());
    folder.Write("media.df0", test::WaveBuilder().Format(1, 44100, 16).Data(test::SineSamples(440, 1.0, 44100, 1)).Build());
    // Plays the same tone at full volume and at -987, and compares the two loudnesses. The ratio
    // does not depend on how loud the tone itself is.
    double rms[2] = {};
    const int32_t volumes[2] = {0, -987};
    for (int i = 0; i < 2; ++i) {
        {
            // The graph lives in its own block, so it has released the output before the wave file
            // is measured.
            Graph g;
            ASSERT_EQ(g.builder->RenderFile(folder.Path(u"media.df0").c_str(), nullptr), S_OK);
            ASSERT_EQ(g.audio->put_Volume(volumes[i]), S_OK);
            ASSERT_EQ(g.control->Run(), S_OK);
            EXPECT_EQ(g.NextEvent(4000), EC_COMPLETE);
        }
        const test::SoxMeasure m = test::MeasureWithSox(output.WavePath());
        ASSERT_TRUE(m.ok);
        // Each pass measures about one second, not two on the second, so the file holds only the
        // latest playback. The length also shows that nothing was cut off or played twice.
        EXPECT_NEAR(m.seconds, 1.0, 0.05);
        rms[i] = m.rms;
    }
    EXPECT_GT(rms[0], 0.1);
    // The expected factor is 10 to the power of -9.87 / 20, about 0.32, with five percent allowed
    // either way.
    EXPECT_NEAR(rms[1] / rms[0], 0.3206, 0.3206 * 0.05);   // -987 hundredths of a decibel
}

// A program has one output: music that is loaded but idle, as the club's is, must not
// open a second output beside the sound device's, which the wave writer (like a system
// without mixing) cannot take: the sounds played meanwhile would be lost.
TEST(SndfileGraphWaveFile, AnIdleGraphBesideTheSoundDeviceLeavesItsSoundsHeard)
{
    test::TempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::WaveFile, folder.Native());
    folder.Write("media.df0", test::WaveBuilder().Format(1, 44100, 16).Data(test::SineSamples(440, 1.0, 44100, 1)).Build());
    sound::Device* device = nullptr;
    ASSERT_EQ(sound::CreateOpenAlDevice(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, sound::DSSCL_PRIORITY), DS_OK);
    {
        // Loaded but never run, so whatever the wave file holds must come from the sound buffer
        // below. It outlives the device within this block.
        Graph idle;
        ASSERT_EQ(idle.builder->RenderFile(folder.Path(u"media.df0").c_str(), nullptr), S_OK);

        const std::vector<uint8_t> tone = test::SineSamples(660, 1.0, 44100, 1, 0.5);
        // Mono at 16 bits takes 2 bytes a sample, hence 44100 * 2 = 88200 bytes a second; the
        // one-second tone fills the buffer exactly.
        sound::WaveFormat f{sound::WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
        sound::BufferDesc desc;
        desc.flags = sound::DSBCAPS_CTRLVOLUME;
        desc.bufferBytes = uint32_t(tone.size());
        desc.format = &f;
        sound::SoundBuffer* b = nullptr;
        ASSERT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
        void* p = nullptr;
        uint32_t n = 0;
        ASSERT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, sound::DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(p, tone.data(), n);
        ASSERT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        uint32_t status = sound::DSBSTATUS_PLAYING;
        // Played once without looping, so the playing flag drops by itself. The loop gives up
        // after 400 rounds of 10 ms, about four seconds, rather than hang.
        for (int i = 0; i < 400 && (status & sound::DSBSTATUS_PLAYING); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(b->GetStatus(&status), DS_OK);
        }
        // Leaves time for the last of the sound to reach the writer before the buffer is released.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        b->Release();
        EXPECT_EQ(device->Release(), 0u);   // the output stays open for the graph
    }
    // Measured once both device and graph are gone. A second output would have cost the tone, and
    // the length or the loudness would show it.
    const test::SoxMeasure m = test::MeasureWithSox(output.WavePath());
    ASSERT_TRUE(m.ok);
    EXPECT_NEAR(m.seconds, 1.0, 0.1);
    EXPECT_GT(m.rms, 0.1);
}

} // namespace
