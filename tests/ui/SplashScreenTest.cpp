// The splash screen learns a load's timing: driven by a manual clock and by file-opened
// events fired by hand, it creeps on a first run, replays the recorded fractions on the
// next and writes its timing file whole.
#include "base/xObjectXml.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "ui/uiProgressData.h"
#include "ui/uiSplashScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace ui;

// Counts its frames and, while in one, may open a file as a frame's drawing would.
class CountingSplash : public SplashScreen {
public:
    // Called once for each frame the splash screen draws. It notes the progress that frame would
    // show, so the tests can check the frame count and the last bar drawn.
    void OnUpdate() override
    {
        ++frames;
        progressSeen.push_back(progress);
        if (openInFrame)
            x::g_PackManager->fileOpened.Fire(u"opened inside a frame");
    }
    int frames = 0;
    bool openInFrame = false;
    std::vector<float> progressSeen;
};

class Splash : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen listens to this global manager's fileOpened event, so it must exist before
        // Begin.
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    void TearDown() override { x::g_PackManager.Reset(); }

    // One run over the files, a second apart; the progress after each.
    std::vector<float> Run(CountingSplash& s, const std::vector<std::u16string>& files, const char16_t* name = u"timing")
    {
        // Begin reads the timings of the run before and starts listening; a file fired earlier
        // would not be seen.
        s.Begin(name);
        std::vector<float> seen;
        for (const std::u16string& f : files) {
            clock.AdvanceSeconds(1);
            x::g_PackManager->fileOpened.Fire(f);
            seen.push_back(s.GetProgress());
        }
        // With this last second n files span n + 1 seconds, so file i is recorded at i / (n + 1).
        // Four files give 0.2, 0.4, 0.6 and 0.8.
        clock.AdvanceSeconds(1);
        s.Complete();
        return seen;
    }
    // The fractions written, in file order.
    std::vector<std::pair<std::u16string, float>> Written()
    {
        x::H<ProgressData> d = x::LoadObject<ProgressData>(u"timing.xml");
        std::vector<std::pair<std::u16string, float>> out;
        // A file that gives no ProgressData leaves the list empty, which the tests' size checks
        // then report.
        if (d)
            for (const auto& [name, queue] : d->recorded)
                for (float v : queue)
                    out.emplace_back(name, v);
        return out;
    }

    // Makes a temporary folder the working directory, so the relative name timing.xml is read and
    // written there. As a member it is in place before SetUp runs.
    test::InTempFolder folder;
    test::ManualClock clock{1'000'000, 5'000'000};
};

TEST_F(Splash, AFirstRunCreepsAndRecordsWhenEachFileCame)
{
    CountingSplash s;
    std::vector<std::u16string> files;
    // The two letters make 100 different names, so each file has a queue of its own. The last, i =
    // 99, gets V from 99 % 26 = 21 and d from 99 / 26 = 3.
    for (int i = 0; i < 100; ++i)
        files.push_back(u"file" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26)));
    const std::vector<float> seen = Run(s, files);
    // Without a record each file moves the bar by a hundredth of what is left. After n files it
    // stands at 1 - 0.99^n and never quite reaches the end.
    EXPECT_NEAR(seen[0], 0.01f, 1e-6);
    EXPECT_NEAR(seen[99], 1 - std::pow(0.99, 100), 1e-4);   // about 0.634
    EXPECT_EQ(s.GetStepName(), u"fileVd");
    EXPECT_EQ(s.frames, 101) << "one a file and one more at the end";
    // The creep ended near 0.634, so it is Complete that fills the bar and draws it once more.
    EXPECT_FLOAT_EQ(s.progressSeen.back(), 1.0f);
    EXPECT_FALSE(s.timingActive);
    ASSERT_TRUE(folder.Exists("timing.xml"));

    x::H<ProgressData> d = x::LoadObject<ProgressData>(u"timing.xml");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Values.empty()) << "moved into the queues at load";
    ASSERT_EQ(d->recorded.size(), 100u);
    // 100 files and the closing second make 101 seconds, with the first file after one of them.
    EXPECT_NEAR(d->recorded[u"fileAa"].front(), 1.0f / 101, 1e-5);
    EXPECT_NEAR(d->recorded[u"fileVd"].front(), 100.0f / 101, 1e-5);
}

TEST_F(Splash, TheSecondRunJumpsToTheRecordedFractionsAndAFileMetTwiceUsesBoth)
{
    {
        CountingSplash first;
        // Leaves the records a 0.2, b 0.4, a 0.6 and c 0.8 on disk. The two for a wait in one
        // queue, in the order they came.
        Run(first, {u"a", u"b", u"a", u"c"});
    }
    CountingSplash second;
    // The third "a" finds its queue empty and creeps from where the bar stands.
    const std::vector<float> seen = Run(second, {u"a", u"b", u"a", u"a", u"c"});
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NEAR(seen[0], 0.2f, 1e-5);
    EXPECT_NEAR(seen[1], 0.4f, 1e-5);
    EXPECT_NEAR(seen[2], 0.6f, 1e-5);
    // With no record left for a, the bar creeps from 0.6 to 0.604. The record of c at 0.8 is still
    // ahead of it, so the next file jumps again.
    EXPECT_NEAR(seen[3], 0.6f + 0.4f * 0.01f, 1e-5);
    EXPECT_NEAR(seen[4], 0.8f, 1e-5);
    EXPECT_EQ(second.progressSeen.back(), 1.0f);
    // This run's own timings replace the old ones.
    const auto written = Written();
    // The second run met five files where the first met four. Five entries and not nine show that
    // the old records were dropped.
    ASSERT_EQ(written.size(), 5u);
}

TEST_F(Splash, ARecordBehindTheBarOrOfNothingCreeps)
{
    ProgressData d;
    for (auto [name, value] : {std::pair{u"late", 0.9f}, {u"early", 0.05f}, {u"zero", 0.0f}})
        d.AddValue(name, value);
    // Must be on disk before Run, since Begin is what loads it.
    d.SaveXml(u"timing.xml");
    CountingSplash s;
    const std::vector<float> seen = Run(s, {u"late", u"early", u"zero"});
    EXPECT_NEAR(seen[0], 0.9f, 1e-6);
    // The record 0.05 lies behind the bar at 0.9, so the file counts as unknown and creeps to
    // 0.901. The one after it creeps on to about 0.902.
    EXPECT_NEAR(seen[1], 0.9f + 0.1f * 0.01f, 1e-6) << "the bar never moves back";
    EXPECT_NEAR(seen[2], seen[1] + (1 - seen[1]) * 0.01f, 1e-6) << "0 is no record";
}

TEST_F(Splash, AFullBarGetsNoExtraFrameAndFramesNeverNest)
{
    CountingSplash s;
    s.openInFrame = true;
    s.Begin(u"timing");
    // The frame drawn for x fires a second file event from within. That one still sets the step
    // name, but drawing for it would start a frame inside a frame.
    x::g_PackManager->fileOpened.Fire(u"x");
    EXPECT_EQ(s.frames, 1) << "the file opened inside the frame draws none of its own";
    EXPECT_EQ(s.GetStepName(), u"opened inside a frame");
    // Progress is clamped to 1. With the bar already full, Complete has nothing new to show and
    // draws no frame.
    s.SetProgress(2);
    EXPECT_EQ(s.GetProgress(), 1);
    s.Complete();
    EXPECT_EQ(s.frames, 1);
    x::g_PackManager->fileOpened.Fire(u"after");
    EXPECT_EQ(s.frames, 1) << "Complete lets the pack manager go";
}

TEST_F(Splash, AnEmptyNameFollowsTheFilesWithoutTiming)
{
    CountingSplash s;
    s.Begin(u"");
    x::g_PackManager->fileOpened.Fire(u"x");
    EXPECT_EQ(s.frames, 1);
    // Without timing a file still draws a frame and gives its name to the step, but the bar does
    // not creep.
    EXPECT_EQ(s.GetProgress(), 0);
    EXPECT_EQ(s.GetStepName(), u"x");
    s.Complete();
    EXPECT_FALSE(folder.Exists(".xml"));
    // Complete must disconnect in this mode as well, not only when there are timings to write.
    EXPECT_EQ(x::g_PackManager->fileOpened.GetConnectionCount(), 0u);
}

TEST_F(Splash, ABeginWhileTimingIsIgnoredAndADeadScreenIsNoListener)
{
    {
        CountingSplash s;
        s.Begin(u"timing");
        x::g_PackManager->fileOpened.Fire(u"a");
        // A second Begin keeps the running file name and the progress, so the timings go on
        // undisturbed.
        s.Begin(u"other");
        EXPECT_EQ(s.timingFile, u"timing.xml");
        EXPECT_GT(s.GetProgress(), 0) << "not reset by the second Begin";
    }
    // The screen went out of scope without Complete, so its destructor has to disconnect. A
    // connection left behind would make the next event call a dead object.
    EXPECT_EQ(x::g_PackManager->fileOpened.GetConnectionCount(), 0u);
    x::g_PackManager->fileOpened.Fire(u"b");   // no screen left to call
}

TEST_F(Splash, TimingFilesThatHoldNoRecordsStartEmpty)
{
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"another class", "<ProgressValue Name=\"a\" Value=\"0.5\"/>"},
        {"broken XML", "<ProgressData><Container_ProgressValue"},
        {"unknown class", "<NoSuchClass/>"},
        {"values that are no numbers", "<ProgressData><Values><ProgressValue Name=\"a\" Value=\"many\"/></Values>"
                                        "</ProgressData>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("timing.xml", std::string(c.text));
        CountingSplash s;
        s.Begin(u"timing");
        // Whatever the file holds, timing data must exist after Begin, because the run records
        // into it.
        ASSERT_NE(s.timingData, nullptr);
        EXPECT_TRUE(s.timingData->Values.empty());
        x::g_PackManager->fileOpened.Fire(u"a");
        // A creep to 0.01 shows that no record for a was taken over; the first case's 0.5 would
        // have made the bar jump.
        EXPECT_NEAR(s.GetProgress(), 0.01f, 1e-6);
        s.Complete();
    }
}

TEST_F(Splash, TheCommittedTimingFileReplaysInOrder)
{
    std::ifstream in(std::string(std::getenv("VK_SOURCE_DIR")) + "/tests/ui/layouts/timing.xml", std::ios::binary);
    // The run works on a copy, because Complete writes timing.xml anew and must not change the
    // file in the source tree.
    folder.Write("timing.xml", std::string(std::istreambuf_iterator<char>(in), {}));
    CountingSplash s;
    // The scene is met twice and uses up its two records, 0.5 and then 0.75. The last file finds
    // none ahead of the bar and creeps by a hundredth of the remaining 0.25.
    const std::vector<float> seen = Run(s, {u"scene\\scene.sff", u"scene\\scene.sff", u"effects\\pipeline\\pipeline.xml"});
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.75f, 0.75f + 0.25f * 0.01f}));
}

TEST_F(Splash, ALoadShorterThanAMillisecondWritesZeros)
{
    CountingSplash s;
    s.Begin(u"timing");
    x::g_PackManager->fileOpened.Fire(u"a");
    // The clock counts in microseconds here. In whole milliseconds the load lasted 0, and a
    // fraction of that has no value, so 0 is written; the next run takes 0 as no record.
    clock.Advance(500);   // half a millisecond
    s.Complete();
    const auto written = Written();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].second, 0.0f);
}

TEST_F(Splash, ATimingFileThatCannotBeWrittenIsLoggedAndTheStartGoesOn)
{
    // A folder where the file lies fails both the read and the write of the timings.
    std::filesystem::create_directory("timing.xml");
    // The capture has to be in place before the run, or the message would be missed.
    test::LogCapture log;
    CountingSplash s;
    EXPECT_NO_THROW(Run(s, {u"a", u"b"}));
    EXPECT_NE(log.Text().find("timing.xml : not written"), std::string::npos) << log.Text();
    // The failed write still ends the timing, so the screen is as finished as after a good run.
    EXPECT_FALSE(s.timingActive);
    EXPECT_TRUE(std::filesystem::is_directory("timing.xml"));
}

} // namespace
