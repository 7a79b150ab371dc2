// A replayed positional sound heard through OpenAL Soft's wave writer and measured with
// sox: played once next to the listener, it sounds for the length of its file.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundPrimary.h"
#include "game/objects/replay_action.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/game/objects/ReplayFixtures.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr double kToneSeconds = 0.3;
// However loaded the machine, the tone has long ended by then.
constexpr auto kPlayDeadline = std::chrono::seconds(10);

TEST(ReplayActionWaveFile, APlayedPositionalSoundLastsAsLongAsItsFile)
{
    test::ScopedProgram<zo::Program> program;
    test::InTempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::WaveFile, folder.Native());
    folder.Write("bell0.wav",
                 test::WaveBuilder().Format(1, 44100, 16).Data(test::SineSamples(440, kToneSeconds, 44100, 1)).Build());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    zo::g_Sound = new zo::Sound(nullptr);
    ASSERT_NE(zo::g_Sound->GetInterface(), nullptr);
    zo::g_Sound->SetCooperativeLevel();
    zo::g_SoundPrimary = new zo::SoundPrimary(0);
    zo::g_SoundPrimary->SetFormat(2, 16, 44100);
    {
        // A metre ahead of the listener, inside the minimum distance: full level.
        test::SffBuilder b = replaytest::Form();
        b.WideString(u"bell.wav").Vector(0, 0, 1).Floats({2, 50});
        x::H<zo::Sound3DReplayAction> action(new zo::Sound3DReplayAction);
        replaytest::ReadInto(*action, replaytest::FormBytes(b));
        ASSERT_NE(action->GetSound(), nullptr);
        ASSERT_EQ(action->GetSound()->GetMembers().size(), 1u);
        zo::SoundBuffer3D* bell = action->GetSound()->GetMembers()[0].GetPtr();
        action->Execute();
        zo::g_Sound->Update();
        EXPECT_TRUE(bell->IsPlaying());
        const auto deadline = std::chrono::steady_clock::now() + kPlayDeadline;
        while (bell->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            zo::g_Sound->Update();
        }
        EXPECT_FALSE(bell->IsPlaying());
    }
    zo::g_SoundPrimary.Reset();
    zo::g_Sound.Reset();
    x::g_PackManager.Reset();

    const test::SoxMeasure heard = test::MeasureWithSox(output.WavePath());
    ASSERT_TRUE(heard.ok);
    EXPECT_NEAR(heard.seconds, kToneSeconds, 0.03);
    EXPECT_GT(heard.rms, 0.05);
}

} // namespace
