// bench_gfx_suite [SUITE_FILE [SECONDS_PER_TEST]]
//
// The graphics performance tests of a suite file (the default data's
// "performance\gfx_suite.xml" unless told) on the OpenGL device, on Mesa's software
// renderer under a private Xvfb at 640 by 480. The suite is the program state: its tests
// run one after the other, each over SECONDS_PER_TEST seconds (4 unless told) with the
// phase elapsed / duration, tuned in the first half and measured in the second, ended
// at its "endTestPhase". Each frame gives the test the white texture and the colour
// (1, 1, 1, 1), and the suite's logo fades as the suite runs. The reports go to
// standard output.
#include "base/xContext.h"
#include "base/xObjectXml.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xStr.h"
#include "bench/BenchScratch.h"
#include "devtools/zoPerformanceTestSuite.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/frame/zoResourceControl.h"
#include "platform/os/pfFiles.h"
#include "platform/window/pfMainWindow.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/2d/zoImageRenderer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kDefaultSecondsPerTest = 4;
constexpr const char16_t* kWhiteTexture = u"textures\\performance\\white.png";

// The run log on standard output.
class PrintingProgram : public zo::Program {
public:
    PrintingProgram() : zo::Program(u"GfxSuite") {}
    void Log(const char16_t* text, bool) override { std::fputs(x::ToNarrow(text).c_str(), stdout); }
    using zo::Program::Log;
};

int Fail(const std::string& text)
{
    std::fprintf(stderr, "bench_gfx_suite: %s\n", text.c_str());
    return 1;
}

// One frame of a test: its workload, then the suite's logo over it.
void RunFrame(zo::GfxDevice& device, zo::ImageRenderer& images, zo::PerformanceTestSuite& suite,
              zo::AbstractPerformanceTest& test, zo::BaseTexture* white, float phase)
{
    device.Clear(0xFF000000, 1.0f, 0, true, true, false);
    device.BeginScene();
    images.Begin();
    test.Step(white, {1, 1, 1, 1}, phase);
    suite.OnRenderMenu();
    images.End();
    device.EndScene();
    device.Present();
}

} // namespace

int main(int argc, char** argv)
{
    const std::u16string suiteFile = argc > 1 ? x::ToWide(argv[1]) : u"performance\\gfx_suite.xml";
    const double secondsPerTest = argc > 2 ? std::atof(argv[2]) : kDefaultSecondsPerTest;
    if (!(secondsPerTest > 0))
        return Fail("the seconds a test must be above 0");

    bench::ScratchHome home{"gfx-suite"};
    test::XvfbDisplay display(kWidth, kHeight);
    if (!display.Running())
        return Fail("no Xvfb");
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    int result = 0;
    {
        x::H<PrintingProgram> held(new PrintingProgram);
        PrintingProgram& program = *held;
        zo::SetProgram(held.GetPtr());
        program.windowed = true;
        pf::SetMainWindowOpenGL(true);
        program.CreateMainWindow(u"GfxSuite", 0, kWidth, kHeight);
        // The data is read where the program stands, as the client reads its own: a copy
        // in the scratch home, since the contexts' settings are written back beside it.
        std::filesystem::copy(std::string(VK_SOURCE_DIR) + "/data", home.Path("data"),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        pf::SetCurrentFolder(home.Path("data"));
        x::H<zo::Environment> environment(new zo::Environment);
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        zo::ResourceControl::Instance();
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        zo::SetGfx(new zo::Gfx());
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
        zo::GfxDevice* device = zo::GetGfxDevice();
        x::H<zo::ImageRenderer> images(new zo::ImageRenderer);
        zo::SetImageRenderer(images.GetPtr());
        if (!program.GetMainWindow() || !device || !device->GetInterface()) {
            result = Fail("no OpenGL device");
        } else {
            try {
                x::H<zo::Texture> white;
                zo::LoadTexture(white, kWhiteTexture, false, false);
                x::H<zo::PerformanceTestSuite> suite = x::LoadObject<zo::PerformanceTestSuite>(suiteFile);
                if (!suite)
                    throw x::Exception(u"no performance test suite in " + suiteFile);
                const double total = secondsPerTest * double(suite->tests.size());
                suite->start = 0;
                suite->end = float(total);
                using Clock = std::chrono::steady_clock;
                const Clock::time_point suiteBegun = Clock::now();
                for (const x::H<zo::AbstractPerformanceTest>& test : suite->tests) {
                    if (!test)
                        continue;
                    test->Start();
                    const Clock::time_point begun = Clock::now();
                    Clock::time_point last = begun;
                    for (;;) {
                        const Clock::time_point now = Clock::now();
                        zo::FrameTime = std::chrono::duration<float>(now - last).count();
                        last = now;
                        const float phase = float(std::chrono::duration<double>(now - begun).count() / secondsPerTest);
                        if (phase >= test->GetEndTestPhase())
                            break;
                        suite->now = std::chrono::duration<float>(now - suiteBegun).count();
                        ++program.frameCount;
                        RunFrame(*device, *images, *suite, *test, white.GetPtr(), phase);
                    }
                    test->PrintReport();
                }
            } catch (const x::Exception& e) {
                result = Fail(x::ToNarrow(e.GetText()));
            }
        }
        zo::SetImageRenderer(nullptr);
        images = nullptr;
        zo::SetGfxDevice(nullptr);
        zo::SetGfx(nullptr);
        x::g_PackManager = nullptr;
        zo::SetEnvironment(nullptr);
        environment = nullptr;
        zo::SetProgram(nullptr);
        held = nullptr;
    }
    x::ContextManager::Instance().ReleaseAll();
    return result;
}
