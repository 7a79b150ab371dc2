/*
 * Connects the developer tools to the engine: the methods of the one Tools object pass the steps
 * of a frame on to the tool concerned. Installing puts that object, the debug panel and the
 * profiler into the engine's hooks; uninstalling takes them out and then lets go of what the tools
 * hold.
 */
#include "devtools/zoTools.h"

#include "base/xContext.h"
#include "devtools/zoDebugPanelImpl.h"
#include "devtools/zoObjectMouseSelector.h"
#include "devtools/zoPerformanceAnalyzerImpl.h"
#include "devtools/zoPropertyPanel.h"
#include "devtools/zoRenderTargetThumbnails.h"
#include "devtools/zoWindowMouseSelector.h"

namespace zo {

namespace {

PerformanceAnalyzer* MakePerformanceAnalyzer() { return new PerformanceAnalyzerImpl; }

x::ContextPtr<PerformanceAnalyzer> g_performanceAnalyzerContext(&MakePerformanceAnalyzer);

Tools g_tools;

} // namespace

// The cast down holds because the context's factory makes nothing but a PerformanceAnalyzerImpl.
PerformanceAnalyzerImpl* GetPerformanceAnalyzerImpl()
{
    return static_cast<PerformanceAnalyzerImpl*>(g_performanceAnalyzerContext.Get());
}

void Tools::BeginFrame()
{
    if (PerformanceAnalyzer* analyzer = GetPerformanceAnalyzer())
        analyzer->BeginFrame();
}

void Tools::EndFrame()
{
    if (PerformanceAnalyzer* analyzer = GetPerformanceAnalyzer())
        analyzer->EndFrame();
}

void Tools::ReportSections()
{
    if (PerformanceAnalyzer* analyzer = GetPerformanceAnalyzer())
        analyzer->Report();
}

void Tools::RenderPanelLines()
{
    if (DebugPanelImpl* panel = GetDebugPanelImpl())
        panel->RenderLines();
}

void Tools::RenderPanelLabels()
{
    if (DebugPanelImpl* panel = GetDebugPanelImpl())
        panel->RenderLabels();
}

void Tools::RenderPanel()
{
    if (DebugPanelImpl* panel = GetDebugPanelImpl())
        panel->Render();
}

void Tools::ClearPanelFrame()
{
    if (DebugPanelImpl* panel = GetDebugPanelImpl())
        panel->Clear();
}

void Tools::DrawRenderTargets() { DrawRenderTargetThumbnails(); }

void Tools::UpdatePropertyPanel()
{
    // Update needs a list to write to; whatever the panel puts into it is dropped when this
    // returns.
    ui::EventList events;
    if (PropertyPanel* panel = GetPropertyPanel())
        panel->Update(events);
}

void Tools::UpdateWindowSelector() { GetWindowMouseSelector()->Update(); }

void Tools::UpdateObjectSelector() { GetObjectMouseSelector()->Update(); }

void Tools::DrawWindowSelector() { GetWindowMouseSelector()->Render(); }

void Tools::DrawObjectSelector() { GetObjectMouseSelector()->Render(); }

void Tools::DrawPropertyPanel()
{
    if (PropertyPanel* panel = GetPropertyPanel())
        panel->Render(0);
}

void InstallTools()
{
    // Reads the whole set of services, changes the one entry and writes the set back, so the other
    // services stay as they were.
    StateServices services = GetStateServices();
    services.tools = &g_tools;
    SetStateServices(services);
    SetDebugPanel(GetDebugPanelImpl());
    SetPerformanceAnalyzer(GetPerformanceAnalyzerImpl());
    InstallObjectSelectorCommand();
}

void UninstallTools()
{
    // The profiler and the panel are unhooked before anything is let go, so that the engine does
    // not reach them through these hooks during the teardown.
    SetPerformanceAnalyzer(nullptr);
    SetDebugPanel(nullptr);
    // The shapes are meshes on the device, which goes after the tools.
    if (DebugPanelImpl* panel = GetDebugPanelImpl()) {
        panel->Clear();
        panel->ReleaseShapes();
    }
    // The panel's rows and the selections hold objects and textures of the game data,
    // which go next.
    ReleasePropertyPanel();
    // The selector's destructor disconnects it from the frame and window events, so after this
    // neither calls into it.
    ReleaseObjectMouseSelector();
    ReleaseWindowMouseSelector();
    StateServices services = GetStateServices();
    // Clears the entry only while it still points at this object; tools that were put in its place
    // since then stay.
    if (services.tools == &g_tools)
        services.tools = nullptr;
    SetStateServices(services);
}

} // namespace zo
