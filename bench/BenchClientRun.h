#pragma once
// What the benchmarks that run the whole client share: a private X server with llvmpipe,
// which outlives the run (the client keeps its connection until the process ends), and a
// program's run in the folder where the client's build put its data.
#include "platform/os/pfFiles.h"
#include "tests/support/XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace bench {

// The display, made at the first call, and the client's environment pointed at it; false,
// with the benchmark skipped, when it does not run.
inline bool UseSoftwareDisplay(benchmark::State& state, int width, int height)
{
    static std::unique_ptr<test::XvfbDisplay> display;
    if (!display)
        display = std::make_unique<test::XvfbDisplay>(width, height);
    if (!display->Running()) {
        state.SkipWithError(("no Xvfb: " + display->Error()).c_str());
        return false;
    }
    setenv("DISPLAY", display->Name().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

// llvmpipe's threads as asked for; -1 for its own choice.
inline int LlvmpipeThreads()
{
    const char* threads = std::getenv("LP_NUM_THREADS");
    return threads && *threads ? std::atoi(threads) : -1;
}

// The program started in a window of the screen's size (a full-screen mode would change
// the server's) and run to its end.
template <class Program>
void RunInDataFolder(Program& program)
{
    pf::SetCurrentFolder(VK_CLIENT_DATA_DIR);
    program.windowed = true;
    program.Start(nullptr);
    program.Run();
}

} // namespace bench
