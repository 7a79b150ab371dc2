#pragma once
#include "engine/devices/zoStateServices.h"

namespace zo {

class DebugPanelImpl;
class PerformanceAnalyzerImpl;

// The developer tools as a program state's frame drives them: the frame profiler, the
// debug panel's drawing, the render-target thumbnails, the property panel and the two
// mouse selectors.
class Tools : public StateTools {
public:
    void BeginFrame() override;
    void EndFrame() override;
    void ReportSections() override;
    void RenderPanelLines() override;
    void RenderPanelLabels() override;
    void RenderPanel() override;
    void ClearPanelFrame() override;
    void UpdatePropertyPanel() override;
    void UpdateWindowSelector() override;
    void UpdateObjectSelector() override;
    void DrawRenderTargets() override;
    void DrawWindowSelector() override;
    void DrawObjectSelector() override;
    void DrawPropertyPanel() override;
};

// Puts the tools into the state services, the panel into the scene layer, the profiler
// into the frame and the node selection into its console command; Uninstall takes them
// out again.
void InstallTools();
void UninstallTools();

// The process's profiler: made on first use, let go at exit.
PerformanceAnalyzerImpl* GetPerformanceAnalyzerImpl();

} // namespace zo
