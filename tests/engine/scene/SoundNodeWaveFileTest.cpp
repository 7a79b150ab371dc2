// A sound node heard through OpenAL Soft's wave writer and measured with sox: the loop
// at full level inside its minimum distance, halved in amplitude at twice that distance
// and silent beyond its maximum.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundPrimary.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoSoundNode.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Half a second of the looped tone from a node at the distance in front of the listener,
// on a device made and gone for it.
void PlayFrom(zo::Program& program, float distance)
{
    zo::g_Sound = new zo::Sound(nullptr);
    ASSERT_NE(zo::g_Sound->GetInterface(), nullptr);
    zo::g_Sound->SetCooperativeLevel();
    zo::g_SoundPrimary = new zo::SoundPrimary(0);
    zo::g_SoundPrimary->SetFormat(2, 16, 44100);
    {
        x::H<zo::SoundNode> node(new zo::SoundNode);
        node->MakeOwnControl();
        x::Matrix4x4 at;
        at.m[3][2] = distance;
        node->GetControl()->SetMatrix(at);
        node->SetSoundFilename(u"tone.wav");
        ASSERT_NE(node->GetSound(), nullptr);
        // No time in the first frame: the node arrives at its place without a velocity.
        zo::FrameTime = 0;
        node->Update();
        zo::g_Sound->Update();
        ASSERT_TRUE(node->IsStarted());
        zo::FrameTime = 0.01f;
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            program.OnFrame.Fire();   // the loop's next pass
            node->Update();
            zo::g_Sound->Update();
        }
    }
    zo::g_SoundPrimary.Reset();
    zo::g_Sound.Reset();
    zo::FrameTime = 0.04f;
}

TEST(SoundNodeWaveFile, LevelFollowsTheDistance)
{
    // The program first: it moves to its own folder, the sounds are in this one.
    test::ScopedProgram<zo::Program> program;
    test::InTempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::WaveFile, folder.Native());
    folder.Write("tone.wav", test::WaveBuilder().Format(1, 44100, 16).Data(test::SineSamples(440, 0.2, 44100, 1)).Build());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));

    PlayFrom(*program, 5);
    const test::SoxMeasure full = test::MeasureWithSox(output.WavePath());
    PlayFrom(*program, 10);
    const test::SoxMeasure half = test::MeasureWithSox(output.WavePath());
    PlayFrom(*program, 60);
    const test::SoxMeasure far = test::MeasureWithSox(output.WavePath());
    x::g_PackManager.Reset();

    ASSERT_TRUE(full.ok && half.ok);
    // The loop plays on past the tone's own 0.2 seconds.
    EXPECT_GT(full.seconds, 0.35);
    EXPECT_GT(full.rms, 0.05);
    // Twice the minimum distance: half the amplitude, -6 dB.
    EXPECT_NEAR(half.rms / full.rms, 0.5, 0.05);
    EXPECT_TRUE(!far.ok || far.seconds < 0.01 || far.rms < 0.001) << far.seconds << " s at " << far.rms;
}

} // namespace
