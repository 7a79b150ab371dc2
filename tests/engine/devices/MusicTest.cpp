// Music players over the fake graph: the volume law and the silent pause, looping at
// the end of the stream, the window's activation, the context's master volume; once
// through libsndfile into OpenAL's wave writer.
#include "engine/devices/zoMusic.h"
#include "engine/devices/zoMusicPlayer.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoProgram.h"
#include "platform/music/pfMusicFake.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using pf::music::FakeGraph;

namespace {

// Fixture for players over fake graphs. The graphs member must exist before a test makes a player,
// since that is when the player asks for its graph; the tests then play the part of the program by
// firing its frame and activation signals.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // g_Music outlives a single test, and some tests leave it muted or at a lower volume, so
        // the defaults are put back here.
        program->active = true;
        zo::g_Music->SetVolume(1.0f);
        zo::g_Music->SetMute(false);
    }

    // The fake graph of a player made after this fixture.
    FakeGraph* GraphOf(size_t n = 0) { return graphs.made.at(n); }

    pf::music::FakeGraphs graphs;
    test::ScopedProgram<> program;
};

TEST(MusicVolumeLaw, HundredthsOfADecibelFromZeroToOne)
{
    // Levels are hundredths of a decibel: 0.5 gives -987, or -9.87 dB, an amplitude factor of
    // about 0.32 and not a half. Volume 0 gives the floor of -10000, and a negative one lands a
    // step below it.
    struct Case {
        float volume;
        int32_t level;
    } cases[] = {{1.0f, 0}, {0.5f, -987}, {0.1f, -2920}, {0.0f, -10000}, {-1.0f, -10001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(zo::MusicPlayer::VolumeToDirectShow(c.volume), c.level);
    }
}

TEST_F(MusicTest, PlayerMakesItsGraphAndRendersTheFile)
{
    x::H<zo::MusicPlayer> player(new zo::MusicPlayer);
    ASSERT_EQ(graphs.made.size(), 1u);
    FakeGraph* g = GraphOf();
    EXPECT_EQ(g->count, 6u);   // the graph and its five holders
    player->Load(u"media.df0");
    EXPECT_NE(g->file.find(u"media.df0"), std::u16string::npos);
    player->SetLoop(true);
    player->Play();
    EXPECT_EQ(g->state, pf::music::State_Running);
    EXPECT_TRUE(player->IsPlaying());
    player->Stop();
    EXPECT_EQ(g->state, pf::music::State_Stopped);
    EXPECT_EQ(g->position, 0);
    // Dropping the last handle must free the graph and also take the player off the list of
    // g_Music.
    player.Reset();
    EXPECT_TRUE(g->released);
    EXPECT_EQ(zo::g_Music->GetPlayerCount(), 0u);
}

TEST_F(MusicTest, FileTheGraphCannotRenderThrowsAndNamesOutsideTheDataAreRefused)
{
    graphs.renderResult = pf::VFW_E_UNKNOWN_FILE_TYPE;
    x::H<zo::MusicPlayer> player(new zo::MusicPlayer);
    EXPECT_THROW(player->Load(u"media.df0"), zo::DXException);
    EXPECT_EQ(zo::GetLastDXResult(), pf::VFW_E_UNKNOWN_FILE_TYPE);
    // The path climbs out of the data folder and is refused before the graph is asked to render,
    // so the graph's log stays at one entry.
    EXPECT_THROW(player->Load(u"..\\..\\media.df0"), x::Exception);
    EXPECT_EQ(GraphOf()->log.size(), 1u);   // only the first reached the graph
}

TEST_F(MusicTest, MuteWhilePlayingPausesInPlaceAndUnmuteRunsOn)
{
    x::H<zo::MusicPlayer> player(new zo::MusicPlayer);
    FakeGraph* g = GraphOf();
    player->Play();
    // An arbitrary position, to show that muting pauses and resumes in place, whereas Stop rewinds
    // to 0.
    g->position = 123456;
    zo::g_Music->SetMute(true);
    EXPECT_EQ(g->volume, -10000);
    EXPECT_EQ(g->state, pf::music::State_Paused);
    zo::g_Music->SetMute(false);
    EXPECT_EQ(g->volume, 0);
    EXPECT_EQ(g->state, pf::music::State_Running);
    EXPECT_EQ(g->position, 123456);
    // The player's own volume 0 is silent too.
    player->SetVolume(0.0f);
    EXPECT_EQ(g->state, pf::music::State_Paused);
    // An audible volume alone brings the player back; no second Play is needed.
    player->SetVolume(0.5f);
    EXPECT_EQ(g->volume, -987);
    EXPECT_EQ(g->state, pf::music::State_Running);
}

TEST_F(MusicTest, VolumeOfAStoppedPlayerOrOneInTheBackgroundLeavesTheGraphAlone)
{
    x::H<zo::MusicPlayer> player(new zo::MusicPlayer);
    FakeGraph* g = GraphOf();
    // The level changes to the floor but the state does not: silence pauses a playing graph, and
    // this one has not been started.
    zo::g_Music->SetMute(true);
    EXPECT_EQ(g->volume, -10000);
    EXPECT_EQ(g->state, pf::music::State_Stopped);
    zo::g_Music->SetMute(false);
    player->Play();
    // The signal pauses the player, and the flag set after it is the state a later volume change
    // finds. Volume 0.7 is audible and would otherwise run the graph again, as unmuting does in
    // the foreground.
    program->OnActivate.Fire(false);
    program->active = false;
    EXPECT_EQ(g->state, pf::music::State_Paused);
    zo::g_Music->SetVolume(0.7f);
    EXPECT_EQ(g->state, pf::music::State_Paused);   // stays paused for the window
}

TEST_F(MusicTest, EndOfStreamRewindsInTheSameFrameWhenLooping)
{
    x::H<zo::MusicPlayer> looping(new zo::MusicPlayer);
    x::H<zo::MusicPlayer> once(new zo::MusicPlayer);
    looping->SetLoop(true);
    looping->Play();
    once->Play();
    // A nonzero position, so that the 0 after the frame proves a rewind. Players get their graphs
    // in the order they are made: 0 loops, 1 does not.
    GraphOf(0)->position = 999;
    GraphOf(0)->Post(pf::music::EC_COMPLETE);
    GraphOf(1)->Post(pf::music::EC_COMPLETE);
    program->OnFrame.Fire();
    EXPECT_EQ(GraphOf(0)->position, 0);
    EXPECT_EQ(GraphOf(0)->log.back(), "Run");
    EXPECT_TRUE(looping->IsPlaying());
    EXPECT_EQ(GraphOf(0)->freedEvents, 1);
    EXPECT_FALSE(once->IsPlaying());
    // Other events are freed and pass.
    GraphOf(0)->Post(pf::music::EC_USERABORT);
    // An abort is not the end of the stream: its event is freed, which raises the count to 2, but
    // playback goes on.
    program->OnFrame.Fire();
    EXPECT_EQ(GraphOf(0)->freedEvents, 2);
    EXPECT_TRUE(looping->IsPlaying());
}

TEST_F(MusicTest, ActivationPausesAndRunsOnlyAPlayingPlayer)
{
    x::H<zo::MusicPlayer> player(new zo::MusicPlayer);
    FakeGraph* g = GraphOf();
    // Neither signal may touch a graph that was never played, hence the empty log.
    program->OnActivate.Fire(false);
    program->OnActivate.Fire(true);
    EXPECT_EQ(g->state, pf::music::State_Stopped);
    EXPECT_EQ(g->log.size(), 0u);
    player->Play();
    program->OnActivate.Fire(false);
    EXPECT_EQ(g->state, pf::music::State_Paused);
    program->OnActivate.Fire(true);
    EXPECT_EQ(g->state, pf::music::State_Running);
    // Back in front while muted: silent, so paused again.
    program->OnActivate.Fire(false);
    zo::g_Music->SetMute(true);
    program->OnActivate.Fire(true);
    EXPECT_EQ(g->state, pf::music::State_Paused);
}

TEST_F(MusicTest, MasterVolumeReachesEveryPlayer)
{
    x::H<zo::MusicPlayer> a(new zo::MusicPlayer);
    x::H<zo::MusicPlayer> b(new zo::MusicPlayer);
    // The two volumes are multiplied before the conversion: 0.5 by 0.5 gives the level of 0.25,
    // not twice the level of 0.5.
    b->SetVolume(0.5f);
    zo::g_Music->SetVolume(0.5f);
    EXPECT_EQ(GraphOf(0)->volume, -987);
    EXPECT_EQ(GraphOf(1)->volume, zo::MusicPlayer::VolumeToDirectShow(0.25f));
    EXPECT_EQ(zo::g_Music->GetPlayerCount(), 2u);
}

TEST_F(MusicTest, WithoutAGraphThePlayerStaysSilent)
{
    // Set before the player is made, because the graph is created in its constructor. From there
    // on each call has to cope with a null interface and do nothing.
    graphs.createResult = pf::REGDB_E_CLASSNOTREG;
    x::H<zo::MusicPlayer> player(new zo::MusicPlayer);
    EXPECT_EQ(player->GetGraph()->GetInterface(), nullptr);
    player->Load(u"media.df0");
    player->Play();
    player->SetVolume(0.3f);
    program->OnFrame.Fire();
    program->OnActivate.Fire(false);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
}

TEST(MusicWaveFile, MediaFilePlaysThroughTheDecoderIntoTheWaveWriter)
{
    test::TempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::WaveFile, folder.Native());
    // One second of a 440 Hz sine, mono and 16 bits, so that length and loudness are known in
    // advance.
    folder.Write("media.df0", test::WaveBuilder().Format(1, 44100, 16).Data(test::SineSamples(440, 1.0, 44100, 1)).Build());
    double rms[2] = {};
    const float volumes[2] = {1.0f, 0.5f};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        {
            // The inner scope destroys the player before the wave file is measured.
            x::H<zo::MusicPlayer> player(new zo::MusicPlayer);
            player->Load(folder.Path(u"media.df0"));
            zo::g_Music->SetVolume(volumes[run]);
            player->Play();
            // There is no program here to fire frames, so the test calls OnFrame itself, which is
            // where the end of the stream is noticed. The limit of 400 rounds of 10 ms ends the
            // wait after about four seconds if it never comes.
            for (int i = 0; i < 400 && player->IsPlaying(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                player->OnFrame();
            }
            EXPECT_FALSE(player->IsPlaying());
        }
        const test::SoxMeasure m = test::MeasureWithSox(output.WavePath());
        ASSERT_TRUE(m.ok);
        // This holds for the second run too, so its output must not be added to that of the first.
        EXPECT_NEAR(m.seconds, 1.0, 0.05);
        rms[run] = m.rms;
    }
    EXPECT_GT(rms[0], 0.1);
    // The ratio of the two runs cancels the loudness of the source and leaves the volume law,
    // within five percent.
    EXPECT_NEAR(rms[1] / rms[0], 0.3206, 0.3206 * 0.05);   // -987 hundredths of a decibel
}

} // namespace
