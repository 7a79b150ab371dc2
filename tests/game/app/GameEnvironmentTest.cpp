// The game's console environment: the game's lines of "game.cfg" after the engine's, the
// game's "music:volume" winning by name, the shot log's switch taken only at a load, and
// the pipeline's phases that the variables switch off.
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderPhase.h"
#include "game/app/program/game_environment.h"
#include "game/physics/shot_evaluator.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptModule.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The music context as the environment reaches it: every volume it was given.
class RecordingMusicVolume : public zo::ConsoleVolume {
public:
    void SetVolume(float volume) override { volumes.push_back(volume); }
    void SetMute(bool) override {}
    std::vector<float> volumes;
};

class GameEnvironment : public testing::Test {
protected:
    GameEnvironment() { Make(); }
    ~GameEnvironment() override
    {
        zo::SetEnvironment(nullptr);
        g::DebugLogShotProc = false;
    }

    // A new environment started on the player's folder, as a start of the program.
    void Make()
    {
        zo::SetEnvironment(nullptr);
        env = new g::Environment;
        zo::ConsoleDevices devices;
        devices.music = &music;
        env->SetDevices(devices);
        zo::Environment::StartOptions options;
        options.userFolder = folder.Path();
        env->StartUp(options);
    }

    void Run(const std::u16string& text)
    {
        env->GetModule().Compile(text);
        env->GetModule().Run(x::script::kRunSilent);
    }

    double MusicVolume() const { return env->FindVar<x::script::RealVar>(u"music:volume")->Get(); }

    // "game.cfg" as text, the byte-order mark left out; ASCII only.
    std::string ReadConfig() const
    {
        const std::vector<uint8_t> bytes = folder.Read("game.cfg");
        std::string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char>(bytes[i]);
        return text;
    }

    void WriteConfig(const std::string& text) const
    {
        std::vector<uint8_t> bytes = {0xFF, 0xFE};
        for (char c : text) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(0);
        }
        folder.Write("game.cfg", bytes);
    }

    test::LogCapture log;
    test::TempFolder folder;
    RecordingMusicVolume music;
    x::H<g::Environment> env;
};

TEST_F(GameEnvironment, AFreshInstallWritesTheGameLinesAfterTheEnginesInTheirOrder)
{
    env->SaveConfig(env->GetConfigPath());
    const std::string file = ReadConfig();
    const char* const kTail =
        "UnbindAll();\r\n"
        "gfx:shadows = 1;\r\n"
        "gfx:postprocessing = 1;\r\n"
        "music:volume = 1.000000;\r\n"
        "drawHud = 1;\r\n"
        "game:snookerEnv = \"\";\r\n"
        "game:debugLogShotProc = 0;\r\n"
        "game:freeCamera = 0;\r\n";
    const size_t at = file.find("UnbindAll();");
    ASSERT_NE(at, std::string::npos) << file;
    EXPECT_EQ(file.substr(at), kTail);
    EXPECT_LT(file.find("music:volume = 1.000000;\r\n"), at) << "the engine's line comes first as well";
}

TEST_F(GameEnvironment, TheGamesMusicVolumeWinsByNameAndOnReadingBack)
{
    Run(u"music:volume = 0.25; game:snookerEnv = \"Medium population\"; game:freeCamera = true; drawHud = false;");
    music.volumes.clear();
    env->Apply(true);
    ASSERT_FALSE(music.volumes.empty());
    EXPECT_FLOAT_EQ(music.volumes.back(), 0.25f) << "the forced apply sets the game's value last";
    env->SaveConfig(env->GetConfigPath());
    const std::string file = ReadConfig();
    // The engine's line, found by name, and the game's after the bindings.
    const size_t bindings = file.find("UnbindAll();");
    const size_t engines = file.find("music:volume = 0.250000;");
    ASSERT_NE(engines, std::string::npos) << file;
    EXPECT_LT(engines, bindings);
    EXPECT_GT(file.find("music:volume = 0.250000;", engines + 1), bindings) << file;
    Make();
    EXPECT_DOUBLE_EQ(MusicVolume(), 0.25);
    EXPECT_EQ(env->GetSnookerEnv(), u"Medium population");
    EXPECT_TRUE(env->FindVar<x::script::BoolVar>(u"game:freeCamera")->Get());
    EXPECT_FALSE(env->FindVar<x::script::BoolVar>(u"drawHud")->Get());
    EXPECT_EQ(env->GetAimChoice()->Get(), u"Off") << "the aiming aid is never saved";
    EXPECT_EQ(env->FindValue(u"aimChoice"), nullptr);

    // A file whose two lines differ: the later one stays.
    WriteConfig("music:volume = 0.5;\r\nUnbindAll();\r\nmusic:volume = 0.125;\r\n");
    Make();
    EXPECT_DOUBLE_EQ(MusicVolume(), 0.125);
}

TEST_F(GameEnvironment, TheShotLogSwitchIsTakenOnlyWhenTheSettingsLoad)
{
    Run(u"game:debugLogShotProc = true;");
    EXPECT_FALSE(g::DebugLogShotProc) << "a change from the console waits for the next load";
    // A file that does not load still hands on what the variable holds then.
    WriteConfig("game:debugLogShotProc = 0;\r\nthis is no script\r\n");
    env->LoadConfig(env->GetConfigPath());
    EXPECT_TRUE(env->IsConfigFailed());
    EXPECT_TRUE(g::DebugLogShotProc);
    WriteConfig("game:debugLogShotProc = 0;\r\n");
    env->LoadConfig(env->GetConfigPath());
    EXPECT_FALSE(g::DebugLogShotProc);
}

TEST_F(GameEnvironment, PipelinePhasesFollowTheirVariablesOnlyEverOff)
{
    struct Case {
        const char* what;
        bool shadowsInFile, bloomInFile;   // as the pipeline file enables them
        const char16_t* script;
        bool shadows, bloom, motionBlur;   // after the switches
    } cases[] = {
        {"defaults keep what the file enables", true, true, u"", true, true, true},
        {"no post-processing", true, true, u"gfx:postprocessing = false;", true, false, false},
        {"no shadows", true, true, u"gfx:shadows = false;", false, true, true},
        {"shadows off in the file stay off", false, true, u"gfx:shadows = true;", false, true, true},
        {"bloom off in the file stays off", true, false, u"gfx:postprocessing = true;", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x::H<zo::Pipeline> pipeline = new zo::Pipeline;
        auto add = [&](const char16_t* name, bool enabled) {
            x::H<zo::RenderPhase> phase(new zo::MeshRenderPhase);
            phase->SetName(name);
            phase->SetEnabled(enabled);
            pipeline->AddPhase(phase.GetPtr());
            return phase.GetPtr();
        };
        zo::RenderPhase* shadows = add(u"Shadows", c.shadowsInFile);
        zo::RenderPhase* bloom = add(u"Bloom", c.bloomInFile);
        zo::RenderPhase* motionBlur = add(u"MotionBlur", true);
        zo::SetGlobalPipeline(pipeline);
        Run(u"gfx:shadows = true; gfx:postprocessing = true;");
        Run(c.script);
        env->ApplyPipelineSwitches();
        EXPECT_EQ(shadows->IsEnabled(), c.shadows);
        EXPECT_EQ(bloom->IsEnabled(), c.bloom);
        EXPECT_EQ(motionBlur->IsEnabled(), c.motionBlur);
        // Switched back on, a phase the switches turned off stays off.
        Run(u"gfx:shadows = true; gfx:postprocessing = true;");
        env->ApplyPipelineSwitches();
        EXPECT_EQ(shadows->IsEnabled(), c.shadows);
        EXPECT_EQ(bloom->IsEnabled(), c.bloom);
        zo::SetGlobalPipeline(nullptr);
    }
    env->ApplyPipelineSwitches();   // no pipeline: nothing to switch
}

} // namespace
