#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// velkin copied into a folder of its own, whose data the test writes: the render pipeline
// is read when the device is made, and without a usable one the start-up ends there.
namespace {

namespace fs = std::filesystem;

class VelkinPipeline : public testing::Test {
protected:
    VelkinPipeline() : home_("home"), driver_("SDL_VIDEODRIVER", "offscreen")
    {
        home_.Temp().MakeFolder("install");
        fs::copy_file(VELKIN_PROGRAM, home_.Native("install/velkin"));
        // The text table comes before the device: without it the start ends earlier.
        home_.Temp().MakeFolder("install/language");
        home_.Temp().MakeFolder("install/language/english");
        home_.Temp().Write("install/language/english/strings.xml", std::string("<strings/>"));
    }

    // The text of every run log after a run of at most 20 s, which ends on its error.
    std::string Run()
    {
        const int pid = velkintest::Start({u"/debug"}, home_.Native("install/velkin"));
        EXPECT_EQ(velkintest::ExitCodeWithin(pid, 20000), 1);
        return home_.RunLogs();
    }

    velkintest::PlayerHome home_;
    test::ScopedEnv driver_;
};

TEST_F(VelkinPipeline, AMissingOrForeignPipelineFileEndsTheStartUpNamingIt)
{
    struct Case {
        const char* what;
        const char* content;   // null: no file
        const char* says;
    } cases[] = {
        {"missing", nullptr, "Failed to open file effects\\pipeline\\pipeline.xml"},
        {"another class", "<Material/>", "its root object is no &quot;Pipeline&quot;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home_.Native("home/.local/share"));
        fs::remove_all(home_.Native("install/effects"));
        if (c.content) {
            home_.Temp().MakeFolder("install/effects");
            home_.Temp().MakeFolder("install/effects/pipeline");
            home_.Temp().Write("install/effects/pipeline/pipeline.xml", std::string(c.content));
        }
        const std::string log = Run();
        EXPECT_NE(log.find(std::string("Can't load pipeline effects\\pipeline\\pipeline.xml: ") + c.says),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Program closed"), std::string::npos);
    }
}

} // namespace
