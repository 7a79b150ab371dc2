#include "game/app/program/game_program.h"

#include "game/app/program/game_environment.h"
#include "game/app/program/global_data.h"
#include "game/app/net/net_session.h"
#include "game/app/program/shader_version_test.h"
#include "game/app/program/text_table.h"

#include "base/xClock.h"
#include "engine/console/zoEngineCommands.h"
#include "engine/console/zoGfxConsoleDevice.h"
#include "base/xCPU.h"
#include "base/xContext.h"
#include "base/xDFFPack.h"
#include "base/xFind.h"
#include "base/xLogOutput.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xRand.h"
#include "base/xStr.h"
#include "devtools/zoTools.h"
#include "game/app/controller/game.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoGfxConsoleGraphics.h"
#include "engine/devices/zoStateServices.h"
#include "engine/render/zoLineRenderer.h"
#include "ui/2d/zoGamma.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoMusic.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundPrimary.h"
#include "engine/devices/zoStateServices.h"
#include "engine/frame/zoCheckDirectX.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoResourceControl.h"
#include "engine/frame/zoSystemRequirements.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/particles/zoParticleManager.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoSkeletonManager.h"
#include "platform/gfx/pfGfx.h"
#include "platform/input/pfSdlInput.h"
#include "platform/window/pfMainWindow.h"
#include "platform/window/pfSdlClipboard.h"
#include "script/console/zoCommands.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptTypes.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/2d/zoStateImages.h"
#include "ui/uiScreenLines.h"
#ifdef VK_TEST_HOOKS
#include "game/test_probes/frame_count.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace g {

namespace {

// The toolkit's screen lines (menu separators, outlines) drawn by the process's line
// renderer, while there is one.
class LineRendererScreenLines : public ui::ScreenLines {
public:
    void Begin() override
    {
        if (zo::LineRenderer* lines = zo::GetLineRenderer())
            lines->Begin();
    }
    void AddScreenLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to,
                       const x::Color4_<float>& colour) override
    {
        if (zo::LineRenderer* lines = zo::GetLineRenderer())
            lines->AddScreenLine(from, to, colour);
    }
    void End() override
    {
        if (zo::LineRenderer* lines = zo::GetLineRenderer())
            lines->End();
    }
};
LineRendererScreenLines g_screenLines;

constexpr int32_t kMainIcon = 109;
// The icon group "IDI_MAINICON" as the data ships it, beside the program.
constexpr char16_t kMainIconFile[] = u"IDI_MAINICON.png";
constexpr int32_t kWindowWidth = 960;
constexpr int32_t kWindowHeight = 720;
constexpr uint32_t kRequiredMegabytes = 256;

#ifdef VK_TEST_HOOKS
// The tests' way to see how a crash in the start-up is reported.
[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) void CrashOnPurpose(volatile int* target)
{
    *target = 1;
}
#endif

// The graphics layer is present when an OpenGL 4.5 core context opens (or the recording
// device was asked for).
zo::GraphicsPresence ProbeGraphics()
{
    zo::GraphicsPresence presence;
    presence.available = pf::CanOpenGraphics();
    return presence;
}

// SDL's headless drivers have no OpenGL: their runs draw with the recording device.
bool HeadlessGraphics()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !std::getenv("VK_GRAPHICS"))
        setenv("VK_GRAPHICS", "recording", 1);
    const char* graphics = std::getenv("VK_GRAPHICS");
    return graphics && std::strcmp(graphics, "recording") == 0;
}

// The memory test over a figure given in place of the machine's.
class GivenMemoryTest : public zo::SystemMemoryTest {
public:
    GivenMemoryTest(uint32_t requiredMegabytes, uint64_t bytes) : SystemMemoryTest(requiredMegabytes), bytes_(bytes) {}

protected:
    uint64_t GetInstalledBytes() override { return bytes_; }

private:
    uint64_t bytes_;
};

} // namespace

void OutputToProgramLog(const std::u16string& text)
{
    if (zo::Program* program = zo::GetProgram())
        program->Log(text + u"\n", false);
}

GameProgram::GameProgram() : Program(u"Snooker") {}

GameProgram::~GameProgram() = default;

void GameProgram::Switch(const std::u16string& word)
{
    Program::Switch(word);
    if (word == u"/config")
        showVideoOptions = true;
    else if (word == u"/cheats")
        return;
    else if (word == u"/__up2date__")
        upToDate = true;
    else if (!word.empty() && word[0] != u'/')
        scriptLines.push_back(word);
}

void GameProgram::Option(const std::u16string& name, const std::u16string& value)
{
    Program::Option(name, value);
    std::u16string* file = name == u"/cfg" ? &cfgFileName : name == u"/lastCmd" ? &lastCmdFileName : nullptr;
    if (!file)
        return;
    // The per-user folder holds both files: a name that reaches beside or above it is
    // no file of the player's.
    if (!zo::IsSafeFileName(value)) {
        Log(u"^1" + name + u"=" + value + u" ignored: the file is one of the per-user folder, kept " + *file + u"\n",
            false);
        return;
    }
    *file = value;
}

int32_t GameProgram::Run()
{
    const bool headless = HeadlessGraphics();
    // A display that was named and does not open ends the run: the game would go on
    // without a window that anyone could see.
    if (std::string error; !pf::OpenDisplay(error)) {
        Log(u"^1" + x::ToWide(error.c_str()) + u"\n", true);
        std::fprintf(stderr, "velkin: %s\n", error.c_str());
        return 1;
    }
    zo::SetGraphicsProbe(&ProbeGraphics);
    if (!CheckUnicode() || !zo::CheckDirectX() || ActivateOtherInstance(u"Snooker"))
        return 0;
    pf::SetMainWindowOpenGL(!headless);
    mainIconFile = kMainIconFile;
    CreateMainWindow(u"Snooker", kMainIcon, kWindowWidth, kWindowHeight);
    if (GetMainWindow())
        pf::SetClipboard(pf::MakeSdlClipboard());
    MainLoop();
    pf::SetClipboard(nullptr);
    // The main loop reported whatever ended the run; an error other than the
    // requirements' information ends it with a failure, and so does a connection event
    // that found no controller left to take it.
    if (!errorText.empty() && errorCode != 1)
        return 1;
    return NetExitCode();
}

void GameProgram::Init()
{
    // Left at the video options: no device, no requirements, no game. A quit asked later
    // (a script line) lets the start-up run whole, and the loop ends after it.
    if (!StartEngine())
        return;
    CreateDevice();
    x::CPU_Info::Instance().Report();
    Done(u"CPU report");
    CheckRequirements();
    Done(u"requirements");
    Frame();
    Done(u"first frame");
    LoadGameData();
}

void GameProgram::LogStep(const std::u16string& line)
{
    Log(line + u"\n", true);
    Done(line);
}

void GameProgram::CheckRequirements()
{
    zo::SystemRequirementsChecker requirements;
    if (installedMemoryBytes)
        requirements.AddTest(new GivenMemoryTest(kRequiredMegabytes, *installedMemoryBytes));
    else
        requirements.AddTest(new zo::SystemMemoryTest(kRequiredMegabytes));
    requirements.AddTest(new ShaderVersionTest);
    requirements.Check();
}

bool GameProgram::StartEngine()
{
    x::LogOutput = &OutputToProgramLog;
    Done(u"x::LogOutput");
    LogStep(u"Initializing Zorvane engine...");
#ifdef VK_TEST_HOOKS
    if (const char* crash = std::getenv("VK_TEST_CRASH_IN_INIT"); crash && crash[0] == '1')
        CrashOnPurpose(nullptr);
#endif
    x::ContextManager::Instance().Load(u"");
    Done(u"contexts loaded");
    zo::ResourceControl::Instance();
    Done(u"zo::ResourceControl");
    x::Rand::Shared().Seed(static_cast<uint32_t>(x::GetTicks() * 1000 / x::GetTickFrequency()));
    Done(u"random seed");
    g_GlobalData = new GlobalData(*this);
    Done(u"g::GlobalData");
    StartPacks();
    Done(u"x::PackManager");

    languages_ = new zo::LangInfo;
    languages_->Load(u"language\\");
    Done(u"zo::LangInfo");

    zo::CreateInput(true, true);
    zo::GetMouse()->mode = 1;
    zo::GetMouse()->clip = true;
    Done(u"zo::Input");

    zo::SetGfx(new zo::Gfx());
    zo::GetGfx()->Enumerate();
    Done(u"zo::Gfx");

    StartSound();
    Done(u"zo::Sound");

    zo::InstallEngineCommands();
    zo::InstallGammaCommands();
    environment_ = new Environment;
    zo::ConsoleDevices devices;
    devices.frame = this;
    devices.device = &zo::GetGfxConsoleDevice();
    devices.sound = zo::g_Sound.GetPtr();
    devices.music = zo::g_Music.Get();
    devices.graphics = &zo::GetGfxConsoleGraphics();
    devices.gamma = &zo::GetGammaServices();
    zo::AddInputToConsole(devices);
    environment_->SetDevices(devices);
    environment_->SetLangInfo(languages_);
    zo::Environment::StartOptions options;
    options.userFolder = GetAppDataFolder();
    options.configName = cfgFileName;
    options.askConfig = showVideoOptions;
    const bool askVideoOptions = environment_->StartUp(options);
    Done(u"g::Environment");

    console_ = new zo::Consol;
    console_->SetCanvas(&consoleCanvas_);
    zo::SetConsol(console_.GetPtr());
    zo::GetStateServices().console = console_.GetPtr();
    console_->LoadHistory(GetAppDataFolder() + lastCmdFileName);
    Done(u"zo::Consol");

    // The video options come before the device; Exit leaves the start-up without saving.
    if (askVideoOptions && zo::GetGfx()) {
        zo::GetGfx()->ShowVideoOptionsDialog();
        Done(u"video options");
        if (quitting) {
            saveConsoleState = false;
            return false;
        }
    }

    languages_->Lock();
    Done(u"language locked");
    g_Text = new Text(languages_->GetLanguageFolder() + u"strings.xml");
    Done(u"g::Text");
    for (const std::u16string& line : scriptLines)
        RunScriptLine(line);
    Done(u"script lines");
    // The scene layer's side of the program state: the cameras and the collision figures.
    zo::ConnectSceneStateServices();
    state_ = std::make_unique<zo::GameState>();
    return true;
}

// The current folder, then its archives in name order; an archive that does not open
// is logged and left out.
void GameProgram::StartPacks()
{
    const bool logLoading = std::find(commandLine.begin(), commandLine.end(), u"/logloading") != commandLine.end();
    x::g_PackManager = new x::PackManager(logLoading);
    x::g_PackManager->AddPack(new x::Win32Pack());
    std::vector<std::u16string> archives;
    x::file::Find find;
    find.Begin(u"*.dff");
    while (find.Next())
        if (!find.IsFolder())
            archives.push_back(find.GetName());
    find.Close();
    std::sort(archives.begin(), archives.end());
    for (const std::u16string& archive : archives) {
        try {
            x::g_PackManager->AddPack(new x::DFFPack(archive));
        } catch (const x::Exception& e) {
            LogException(e, false);
        }
    }
}

// Without a device interface the client runs silent: no primary buffer, no listener.
void GameProgram::StartSound()
{
    zo::g_Sound = new zo::Sound(nullptr);
    if (!zo::g_Sound->GetInterface())
        return;
    zo::g_Sound->SetCooperativeLevel();
    zo::g_SoundPrimary = new zo::SoundPrimary(0);
    zo::g_SoundPrimary->SetFormat(2, 16, 44100);
    if (pf::sound::Sound3DListener* listener = zo::g_SoundPrimary->GetListener()) {
        zo::SetLastDXResult(listener->SetDistanceFactor(1.0f, pf::sound::DS3D_DEFERRED));
        zo::SetLastDXResult(listener->SetDopplerFactor(1.0f, pf::sound::DS3D_DEFERRED));
        zo::SetLastDXResult(listener->SetRolloffFactor(1.0f, pf::sound::DS3D_DEFERRED));
    }
}

void GameProgram::CreateDevice()
{
    LogStep(u"Creating Device...");
    zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
    Done(u"zo::GfxDevice");
    environment_->AdaptToDevice();
    Done(u"device capabilities");
    // The effects loaded from here on make their parameters and pass conditions.
    zo::InstallEffectPartFactories();
    Done(u"effect part factories");
    zo::SetGamma(new zo::Gamma);
    zo::GetStateServices().gamma = &zo::GetGammaServices();
    zo::GetGammaServices().AddCurvesRampIfMissing();
    Done(u"zo::Gamma");
    // The render pipeline: without it no scene can be drawn, so a missing or foreign
    // file ends the start-up with its name.
    zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline\\pipeline.xml"));
    Done(u"zo::Pipeline");
    environment_->ApplyPipelineSwitches();
    Done(u"pipeline switches");
    zo::StateServices services = zo::GetStateServices();
    services.pipeline = zo::GetGlobalStatePipeline();
    zo::SetStateServices(services);
    // The 2D renderer's and the line renderer's effects are data and may be absent.
    zo::SetImageRenderer(new zo::ImageRenderer);
    zo::LoadEffect(zo::GetImageRenderer()->effect, u"effects\\bitmaps.fx", false, false);
    zo::ConnectStateImages();
    Done(u"zo::ImageRenderer");
    zo::SetLineRenderer(new zo::LineRenderer);
    zo::LoadEffect(zo::GetLineRenderer()->effect, u"effects\\lines.fx", false, false);
    ui::SetScreenLines(&g_screenLines);
    Done(u"zo::LineRenderer");
    LogStep(u"Device created");
    // The skeletons' masters hold hardware meshes: they live with the device.
    zo::SkeletonManager::Install();
    Done(u"zo::SkeletonManager");
    // The particle mesh lives on the device, which comes after the plain state: its part
    // of the state is made here, and the state releases it before the device goes.
    zo::ConnectParticleStateServices();
    zo::CreateParticleGlobals();
    // The profiler, the debug panel and its drawing.
    zo::InstallTools();
    zo::pvs::SetProgressCanvas(&progressCanvas_);
}

// The table screen's objects need the device, the pipeline, the line renderer and the
// skeletons: the plain state goes first, since each state owns the frame's camera.
void GameProgram::LoadGameData()
{
    LogStep(u"Loading game data...");
    g_GlobalData->Load();
    Done(u"g::GlobalData loaded");
    state_.reset();
    game_ = std::make_unique<Game>();
    Done(u"g::Game");
    game_->SetUpToDate(upToDate);
    Done(u"up to date");
    LogStep(u"Game data loaded...");
}

int32_t GameProgram::WindowProc(const pf::WindowMessage& message)
{
    zo::FeedInputMessage(message);
    return Program::WindowProc(message);
}

void GameProgram::RunScriptLine(const std::u16string& line)
{
    if (!environment_)
        return;
    try {
        environment_->GetModule().Compile(line);
        environment_->GetModule().Run(0);
    } catch (const x::Exception& e) {
        Log(u"Error executing script: " + line + u"\n    " + e.GetText() + u"\n", false);
    }
}

void GameProgram::Frame()
{
    if (quitting)
        return;
    if (zo::GfxDevice* device = zo::GetGfxDevice())
        device->RestoreIfLost();
    Program::Frame();
    if (active)
        zo::UpdateInput();
    if (zo::g_Sound)
        zo::g_Sound->Update();
    if (environment_)
        environment_->Apply(false);
    if (console_)
        console_->Update();
    if (game_)
        game_->Update();
    else if (state_)
        state_->Frame();
#ifdef VK_TEST_HOOKS
    CountFrame();
#endif
}

void GameProgram::Shutdown()
{
    UnloadGameData();
    DestroyDevice();
    ShutdownEngine();
}

void GameProgram::UnloadGameData()
{
    LogStep(u"Unloading game data...");
    state_.reset();
    game_.reset();
    Done(u"g::Game released");
    if (g_GlobalData)
        g_GlobalData->Save();
    Done(u"g::GlobalData saved");
    LogStep(u"Game data unloaded...");
}

void GameProgram::DestroyDevice()
{
    LogStep(u"Destroying device...");
    zo::pvs::SetProgressCanvas(nullptr);
    zo::UninstallTools();
    zo::DisconnectParticleStateServices();
    zo::DisconnectSceneStateServices();
    // The global drawing data's textures live on the device.
    zo::DisconnectStateImages();
    zo::g_GlobalData.Release();
    zo::SkeletonManager::Remove();
    Done(u"zo::SkeletonManager released");
    if (ui::GetScreenLines() == &g_screenLines)
        ui::SetScreenLines(nullptr);
    zo::SetLineRenderer(nullptr);
    Done(u"zo::LineRenderer released");
    zo::SetImageRenderer(nullptr);
    Done(u"zo::ImageRenderer released");
    zo::SetEffectParamFactories(nullptr);
    Done(u"parameter factories released");
    zo::SetEffectPassConditionFactories(nullptr);
    Done(u"pass-condition factories released");
    zo::SetGlobalPipeline(nullptr);
    zo::GetStateServices().pipeline = nullptr;
    Done(u"zo::Pipeline released");
    zo::GetStateServices().gamma = nullptr;
    zo::SetGamma(nullptr);
    Done(u"zo::Gamma released");
    x::ContextManager::Instance().ReleaseAll();
    Done(u"contexts released");
    zo::SetGfxDevice(nullptr);
    Done(u"zo::GfxDevice released");
    LogStep(u"Device destroyed");
}

void GameProgram::ShutdownEngine()
{
    LogStep(u"Shutting down Zorvane engine...");
    // "game.cfg" keeps the bindings and the adapter, device and mode: it is written
    // before the keys and the Direct3D object go.
    if (saveConsoleState && console_)
        console_->SaveHistory(GetAppDataFolder() + lastCmdFileName, zo::Consol::kSavedHistory);
    Done(u"history saved");
    if (environment_)
        environment_->ShutDown(saveConsoleState);
    Done(u"settings saved");
    g_Text.Reset();
    Done(u"g::Text released");
    // The primary buffer is one of the device's buffers: it goes first.
    zo::g_SoundPrimary.Reset();
    Done(u"zo::SoundPrimary released");
    zo::g_Sound.Reset();
    Done(u"zo::Sound released");
    zo::SetGfx(nullptr);
    Done(u"zo::Gfx released");
    if (console_) {
        zo::GetStateServices().console = nullptr;
        zo::SetConsol(nullptr);
        console_.Reset();
    }
    Done(u"zo::Consol released");
    if (environment_) {
        environment_->SetDevices({});
        environment_.Reset();
    }
    Done(u"g::Environment released");
    zo::DestroyInput();
    Done(u"zo::Input released");
    languages_.Reset();
    Done(u"zo::LangInfo released");
    x::g_PackManager = nullptr;
    Done(u"x::PackManager released");
    g_GlobalData.Reset();
    Done(u"g::GlobalData released");
    x::ContextManager::Instance().ReleaseAll();
    Done(u"contexts released");
    LogStep(u"Shutting down complete");
}

} // namespace g
