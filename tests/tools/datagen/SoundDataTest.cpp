// The generated sounds measured with sox: every one peaks within 1 dB of full scale and
// never clips; a group's variants differ; the soft contacts are quieter and duller than
// their hard ones. Through OpenAL Soft's wave writer a contact and the applause are heard
// at their lengths.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/devices/zoSoundPrimary.h"
#include "platform/os/pfFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/tools/datagen/DataRootFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// Within 1 dB of full scale: 10^(-1/20) of it.
constexpr double kLeastPeak = 0.8913;
// sox reads a full-scale 16-bit sample as 1 (or -1): anything at or past this clipped.
constexpr double kClipped = 32767.0 / 32768.0;
// OpenAL renders on its own thread; no sound here lasts four seconds, this bounds the wait.
constexpr auto kWaitLimit = std::chrono::seconds(20);

struct SoxStat {
    double maximum = 0, minimum = 0, rms = 0, frequency = 0;
};

double StatField(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos)
        return std::nan("");
    return std::strtod(text.c_str() + text.find(':', at) + 1, nullptr);
}

SoxStat Stat(const std::string& path)
{
    const std::string text = test::CommandOutput("sox '" + path + "' -n stat 2>&1");
    SoxStat s{StatField(text, "Maximum amplitude"), StatField(text, "Minimum amplitude"),
              StatField(text, "RMS     amplitude"), StatField(text, "Rough   frequency")};
    EXPECT_FALSE(std::isnan(s.maximum) || std::isnan(s.rms) || std::isnan(s.frequency)) << text;
    return s;
}

struct Group {
    const char* stem;   // under sounds/3d
    const char* hard;   // the group a soft one is the soft form of
};
const Group kGroups[] = {
    {"Cue2Ball", nullptr},    {"Cue2Ball_Soft", "Cue2Ball"}, {"Ball2Ball", nullptr},
    {"Ball2Ball_Soft", "Ball2Ball"}, {"Ball2Cusion", nullptr},   {"Ball2Pocket", nullptr},
};
constexpr int kVariants = 3;

TEST(GeneratedSounds, PeakNearFullScaleUnclippedAndVariantsDifferAndSoftOnesAreQuieterAndDuller)
{
    datatest::GeneratedRoot root;
    ASSERT_TRUE(root.ran) << root.error;
    auto variant = [&](const std::string& stem, int v) { return "sounds/3d/" + stem + std::to_string(v) + ".wav"; };
    std::vector<std::string> all = {"sounds/3d/r_applasue.wav", "sounds/3d/r_chalk.wav", "sounds/3d/tap_table.wav"};
    for (const Group& g : kGroups) {
        SCOPED_TRACE(g.stem);
        for (int v = 0; v < kVariants; ++v)
            all.push_back(variant(g.stem, v));
        EXPECT_FALSE(root.Folder().Exists(variant(g.stem, kVariants))) << "no more variants than made";
        for (int v = 1; v < kVariants; ++v)
            EXPECT_NE(root.Folder().Read(variant(g.stem, v)), root.Folder().Read(variant(g.stem, 0))) << v;
        if (!g.hard)
            continue;
        for (int v = 0; v < kVariants; ++v) {
            const SoxStat soft = Stat(root.Native(variant(g.stem, v))), hard = Stat(root.Native(variant(g.hard, v)));
            EXPECT_LT(soft.rms, 0.85 * hard.rms) << v;
            EXPECT_LT(soft.frequency, 0.6 * hard.frequency) << v;
        }
    }
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        const SoxStat s = Stat(root.Native(name));
        const double peak = std::max(s.maximum, -s.minimum);
        EXPECT_GE(peak, kLeastPeak);
        EXPECT_LT(s.maximum, kClipped);
        EXPECT_GT(s.minimum, -kClipped);
    }
}

// Frames of the sound device until the condition holds (or the wait ends).
bool WaitForDevice(const std::function<bool()>& condition)
{
    return test::WaitUntil(
        [&] {
            zo::g_Sound->Update();
            return condition();
        },
        kWaitLimit, std::chrono::milliseconds(5));
}

class HeardGeneratedSounds : public ::testing::Test {
protected:
    HeardGeneratedSounds() : output_(test::OpenAlOutput::WaveFile, work_.Native()) {}
    void SetUp() override
    {
        ASSERT_TRUE(root_.ran) << root_.error;
        pf::GetCurrentFolder(previous_);
        pf::SetCurrentFolder(root_.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    void TearDown() override
    {
        x::g_PackManager.Reset();
        if (!previous_.empty())
            pf::SetCurrentFolder(previous_);
    }

    // What a device made and gone for it heard while the sound played once.
    test::SoxMeasure Heard(const std::u16string& name, bool group)
    {
        zo::g_Sound = new zo::Sound(nullptr);
        EXPECT_NE(zo::g_Sound->GetInterface(), nullptr);
        zo::g_Sound->SetCooperativeLevel();
        zo::g_SoundPrimary = new zo::SoundPrimary(0);
        zo::g_SoundPrimary->SetFormat(2, 16, 44100);
        if (group) {
            // A variant drawn at random plays; the group waits on its members.
            x::H<zo::SoundGroup> variants;
            zo::LoadSoundGroup(variants, name, false, true);
            EXPECT_NE(variants, nullptr);
            if (variants) {
                EXPECT_TRUE(variants->Play(false));
                EXPECT_TRUE(variants->IsAnyPlaying());
                EXPECT_TRUE(WaitForDevice([&] { return !variants->IsAnyPlaying(); }));
            }
        } else {
            x::H<zo::SoundBuffer> sound;
            zo::LoadSoundBuffer(sound, name, false, true);
            EXPECT_NE(sound, nullptr);
            if (sound) {
                EXPECT_TRUE(sound->Play(false));
                EXPECT_TRUE(WaitForDevice([&] { return !sound->IsPlaying(); }));
            }
        }
        zo::g_SoundPrimary.Reset();
        zo::g_Sound.Reset();
        return test::MeasureWithSox(output_.WavePath());
    }

    test::ScopedProgram<zo::Program> program_;
    datatest::GeneratedRoot root_;
    test::TempFolder work_;
    test::OpenAlOutput output_;
    std::string previous_;
};

TEST_F(HeardGeneratedSounds, AContactAndTheApplauseAreHeard)
{
    const test::SoxMeasure contact = Heard(u"sounds\\3d\\Ball2Ball.wav", true);
    const test::SoxMeasure applause = Heard(u"sounds\\3d\\r_applasue.wav", false);
    ASSERT_TRUE(contact.ok && applause.ok);
    // The knock dies away within its 0.3 seconds; the applause swells and fades over 3.
    EXPECT_GT(contact.seconds, 0.02);
    EXPECT_LT(contact.seconds, 0.31);
    EXPECT_GT(contact.rms, 0.005);
    EXPECT_GT(applause.seconds, 2.5);
    EXPECT_LT(applause.seconds, 3.05);
    EXPECT_GT(applause.rms, 0.02);
}

} // namespace
