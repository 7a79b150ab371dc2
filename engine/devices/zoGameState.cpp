#include "engine/devices/zoGameState.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoStateServices.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"

namespace zo {

namespace {

// Below this rate in tool mode the scene stops, so the tools stay usable.
constexpr double kToolModeMinimumFps = 5.0;

constexpr uint32_t kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4;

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

} // namespace

GameState::GameState()
{
    if (S().scene)
        S().scene->Create();
    if (S().gamma)
        S().gamma->AddCurvesRampIfMissing();
}

GameState::~GameState()
{
    if (S().scene)
        S().scene->Release();
}

bool GameState::IsToolMode() const
{
    return ConsoleOpen() || Variable(u"misc:selectWindowMode") || Variable(u"misc:showPropertyPanel");
}

bool GameState::SceneRuns()
{
    if (!IsToolMode()) {
        skipScene_ = false;
        return true;
    }
    const Program* program = GetProgram();
    if (skipScene_ || (program && program->frameMeter.rate < kToolModeMinimumFps)) {
        skipScene_ = true;
        return false;
    }
    return true;
}

void GameState::StopTime()
{
    savedFrameTime_ = FrameTime;
    savedFrameTimeD_ = FrameTimeD;
    FrameTime = 0;
    FrameTimeD = 0;
}

void GameState::Frame()
{
    if (S().device && S().device->IsRestoring())
        return;
    Prepare();
    Update();
    const Program* program = GetProgram();
    if (!program || program->active)
        Render();
    Present();
}

void GameState::Prepare()
{
    if (S().tools)
        S().tools->BeginFrame();
    StateSection section(u"Prepare");
    if (S().tools && S().tools->HasDebugPanel())
        S().tools->AddPanelText(x::FormatString(u"nParticles=%d", S().scene ? S().scene->GetLiveParticles() : 0));
    if (S().tools)
        S().tools->ReportSections();
    timeRunning_ = !ConsoleOpen() && IsTimeRunning();
    if (!timeRunning_)
        StopTime();
    OnPrepare();
}

void GameState::Update()
{
    StateSection section(u"Update");
    UpdateTools();
    if (S().tools && S().tools->HasDebugPanel())
        S().tools->AddPanelText(x::FormatString(u"frameTime=%f", FrameTime));
    if (S().scene)
        S().scene->ResetCollisionStatistics();
    if (SceneRuns())
        OnUpdate();
    RunKeyBindings();
    if (S().scene)
        S().scene->UpdateParticles();
}

void GameState::UpdateTools()
{
    const bool objectMode = Variable(u"misc:selectObjectMode");
    if (StateTools* tools = S().tools) {
        if (Variable(u"misc:showPropertyPanel"))
            tools->UpdatePropertyPanel();
        else if (Variable(u"misc:selectWindowMode"))
            tools->UpdateWindowSelector();
        else if (objectMode)
            tools->UpdateObjectSelector();
    }
    if (!IsToolMode() && S().scene) {
        if (!objectMode)
            S().scene->UpdateFreeFly();
        S().scene->UpdateArcBall();
    }
}

void GameState::Render()
{
    StateDevice* device = S().device;
    try {
        if (device) {
            device->Clear(kClearTarget | kClearZBuffer, 0, 1.0f, 0);
            device->Clear(kClearStencil, 0, 1.0f, 0);
            device->BeginScene();
        }
        if (SceneRuns())
            RenderScene();
        RenderUI();
        if (device)
            device->EndScene();
    } catch (const x::Exception& e) {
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
    StateSection section(u"RenderScene");
    if (S().scene)
        S().scene->ApplyCamera();
    OnRenderScene();
    if (S().tools && S().tools->HasDebugPanel())
        S().tools->RenderPanelLines();
    if (S().scene)
        S().scene->PrintCollisionStatistics();
    if (S().device)
        S().device->PrintStatistics();
}

void GameState::RenderUI()
{
    StateSection section(u"RenderUI");
    StateTools* tools = S().tools;
    if (S().images)
        S().images->Begin();
    if (tools && tools->HasDebugPanel())
        tools->RenderPanelLabels();
    {
        StateSection hud(u"RenderHUD");
        OnRenderHUD();
    }
    if (!timeRunning_) {
        FrameTime = savedFrameTime_;
        FrameTimeD = savedFrameTimeD_;
    }
    {
        StateSection menu(u"RenderMenu");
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
        if (S().device)
            S().device->ClearTexture(0);
        S().images->DrawConsoleText(450, 0, x::FormatString(u"%.2f fps", program ? program->rateMeter.rate : 0.0), 0.7f);
    }
    if (tools && tools->HasDebugPanel())
        tools->RenderPanel();
    if (S().console)
        S().console->Draw();
    if (S().images)
        S().images->End();
    if (!timeRunning_)
        StopTime();
}

void GameState::Present()
{
    {
        StateSection section(u"Present");
        if (S().device)
            S().device->Present();
        if (S().tools && S().tools->HasDebugPanel())
            S().tools->ClearPanelFrame();
        OnPresent();
    }
    if (S().tools)
        S().tools->EndFrame();
}

} // namespace zo
