// The fill-rate and vertex tests and their suite, read from the default data's suite
// file and run on the recording device with the frame times the test gives.
#include "base/xObjectXml.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "devtools/zoFillrateTest.h"
#include "devtools/zoPerformanceTestSuite.h"
#include "devtools/zoVertexProcessingTest.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoEffect.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/TempFolder.h"
#include "ui/2d/zoImageRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads suites of performance tests from XML and drives them on a scripted device, comparing draw
// calls, program log lines and results with figures that can be worked out by hand. A suite comes
// out of LoadFrom; its tests are then started, stepped by Measure and asked for their report in
// that order, since Start notes the frame number and the multiplier that the later steps build on.
// The last test swaps in its own logo drawer to see what the suite passes on. Frame time, image
// renderer and pack manager are globals, which the fixture clears after each test.
class SuiteTest : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        // The base fixture and MakeAll come first and the image renderer last; TearDown undoes
        // them in the opposite order.
        DeviceFixture::SetUp();
        MakeAll();
        images = new zo::ImageRenderer;
        zo::SetImageRenderer(images.GetPtr());
    }
    void TearDown() override
    {
        // Measure leaves its last frame time in this global, where the next test would start with
        // it.
        zo::FrameTime = 0;
        // The global is emptied before the handle lets go, so it never names a renderer that this
        // fixture has released.
        zo::SetImageRenderer(nullptr);
        images = nullptr;
        x::g_PackManager.Reset();
        DeviceFixture::TearDown();
    }
    // Reads a reflected object with `folder` as the current folder, which the packs
    // look into.
    template <class T>
    x::H<T> LoadFrom(const std::string& folder, const std::u16string& name)
    {
        // The folder is changed only for the load and put back afterwards, so one test's folder
        // does not become the starting point of the next.
        const std::filesystem::path before = std::filesystem::current_path();
        pf::SetCurrentFolder(folder);
        // A fresh manager with a single pack means that names are not looked up in packs left from
        // an earlier load. It stays in place after the return, until TearDown or another load
        // replaces it.
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        x::H<T> loaded = x::LoadObject<T>(name);
        pf::SetCurrentFolder(before.string());
        return loaded;
    }
    x::H<zo::PerformanceTestSuite> DataSuite()
    {
        return LoadFrom<zo::PerformanceTestSuite>(VK_DATA_DIR, u"performance\\gfx_suite.xml");
    }
    // `frames` frames of `dt` seconds each at a phase past the warm-up.
    void Measure(zo::AbstractPerformanceTest& t, int frames, float dt)
    {
        zo::FrameTime = dt;
        for (int i = 0; i < frames; ++i) {
            // Counting from startFrame + 1 makes the first step a tuning frame, which at 1/8 s
            // would turn 8 repeats into 3 (8 * 0.04 / 0.125 = 2.56). Phase 0.75 is above the half
            // at which measuring begins, so the count stays at 8.
            program->frameCount = uint32_t(t.startFrame + 1 + i);
            t.Step(nullptr, {1, 1, 1, 1}, 0.75f);
        }
    }

    x::H<zo::ImageRenderer> images;
};

TEST_F(SuiteTest, TheDataSuiteHoldsItsTestsWithTheirEffectsAndTextures)
{
    x::H<zo::PerformanceTestSuite> suite = DataSuite();
    ASSERT_TRUE(suite);
    ASSERT_NE(suite->GetLogo(), nullptr);
    EXPECT_EQ(suite->GetLogoFilename(), u"textures\\performance\\logo.png");
    EXPECT_EQ(suite->logoColor.GetValue(), (x::Color4_<float>{1, 1, 1, 1}));
    ASSERT_EQ(suite->tests.size(), 2u);

    auto* fill = x::DynamicCast<zo::FillrateTest>(suite->tests[0].GetPtr());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetName(), u"Fillrate");
    EXPECT_EQ(fill->GetWhiteFilename(), u"textures\\performance\\white.png");
    EXPECT_EQ(fill->GetBlackFilename(), u"textures\\performance\\black.png");
    auto* vertices = x::DynamicCast<zo::VertexProcessingTest>(suite->tests[1].GetPtr());
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->GetName(), u"VertexProcessing");
    EXPECT_EQ(vertices->GetVertexCount(), 4225u);
    ASSERT_NE(vertices->GetMesh(), nullptr);

    // Each technique names the work one draw stands for.
    const int multipliers[2] = {3, 1};
    // The order of the tests in the suite file matters here: index 0 is the fill and index 1 the
    // grid, as the casts above have established.
    for (size_t i = 0; i < 2; ++i) {
        zo::AbstractPerformanceTest& t = *suite->tests[i];
        SCOPED_TRACE(test::Narrow(t.GetName()));
        ASSERT_NE(t.GetEffect(), nullptr);
        EXPECT_NE(t.GetEffect()->GetInterface(), nullptr);
        EXPECT_EQ(t.GetEndTestPhase(), 1.0f);
        EXPECT_EQ(t.desiredFPS, 25.0f);
        // Start takes the multiplier from the effect's technique, so the checks after the loop
        // depend on this call.
        t.Start();
    }
    EXPECT_EQ(fill->multiplier, multipliers[0]);
    EXPECT_EQ(vertices->multiplier, multipliers[1]);
}

// Four measured frames of 1/8 s at 8 repeats: 8 frames and 64 repeats a second, on a
// 960 by 720 view. Each repeat of the fill is one full-screen quad; each repeat of the
// vertex test one draw of the grid, with one quad after the frame's repeats.
TEST_F(SuiteTest, ReportsGiveTheRatesOfTheMeasuredFrames)
{
    x::H<zo::PerformanceTestSuite> suite = DataSuite();
    ASSERT_TRUE(suite && suite->tests.size() == 2u);
    // The fill figures below are built on this view size, so another back buffer stops the test
    // here instead of failing later on a puzzling number.
    ASSERT_EQ(Device().backBufferRect.right - Device().backBufferRect.left, 960);
    ASSERT_EQ(Device().backBufferRect.bottom - Device().backBufferRect.top, 720);
    // The sums are 4 frames, 4 * 0.125 = 0.5 s and 4 * 8 = 32 repeats. Both averages are per
    // second: 32 / 0.5 = 64 and 4 / 0.5 = 8. The empty second line is filled in with each test's
    // name.
    const std::vector<std::u16string> common = {
        u"----------------------------------\n", u"", u"    FramesCount: 4\n", u"    Time: 0.500000 s\n",
        u"    Average Repeat Count: 64.000000\n", u"    Average FPS: 8.000000\n",
    };
    // One fill is 960 * 720 * 3 = 2073600 texels, or 2.0736 million, and 64 of them a second give
    // 132.7104. The grid gives 64 * 4225 = 270400 vertices a second, or 0.2704 million. The report
    // prints 132.710403 because the rate is held in single precision, and GetResult is therefore
    // compared with a tolerance.
    struct Case {
        std::vector<std::u16string> tail;
        size_t quads, grids;
        float result;
    } cases[] = {
        {{u"    OneFill: 2.073600\n", u"    Multiplier: 3\n", u"    Fillrate: 132.710403 MTexels/s\n"}, 32, 0,
         132.7104f},
        {{u"    Multiplier: 1\n", u"    VertexProcessing: 0.270400 MVert/s\n"}, 4, 32, 0.2704f},
    };
    for (size_t i = 0; i < 2; ++i) {
        zo::AbstractPerformanceTest& t = *suite->tests[i];
        SCOPED_TRACE(test::Narrow(t.GetName()));
        t.Start();
        // Cleared after Start, so that only calls made by the measured frames are counted.
        script->calls.clear();
        Measure(t, 4, 0.125f);
        EXPECT_EQ(script->Calls("DrawPrimitive(").size(), cases[i].quads);
        EXPECT_EQ(script->Calls("DrawIndexedPrimitive(").size(), cases[i].grids);
        // Cleared after measuring, so that the comparison sees the report's lines alone.
        program->lines.clear();
        t.PrintReport();
        std::vector<std::u16string> expected = common;
        expected[1] = t.GetName() + u" Test: \n";
        expected.insert(expected.end(), cases[i].tail.begin(), cases[i].tail.end());
        EXPECT_EQ(program->lines, expected);
        EXPECT_NEAR(t.GetResult(), cases[i].result, 1e-4f);
    }
}

// Without an effect nothing is drawn and nothing is counted as work; a technique
// without its "multiplier" stops the start.
TEST_F(SuiteTest, ATestWithoutEffectReportsNoWorkAndOneWithoutMultiplierDoesNotStart)
{
    test::TempFolder folder;
    folder.MakeFolder("effects");
    folder.Write("effects/plain.fx", std::string("technique Plain { pass P0 { ZEnable = false; } }\n"));
    // Two pairs of tests: the "Bare" ones name no effect file, the "Plain" ones name an effect
    // that loads but whose technique carries no "multiplier".
    const std::u16string suiteText =
        u"<PerformanceTestSuite><tests>"
        u"<FillrateTest name=\"BareFill\"/><VertexProcessingTest name=\"BareGrid\"/>"
        u"<FillrateTest name=\"PlainFill\" effectFilename=\"effects\\plain.fx\"/>"
        u"<VertexProcessingTest name=\"PlainGrid\" effectFilename=\"effects\\plain.fx\"/>"
        u"</tests></PerformanceTestSuite>";
    // Copying unit by unit from UTF-16 to bytes loses nothing here, because the text is plain
    // ASCII.
    folder.Write("suite.xml", std::string(suiteText.begin(), suiteText.end()));
    x::H<zo::PerformanceTestSuite> suite = LoadFrom<zo::PerformanceTestSuite>(folder.Native(), u"suite.xml");
    ASSERT_TRUE(suite);
    ASSERT_EQ(suite->tests.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        zo::AbstractPerformanceTest& t = *suite->tests[i];
        SCOPED_TRACE(test::Narrow(t.GetName()));
        t.Start();
        script->calls.clear();
        Measure(t, 2, 0.125f);
        EXPECT_TRUE(script->Calls("DrawPrimitive(").empty());
        EXPECT_TRUE(script->Calls("DrawIndexedPrimitive(").empty());
        // The frames are still counted, so a result of 0 comes from the missing work and not from
        // missing frames.
        EXPECT_EQ(t.frameCount, 2);
        t.PrintReport();
        EXPECT_EQ(t.GetResult(), 0.0f);
    }
    for (size_t i = 2; i < 4; ++i) {
        zo::AbstractPerformanceTest& t = *suite->tests[i];
        SCOPED_TRACE(test::Narrow(t.GetName()));
        // The effect has to be loaded for the throw below to mean anything: a test with no effect
        // at all starts without complaint, as the first pair shows.
        ASSERT_NE(t.GetEffect(), nullptr);
        ASSERT_NE(t.GetEffect()->GetInterface(), nullptr);
        EXPECT_THROW(t.Start(), zo::DXException);
    }
}

// The logo is handed how far the suite has run.
TEST_F(SuiteTest, TheMenuHandsTheLogoItsColourAndTheSuitesFraction)
{
    struct Seen {
        zo::BaseTexture* logo = nullptr;
        x::Color4_<float> colour;
        // No case expects -1, so a logo that was never drawn fails the first comparison.
        float fraction = -1;
    };
    class WatchingLogo : public zo::PerformanceLogo {
    public:
        explicit WatchingLogo(Seen& seen) : seen_(seen) {}
        void Draw(zo::BaseTexture* logo, const x::Color4_<float>& colour, float fraction) override
        {
            seen_ = {logo, colour, fraction};
        }

    private:
        // A reference, because the suite takes over the drawer while the test goes on reading the
        // record from outside.
        Seen& seen_;
    };
    x::H<zo::PerformanceTestSuite> suite = DataSuite();
    ASSERT_TRUE(suite);
    Seen seen;
    suite->SetLogoDrawer(std::make_unique<WatchingLogo>(seen));
    // The fraction is (now - start) / (end - start): 3 in 1..5 gives 2 / 4 = 0.5. The last case
    // has an empty span, where 0 is expected in place of 0 / 0.
    struct Case {
        float now, start, end, fraction;
    } cases[] = {{3, 1, 5, 0.5f}, {1, 1, 5, 0}, {6, 2, 6, 1}, {4, 4, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " in " << c.start << ".." << c.end);
        suite->now = c.now;
        suite->start = c.start;
        suite->end = c.end;
        suite->OnRenderMenu();
        EXPECT_EQ(seen.logo, suite->GetLogo());
        EXPECT_EQ(seen.colour, (x::Color4_<float>{1, 1, 1, 1}));
        EXPECT_FLOAT_EQ(seen.fraction, c.fraction);
    }
}

} // namespace
