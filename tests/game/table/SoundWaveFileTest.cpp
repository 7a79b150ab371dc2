// The table's contact sounds and the room's applause heard through OpenAL Soft's wave
// writer and measured with sox: a contact at half the volume as low as the device's
// volume law puts half, two contacts one after the other both heard, and a break passing
// 50 playing the applause.
#include "tests/game/table/RoomFixture.h"

#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundPrimary.h"
#include "game/physics/snooker_solver.h"
#include "game/table/snooker_sound.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

constexpr double kToneSeconds = 0.3;
constexpr double kApplauseSeconds = 0.5;
// OpenAL renders on its own thread; no sound here lasts a second, this bounds the wait.
constexpr auto kWaitLimit = std::chrono::seconds(10);

std::vector<uint8_t> Tone(double frequency, double seconds)
{
    return test::WaveBuilder().Format(1, 44100, 16).Data(test::SineSamples(frequency, seconds, 44100, 1)).Build();
}

// Frames of the sound device until the condition holds (or the wait ends).
bool WaitForSound(const std::function<bool()>& condition)
{
    return test::WaitUntil(
        [&] {
            zo::g_Sound->Update();
            return condition();
        },
        kWaitLimit, std::chrono::milliseconds(5));
}

g::CueHitEvent Stroke(float change)
{
    g::CueHitEvent e;
    e.ball = 0;
    e.velocityChange[2] = change;
    return e;
}

class HeardTableSounds : public ::testing::Test {
protected:
    HeardTableSounds() : files_(Tone(330, kApplauseSeconds)), output_(test::OpenAlOutput::WaveFile, files_.folder.Native())
    {
        files_.folder.MakeFolder("SnookerTable");
        files_.folder.Write("sounds/3d/Cue2Ball0.wav", Tone(440, kToneSeconds));
        files_.folder.Write("SnookerTable/soundParam.xml", "<SnkSoundParams CueBallImpulse=\"2\"/>\n");
    }

    // What a device made and gone for it heard while the scene played: the wave file
    // measured. The scene's sounds go before the device.
    test::SoxMeasure Heard(const std::function<void()>& scene)
    {
        zo::g_Sound = new zo::Sound(nullptr);
        EXPECT_NE(zo::g_Sound->GetInterface(), nullptr);
        zo::g_Sound->SetCooperativeLevel();
        zo::g_SoundPrimary = new zo::SoundPrimary(0);
        zo::g_SoundPrimary->SetFormat(2, 16, 44100);
        scene();
        zo::g_SoundPrimary.Reset();
        zo::g_Sound.Reset();
        return test::MeasureWithSox(output_.WavePath());
    }

    // The strokes, each once the one before has played a third of its tone; then the
    // wait until the device has let every one go.
    void PlayStrokes(const std::vector<float>& changes)
    {
        x::H<g::SnookerSolver> solver(new g::SnookerSolver);
        g::SnookerSound sound;
        sound.Init(solver.GetPtr());
        ASSERT_NE(sound.GetParams(), nullptr);
        ASSERT_NE(sound.GetCueBallSound(), nullptr);
        zo::SoundBuffer* variant = sound.GetCueBallSound()->GetMembers()[0].GetPtr();
        for (size_t i = 0; i < changes.size(); ++i) {
            if (i > 0) {
                pf::sound::SoundBuffer* last = variant->GetDuplicates().back()->GetInterface();
                EXPECT_TRUE(WaitForSound([&] {
                    uint32_t play = 0, write = 0;
                    last->GetCurrentPosition(&play, &write);
                    return play > uint32_t(44100 * 2 * kToneSeconds / 3);
                }));
            }
            sound.OnCueHit(Stroke(changes[i]));
        }
        EXPECT_TRUE(WaitForSound([] { return zo::g_Sound->GetKeepAliveCount() == 0; }));
        sound.Release(solver.GetPtr());
    }

    test::ScopedProgram<zo::Program> program_;
    roomtest::RoomFiles files_;
    test::OpenAlOutput output_;
};

TEST_F(HeardTableSounds, ContactsAtTheirVolumesOverlappingAndTheApplauseOfABreak)
{
    const test::SoxMeasure full = Heard([&] { PlayStrokes({4.0f}); });
    const test::SoxMeasure half = Heard([&] { PlayStrokes({1.0f}); });
    const test::SoxMeasure two = Heard([&] { PlayStrokes({4.0f, 4.0f}); });
    const test::SoxMeasure applause = Heard([&] {
        g::SnookerRoom room;
        room.Load(roomtest::kRoomScene);
        ASSERT_NE(room.GetApplauseSound(), nullptr);
        room.OnBreakChanged(1.0f, 45, 52);
        EXPECT_TRUE(WaitForSound([&] { return !room.GetApplauseSound()->IsPlaying(); }));
    });

    ASSERT_TRUE(full.ok && half.ok && two.ok && applause.ok);
    EXPECT_GT(full.rms, 0.05);
    EXPECT_NEAR(full.seconds, kToneSeconds, 0.03);
    // Half the volume is the device's level for 0.5 below its level for 1, in hundredths
    // of a decibel (about 12.9 dB).
    const double expected = (zo::SoundBuffer::VolumeToDirectSound(0.5f) - zo::SoundBuffer::VolumeToDirectSound(1.0f)) / 100.0;
    EXPECT_NEAR(20 * std::log10(half.rms / full.rms), expected, 0.5);
    // The second stroke began a third into the first: the two are heard over a third
    // longer than one.
    EXPECT_GT(two.seconds, full.seconds + kToneSeconds / 4);
    EXPECT_NEAR(applause.seconds, kApplauseSeconds, 0.03);
    EXPECT_GT(applause.rms, 0.05);
}

} // namespace
