/*
 * Runs one frame of a game state: Prepare, Update, Render and Present in turn, each calling the
 * state's own On... methods between the engine's steps. The services from GetStateServices are
 * optional, so they are tested before use. timeRunning_ is settled in Prepare and read again in
 * RenderUI, and the global FrameTime and FrameTimeD are zeroed while time stands still.
 */
#include "engine/devices/zoGameState.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "engine/devices/zoFrameRenderables.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/devices/zoStateServices.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"

namespace zo {

namespace {

// Below this rate in tool mode the scene stops, so the tools stay usable.
constexpr double kToolModeMinimumFps = 5.0;


// A missing environment or variable counts as false.
bool Variable(const char16_t* name)
{
    const Environment* environment = GetEnvironment();
    return environment && environment->Bool(name).value_or(false);
}

bool ConsoleOpen()
{
    const ConsoleOutput* console = GetConsoleOutput();
    return console && console->IsShown();
}

StateServices& S() { return GetStateServices(); }

// The panel's drawing steps run while the panel exists.
StateTools* PanelTools() { return GetDebugPanel() ? S().tools : nullptr; }

} // namespace

GameState::GameState() : graphs_{x::H<ValueGraph>(new ValueGraph(0.1f)), x::H<ValueGraph>(new ValueGraph(200000.0f))}
{
    // The camera is made current before the scene is created, and the destructor goes the other
    // way round: scene first, camera last.
    MakeCurrentCamera(true);
    if (S().scene)
        S().scene->Create();
    if (S().gamma)
        S().gamma->AddCurvesRampIfMissing();
}

GameState::~GameState()
{
    if (S().scene)
        S().scene->Release();
    graphs_[0] = nullptr;
    graphs_[1] = nullptr;
    MakeCurrentCamera(false);
}

bool GameState::IsToolMode() const
{
    // Selecting objects is not part of tool mode, so the cameras and the scene go on while it is
    // used.
    return ConsoleOpen() || Variable(u"misc:selectWindowMode") || Variable(u"misc:showPropertyPanel");
}

bool GameState::SceneRuns()
{
    if (!IsToolMode()) {
        skipScene_ = false;
        return true;
    }
    const Program* program = GetProgram();
    // The stop latches: once the rate falls below 5 in tool mode, the scene stays off even if the
    // rate recovers, until tool mode ends. Without the latch the faster frames would switch it
    // straight back on, and it would flicker.
    if (skipScene_ || (program && program->frameMeter.rate < kToolModeMinimumFps)) {
        skipScene_ = true;
        return false;
    }
    return true;
}

void GameState::StopTime()
{
    // A second call without the restore in RenderUI between them would save the zeros and lose the
    // real times.
    savedFrameTime_ = FrameTime;
    savedFrameTimeD_ = FrameTimeD;
    FrameTime = 0;
    FrameTimeD = 0;
}

void GameState::Frame()
{
    // A lost device still runs and presents its frames; only a restore in progress
    // holds them back.
    if (GfxDevice* device = GetGfxDevice(); device && device->IsRestoring())
        return;
    Prepare();
    Update();
    // Drawn whether the window has the focus or not: the pump runs an inactive program
    // at its background rate, and a window beside another program still shows the chat,
    // the clock and the opponent's shot as they come.
    Render();
    Present();
}

void GameState::Prepare()
{
    if (S().tools)
        S().tools->BeginFrame();
    PerformanceScope section(u"Prepare");
    if (DebugPanel* panel = GetDebugPanel())
        panel->AddText(x::FormatString(u"nParticles=%d", S().scene ? S().scene->GetLiveParticles() : 0));
    if (S().tools)
        S().tools->ReportSections();
    // Decided once a frame, so that Update and RenderUI agree even if the console opens or closes
    // in between.
    timeRunning_ = !ConsoleOpen() && IsTimeRunning();
    if (!timeRunning_)
        StopTime();
    OnPrepare();
}

void GameState::Update()
{
    PerformanceScope section(u"Update");
    UpdateTools();
    if (DebugPanel* panel = GetDebugPanel())
        panel->AddText(x::FormatString(u"frameTime=%f", FrameTime));
    // Reset before OnUpdate, so the figures RenderScene prints later belong to this frame.
    if (S().scene)
        S().scene->ResetCollisionStatistics();
    if (SceneRuns())
        OnUpdate();
    // Key bindings and particles run even when the scene is held back.
    RunKeyBindings();
    if (S().scene)
        S().scene->UpdateParticles();
}

void GameState::UpdateTools()
{
    const bool objectMode = Variable(u"misc:selectObjectMode");
    // At most one tool is updated in a frame: the property panel comes before the window selector,
    // and that before the object selector.
    if (StateTools* tools = S().tools) {
        if (Variable(u"misc:showPropertyPanel"))
            tools->UpdatePropertyPanel();
        else if (Variable(u"misc:selectWindowMode"))
            tools->UpdateWindowSelector();
        else if (objectMode)
            tools->UpdateObjectSelector();
    }
    if (!IsToolMode() && S().scene) {
        // Free flight gives way to object selection, while the arc ball stays active.
        if (!objectMode)
            S().scene->UpdateFreeFly();
        S().scene->UpdateArcBall();
    }
}

void GameState::Render()
{
    GfxDevice* device = GetGfxDevice();
    try {
        if (device) {
            device->Clear(0, 1.0f, 0, true, true, false);
            device->Clear(0, 1.0f, 0, false, false, true);
            device->BeginScene();
        }
        if (SceneRuns())
            RenderScene();
        RenderUI();
        if (device)
            device->EndScene();
    } catch (const x::Exception& e) {
        // Both handlers empty the pipeline and end the device's scene before passing the exception
        // on, so the BeginScene above is closed. Only an x::Exception has a text to report; others
        // are just rethrown.
        if (S().pipeline)
            S().pipeline->Clear();
        if (device)
            device->EndScene();
        if (Program* program = GetProgram())
            program->ReportError(e.GetText(), true);
        throw;
    } catch (...) {
        if (S().pipeline)
            S().pipeline->Clear();
        if (device)
            device->EndScene();
        throw;
    }
}

void GameState::RenderScene()
{
    PerformanceScope section(u"RenderScene");
    // The camera is applied before anything is drawn, the overlays and panel lines after the
    // state's scene.
    if (S().scene)
        S().scene->ApplyCamera();
    RenderFrameRenderables();
    OnRenderScene();
    RenderFrameOverlays();
    if (StateTools* tools = PanelTools())
        tools->RenderPanelLines();
    // The device's frame statistics went to the panel when the scene began.
    if (S().scene)
        S().scene->PrintCollisionStatistics();
}

void GameState::RenderUI()
{
    PerformanceScope section(u"RenderUI");
    StateTools* tools = S().tools;
    if (S().images)
        S().images->Begin();
    if (StateTools* panel = PanelTools())
        panel->RenderPanelLabels();
    {
        PerformanceScope hud(u"RenderHUD");
        OnRenderHUD();
    }
    // The menu and the tools get the real frame time even while the game stands still, so they can
    // go on moving; the HUD above was still drawn with 0.
    if (!timeRunning_) {
        FrameTime = savedFrameTime_;
        FrameTimeD = savedFrameTimeD_;
    }
    {
        PerformanceScope menu(u"RenderMenu");
        OnRenderMenu();
    }
    if (Variable(u"gfx:showGammaRamp") && S().gamma)
        S().gamma->DrawCurves();
    if (tools) {
        if (Variable(u"gfx:showRenderTargets"))
            tools->DrawRenderTargets();
        if (Variable(u"misc:selectWindowMode"))
            tools->DrawWindowSelector();
        if (Variable(u"misc:selectObjectMode"))
            tools->DrawObjectSelector();
        if (Variable(u"misc:showPropertyPanel"))
            tools->DrawPropertyPanel();
    }
    if (Variable(u"gfx:showFPS") && S().images) {
        const Program* program = GetProgram();
        if (GfxDevice* device = GetGfxDevice())
            device->SetTexture(0, nullptr);
        S().images->DrawConsoleText(450, 0, x::FormatString(u"%.2f fps", program ? program->rateMeter.rate : 0.0), 0.7f);
    }
    if (StateTools* panel = PanelTools())
        panel->RenderPanel();
    if (S().console)
        S().console->Draw();
    if (S().images)
        S().images->End();
    // Stops time again, so OnPresent sees the same zeros as the update did.
    if (!timeRunning_)
        StopTime();
}

void GameState::Present()
{
    {
        PerformanceScope section(u"Present");
        if (GfxDevice* device = GetGfxDevice())
            device->Present();
        // The panel's frame is cleared only after it has been shown.
        if (StateTools* panel = PanelTools())
            panel->ClearPanelFrame();
        OnPresent();
    }
    // The block above has ended, and with it the Present section, before the tools close the
    // frame.
    if (S().tools)
        S().tools->EndFrame();
}

} // namespace zo
