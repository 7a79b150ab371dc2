// An animation state's sound heard through OpenAL Soft's wave writer and measured with
// sox: at the camera it plays at its authored volume, 5000 units away at half that volume
// (as low as the sound device's volume curve puts half a volume), 20000 units away not
// at all.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundPrimary.h"
#include "engine/scene/zoCamera.h"
#include "game/objects/sound_params.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// The tone of the state's sound played once from that far ahead of the camera, on a
// device made and gone for it; the wave file then holds what was heard.
void PlayStateSoundFrom(float distance)
{
    zo::g_Sound = new zo::Sound(nullptr);
    ASSERT_NE(zo::g_Sound->GetInterface(), nullptr);
    zo::g_Sound->SetCooperativeLevel();
    zo::g_SoundPrimary = new zo::SoundPrimary(0);
    zo::g_SoundPrimary->SetFormat(2, 16, 44100);
    {
        x::H<g::SoundParams> params(new g::SoundParams);
        params->Filename = u"tone.wav";
        params->OnLoaded();
        ASSERT_NE(params->GetSound(), nullptr);
        params->SetPosition({0, 0, distance});
        EXPECT_NEAR(params->GetAttenuation(), 1 - std::fmin(distance, 10000) * 0.0001f, 1e-6f);
        params->Play();
        // OpenAL renders in its own thread: the tone lasts 0.3 seconds.
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            zo::g_Sound->Update();
        }
        params->Stop();
    }
    zo::g_SoundPrimary.Reset();
    zo::g_Sound.Reset();
}

TEST(SoundParamsWaveFile, TheLevelFallsWithTheDistanceFromTheCamera)
{
    test::ScopedProgram<zo::Program> program;
    test::InTempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::WaveFile, folder.Native());
    // The group "tone.wav" is its variants tone0.wav, tone1.wav, ...
    folder.Write("tone0.wav", test::WaveBuilder().Format(1, 44100, 16).Data(test::SineSamples(440, 0.3, 44100, 1)).Build());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    zo::Camera::current = new zo::Camera;   // its eye at the origin

    PlayStateSoundFrom(0);
    const test::SoxMeasure full = test::MeasureWithSox(output.WavePath());
    PlayStateSoundFrom(5000);
    const test::SoxMeasure half = test::MeasureWithSox(output.WavePath());
    PlayStateSoundFrom(20000);
    const test::SoxMeasure none = test::MeasureWithSox(output.WavePath());
    zo::Camera::current = nullptr;
    x::g_PackManager.Reset();

    ASSERT_TRUE(full.ok && half.ok);
    EXPECT_GT(full.rms, 0.05);
    // Half the volume is the device's level for 0.5 below its level for 1, in hundredths
    // of a decibel (about 12.9 dB at full master volume).
    const double expected = (zo::SoundBuffer::VolumeToDirectSound(0.5f) - zo::SoundBuffer::VolumeToDirectSound(1.0f)) / 100.0;
    EXPECT_NEAR(20 * std::log10(half.rms / full.rms), expected, 0.5);
    EXPECT_TRUE(!none.ok || none.seconds < 0.01 || none.rms < 0.001) << none.seconds << " s at " << none.rms;
}

} // namespace
