// The sound device over OpenAL Soft as the client starts it, heard through the wave
// writer and measured with sox.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundBuffer.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/devices/zoSoundPrimary.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// One pass of "tone.wav" at the volume, on a device made and gone for it.
void PlayTone(float volume)
{
    zo::g_Sound = new zo::Sound(nullptr);
    ASSERT_NE(zo::g_Sound->GetInterface(), nullptr);
    zo::g_Sound->SetCooperativeLevel();
    zo::g_SoundPrimary = new zo::SoundPrimary(0);
    zo::g_SoundPrimary->SetFormat(2, 16, 44100);
    {
        x::H<zo::SoundBuffer> tone;
        zo::LoadSoundBuffer(tone, u"tone.wav", false, true);
        ASSERT_TRUE(tone);
        ASSERT_TRUE(tone->Play(0, volume, false));
        for (int i = 0; i < 400 && tone->IsPlaying(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            zo::g_Sound->Update();
        }
        EXPECT_FALSE(tone->IsPlaying());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    zo::g_SoundPrimary.Reset();
    zo::g_Sound.Reset();
}

TEST(SoundWaveFile, ToneOfOneSecondAtHalfVolume)
{
    test::InTempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::WaveFile, folder.Native());
    folder.Write("tone.wav", test::WaveBuilder().Format(1, 44100, 16).Data(test::SineSamples(440, 1.0, 44100, 1)).Build());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));

    PlayTone(1.0f);
    const test::SoxMeasure full = test::MeasureWithSox(output.WavePath());
    PlayTone(0.5f);
    const test::SoxMeasure half = test::MeasureWithSox(output.WavePath());
    x::g_PackManager.Reset();

    ASSERT_TRUE(full.ok && half.ok);
    EXPECT_NEAR(full.seconds, 1.0, 0.05);
    EXPECT_NEAR(half.seconds, 1.0, 0.05);
    EXPECT_GT(full.rms, 0.1);
    // 0.5 on the buffers' law is -1294 hundredths of a decibel, a gain of 0.225.
    EXPECT_NEAR(half.rms / full.rms, 0.2255, 0.2255 * 0.05);
}

} // namespace
