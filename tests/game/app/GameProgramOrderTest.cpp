// The whole client in this process, over the default data, SDL's offscreen driver and the
// recording device: each step of the start-up and the shut-down is watched for the
// services that come or go at it, so the order is the services' own and not only that of
// the program's reports. The run's exit code follows what ended it.
#include "ClubScene.h"

#include "base/xLogOutput.h"
#include "base/xPackManager.h"
#include "engine/console/zoConsol.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoSound.h"
#include "engine/frame/zoMessageBoxes.h"
#include "engine/net/zoSystemMessages.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoSkeletonManager.h"
#include "game/app/program/game_program.h"
#include "game/app/program/global_data.h"
#include "game/app/net/net_session.h"
#include "game/app/program/text_table.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfMessageBox.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "ui/2d/zoGamma.h"
#include "ui/2d/zoImageRenderer.h"

#include "ui/uiScreenLines.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifdef VK_CLIENT_DATA_DIR

// Its own namespace: the suites of this folder are compiled together.
namespace programorder {

namespace fs = std::filesystem;

// A settings file on disk: no video options at the start.
const std::string kSettings = "maxFPS = 0.000000;\n";

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A service seen through the handle the program keeps it in; once seen it is followed
// through a weak handle, so it counts as gone only when the object itself is.
template <class T>
class Followed {
public:
    bool Live(T* now)
    {
        if (now && !seen_.Get() && !seen_.IsLost())
            seen_ = now;
        return seen_.Get() != nullptr;
    }
    // For an object first reachable after it was made: there until it is destroyed.
    bool NotLost(T* now)
    {
        Live(now);
        return !seen_.IsLost();
    }
    T* Get() const { return seen_.Get(); }

private:
    x::WH<T> seen_;
};

// The player's folders and an installation holding the client's data, in a temporary
// folder that is the current one while the program runs; boxes answered "ok".
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.MakeFolder("run");
        chmod(home.Native("run").c_str(), 0700);
        home.MakeFolder("data");
        home.MakeFolder("data/Snooker");
        home.Write("data/Snooker/game.cfg", kSettings);
        home.MakeFolder("install");
        // Copied, not linked: the language list takes only real folders.
        for (const fs::directory_entry& entry : fs::directory_iterator(VK_CLIENT_DATA_DIR)) {
            const fs::path to = fs::path(home.Native("install")) / entry.path().filename();
            if (entry.is_directory())
                fs::copy(entry.path(), to, fs::copy_options::recursive);
            else if (entry.is_regular_file() && (entry.status().permissions() & fs::perms::owner_exec) == fs::perms::none)
                fs::copy_file(entry.path(), to);
        }
        // The generated club, or the tests' own where the data have none.
        if (!fs::exists(fs::path(home.Native("install")) / "scene" / "club" / "params.xml"))
            gametest::WriteClubScene(home.Native("install"));
        before_ = fs::current_path();
        zo::SetMessageBoxes(&boxes);
        g::NetExitCode() = 0;
    }
    void TearDown() override
    {
        zo::SetMessageBoxes(nullptr);
        zo::SetProgram(nullptr);
        pf::SetCurrentFolder(before_.string());
    }

    // The program goes to its own folder when made: the installation is made current after.
    x::H<g::GameProgram> MakeProgram()
    {
        x::H<g::GameProgram> program = new g::GameProgram;
        pf::SetCurrentFolder(home.Native("install"));
        program->Switch(u"Quit();");
        return program;
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const pf::AskedMessageBox& box : boxes.Asked())
            captions.push_back(Narrow(box.caption));
        return captions;
    }
    std::string BoxTexts() const
    {
        std::string texts;
        for (const pf::AskedMessageBox& box : boxes.Asked())
            texts += Narrow(box.caption) + ": " + Narrow(box.text) + "\n";
        return texts;
    }

    test::TempFolder home;
    test::ScopedEnv data{"XDG_DATA_HOME", home.Native("data")}, runtime{"XDG_RUNTIME_DIR", home.Native("run")},
        driver{"SDL_VIDEODRIVER", "offscreen"}, graphics{"VK_GRAPHICS", "recording"};
    pf::ScriptedMessageBoxes boxes{{pf::MessageBoxAnswer::Ok, pf::MessageBoxAnswer::Ok}};

private:
    fs::path before_;
};

// Which services there are at one moment, by the names the table below uses.
class Services {
public:
    explicit Services(g::GameProgram& program, const std::string& cfgPath)
    {
        probes_ = {
            // The console environment puts its printer before the run log while it lives.
            {"output", [] { return x::LogOutput == &g::OutputToProgramLog || x::LogOutput == &zo::ConsolePrint; }},
            {"global data", [this] { return globalData_.Live(g::g_GlobalData.GetPtr()); }},
            {"packs", [this] { return packs_.Live(x::g_PackManager.GetPtr()); }},
            {"languages",
             [this] { return languages_.NotLost(zo::GetEnvironment() ? zo::GetEnvironment()->GetLangInfo() : nullptr); }},
            {"input", [] { return zo::GetInput() && zo::GetMouse() && zo::GetKeyboard() && zo::GetKeyBinder(); }},
            {"gfx", [] { return zo::GetGfx() != nullptr; }},
            {"sound", [] { return zo::g_Sound.GetPtr() != nullptr; }},
            {"environment", [this] { return environment_.Live(zo::GetEnvironment()); }},
            {"console", [this] { return console_.Live(zo::GetConsol()); }},
            {"language locked", [this] { return languages_.Get() && languages_.Get()->IsLocked(); }},
            {"text", [this] { return text_.Live(g::g_Text.GetPtr()); }},
            {"quit asked", [&program] { return program.quitting; }},
            {"device", [] { return zo::GetGfxDevice() != nullptr; }},
            {"parameter factories", [] { return zo::GetEffectParamFactories() != nullptr; }},
            {"condition factories", [] { return zo::GetEffectPassConditionFactories() != nullptr; }},
            {"gamma", [] { return zo::GetGamma() != nullptr; }},
            {"pipeline", [] { return zo::GetGlobalPipeline() != nullptr; }},
            {"image renderer", [] { return zo::GetImageRenderer() != nullptr; }},
            {"line renderer", [] { return zo::GetLineRenderer() != nullptr; }},
            // The toolkit's lines (menu separators, outlines) go through the line renderer.
            {"screen lines", [] { return ui::GetScreenLines() != nullptr; }},
            {"skeletons", [] { return zo::SkeletonManager::Get() != nullptr; }},
            {"game", [] { return g::GetGame() != nullptr; }},
            {"settings written", [cfgPath] {
                 std::ifstream in(cfgPath, std::ios::binary);
                 const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                 return bytes != kSettings;
             }},
        };
    }
    std::map<std::string, bool> Look()
    {
        std::map<std::string, bool> now;
        for (auto& [name, probe] : probes_)
            now[name] = probe();
        return now;
    }

private:
    std::vector<std::pair<std::string, std::function<bool()>>> probes_;
    Followed<g::GlobalData> globalData_;
    Followed<x::PackManager> packs_;
    Followed<zo::LangInfo> languages_;
    Followed<zo::Environment> environment_;
    Followed<zo::Consol> console_;
    Followed<g::Text> text_;
};

// The steps in the order they must come, each with the services that come ("+") or go
// ("-") at it and at no other step.
struct Step {
    const char* name;
    std::vector<std::string> changes;
};

const Step kStartUp[] = {
    {"x::LogOutput", {"+output"}},
    {"Initializing Zorvane engine...", {}},
    {"contexts loaded", {}},
    {"zo::ResourceControl", {}},
    {"random seed", {}},
    {"g::GlobalData", {"+global data"}},
    {"x::PackManager", {"+packs"}},
    {"zo::LangInfo", {}},
    {"zo::Input", {"+input"}},
    {"zo::Gfx", {"+gfx"}},
    {"zo::Sound", {"+sound"}},
    // Its start-up runs the settings file and "autoexec.cfg" too.
    {"g::Environment", {"+environment"}},
    {"zo::Consol", {"+console"}},
    {"language locked", {"+language locked"}},
    {"g::Text", {"+text"}},
    // The command line's "Quit();" runs only now, with the text table there.
    {"script lines", {"+quit asked"}},
    {"Creating Device...", {}},
    {"zo::GfxDevice", {"+device"}},
    {"device capabilities", {}},
    {"effect part factories", {"+parameter factories", "+condition factories"}},
    {"zo::Gamma", {"+gamma"}},
    {"zo::Pipeline", {"+pipeline"}},
    {"pipeline switches", {}},
    {"zo::ImageRenderer", {"+image renderer"}},
    {"zo::LineRenderer", {"+line renderer", "+screen lines"}},
    {"Device created", {}},
    {"zo::SkeletonManager", {"+skeletons"}},
    {"CPU report", {}},
    {"requirements", {}},
    {"first frame", {}},
    {"Loading game data...", {}},
    {"g::GlobalData loaded", {}},
    {"g::Game", {"+game"}},
    {"up to date", {}},
    {"Game data loaded...", {}},
};

const Step kShutDown[] = {
    {"Unloading game data...", {}},
    {"g::Game released", {"-game"}},
    {"g::GlobalData saved", {}},
    {"Game data unloaded...", {}},
    {"Destroying device...", {}},
    {"zo::SkeletonManager released", {"-skeletons"}},
    {"zo::LineRenderer released", {"-line renderer", "-screen lines"}},
    {"zo::ImageRenderer released", {"-image renderer"}},
    {"parameter factories released", {"-parameter factories"}},
    {"pass-condition factories released", {"-condition factories"}},
    {"zo::Pipeline released", {"-pipeline"}},
    {"zo::Gamma released", {"-gamma"}},
    {"contexts released", {}},
    {"zo::GfxDevice released", {"-device"}},
    {"Device destroyed", {}},
    {"Shutting down Zorvane engine...", {}},
    {"history saved", {}},
    // The environment lets go of its place as the engine's environment here, yet lives
    // on in the program until after the console.
    {"settings saved", {"+settings written"}},
    {"g::Text released", {"-text"}},
    {"zo::SoundPrimary released", {}},
    {"zo::Sound released", {"-sound"}},
    {"zo::Gfx released", {"-gfx"}},
    {"zo::Consol released", {"-console"}},
    {"g::Environment released", {"-environment"}},
    {"zo::Input released", {"-input"}},
    {"zo::LangInfo released", {"-languages", "-language locked"}},
    {"x::PackManager released", {"-packs"}},
    {"g::GlobalData released", {"-global data"}},
    {"contexts released", {}},
    {"Shutting down complete", {}},
};

TEST_F(ProgramRun, EachServiceComesAtItsStepAndGoesInTheReleaseOrder)
{
    x::H<g::GameProgram> program = MakeProgram();
    Services services(*program, home.Native("data/Snooker/game.cfg"));
    std::vector<std::string> steps;
    std::vector<std::map<std::string, bool>> seen{services.Look()};
    program->onStep = [&](const std::u16string& step) {
        steps.push_back(Narrow(step));
        seen.push_back(services.Look());
    };
    EXPECT_EQ(program->Run(), 0);
    EXPECT_TRUE(Captions().empty()) << BoxTexts();

    std::vector<Step> expected(std::begin(kStartUp), std::end(kStartUp));
    expected.insert(expected.end(), std::begin(kShutDown), std::end(kShutDown));
    std::vector<std::string> names;
    for (const Step& step : expected)
        names.push_back(step.name);
    ASSERT_EQ(steps, names);

    // Nothing is there before the start; the language list is only reached once the
    // environment holds it, and counts until it is destroyed.
    for (const auto& [service, there] : seen.front())
        EXPECT_EQ(there, service == "languages") << service << " before the start";
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        std::vector<std::string> changes;
        for (const auto& [service, there] : seen[i + 1])
            if (there != seen[i].at(service))
                changes.push_back((there ? "+" : "-") + service);
        std::vector<std::string> want = expected[i].changes;
        std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) { return a.substr(1) < b.substr(1); });
        EXPECT_EQ(changes, want);
    }
}

// What ended the run, and the code the run ends with: a connection event that came when
// no controller could take it ends the run with 1, as an error shown as "Critical Error"
// does; the requirements' information alone is no failure.
struct EndCase {
    const char* name;
    bool connectionLost;   // arriving while the start-up has no controller yet
    bool deviceFails;      // an error raised while the device is made
    uint64_t megabytes;    // the machine's memory
    std::vector<std::string> captions;
    int32_t code;
};

const EndCase kEnds[] = {
    {"CleanQuit", false, false, 1024, {}, 0},
    {"ConnectionEvent", true, false, 1024, {}, 1},
    {"CriticalError", false, true, 1024, {"Critical Error"}, 1},
    {"ConnectionEventAndCriticalError", true, true, 1024, {"Critical Error"}, 1},
    {"Information", false, false, 203, {"Information"}, 0},
    {"ConnectionEventAndInformation", true, false, 203, {"Information"}, 1},
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class ProgramEnd : public ProgramRun, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEnd, TheExitCodeFollowsWhatEndedTheRun)
{
    const EndCase& c = GetParam();
    x::H<g::GameProgram> program = MakeProgram();
    program->installedMemoryBytes = c.megabytes << 20;
    program->onStep = [&](const std::u16string& step) {
        if (c.connectionLost && step == u"g::Text") {
            x::H<zo::NetMsg::Message> event(new zo::NetMsg::ConnectionLost);
            g::OnNetMessage(event.GetPtr());
        }
        if (c.deviceFails && step == u"zo::GfxDevice")
            throw x::Exception(u"Failed to create the device");
    };
    EXPECT_EQ(program->Run(), c.code);
    EXPECT_EQ(Captions(), c.captions) << BoxTexts();
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEnd, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

} // namespace programorder

#endif
