/*
 * Gathers calls to different engine services in one list, so that a test can check their order
 * across services. Overrides reduce their arguments to text and hand it to Add, or to AddTimed
 * where the frame time matters. The constructor installs the object as state services and as
 * profiler, while the debug panel waits for ShowPanel(true). Nothing is drawn or simulated, and
 * the one value a caller gets back from a service is liveParticles.
 */
#pragma once
// Header-only: the suites that use it link the engine's devices themselves.
#include "engine/devices/zoSceneHooks.h"
#include "engine/devices/zoStateServices.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoPerformanceScope.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace test {

// Every service a program state's frame drives, writing each call as one line
// ("BeginSection RenderHUD", "DrawConsoleText 450 0 59.50 fps 7"), and put in place while
// it lives; the debug panel's text lines and the profiler's sections join the same list
// ("PanelText ...", "BeginSection Update"). Timed calls also carry the frame time they saw.
class RecordingStateServices : public zo::DebugPanel,
                               public zo::StatePipeline,
                               public zo::StateScene,
                               public zo::StateImages,
                               public zo::StateGamma,
                               public zo::StateTools,
                               public zo::StateConsole,
                               public zo::PerformanceAnalyzer {
public:
    // The debug panel slot is left as it was, so a frame without a panel can be tested as well.
    RecordingStateServices()
    {
        zo::SetStateServices(All());
        zo::SetPerformanceAnalyzer(this);
    }
    ~RecordingStateServices() override
    {
        // The slot is emptied, not given back to an earlier holder, so when one of two nested
        // recorders ends, the other no longer receives service calls.
        zo::SetStateServices({});
        // Cleared only while it still points here: a profiler installed later by the test stays in
        // place. The panel below is treated the same way.
        if (zo::GetPerformanceAnalyzer() == this)
            zo::SetPerformanceAnalyzer(nullptr);
        if (zo::GetDebugPanel() == this)
            zo::SetDebugPanel(nullptr);
    }
    // The panel exists while shown.
    void ShowPanel(bool shown) { zo::SetDebugPanel(shown ? this : nullptr); }
    // The slots hold this object's address, and the destructor of a copy would empty the services
    // while the original is still in use.
    RecordingStateServices(const RecordingStateServices&) = delete;
    RecordingStateServices& operator=(const RecordingStateServices&) = delete;

    // One object fills all six slots; each this converts to the interface its slot asks for. The
    // panel and the profiler are not among them and have their own setters.
    zo::StateServices All() { return {this, this, this, this, this, this}; }

    void Add(const std::string& call) { calls.push_back(call); }
    // Reads zo::FrameTime at the moment of the call, so the line shows whether the time had been
    // changed by then.
    void AddTimed(const std::string& call) { calls.push_back(call + " " + std::to_string(zo::FrameTime)); }

    // Each UTF-16 unit is narrowed to one char, so only ASCII text comes through unchanged.
    void AddText(const std::u16string& line) override { Add("PanelText " + std::string(line.begin(), line.end())); }
    // The point is dropped; lines and shapes below lose their geometry and colour too, leaving
    // just the fact and order of the call.
    void AddLabel(const x::Vector3_<float>&, const std::u16string& text) override
    {
        Add("PanelLabel " + std::string(text.begin(), text.end()));
    }
    void AddLine(const x::Vector3_<float>&, const x::Vector3_<float>&, const x::Color4_<float>&) override
    {
        Add("PanelLine");
    }
    void AddSphere(float, const x::Matrix4x4&, const x::Color4_<float>&) override { Add("PanelSphere"); }
    void AddBox(const x::Vector3_<float>&, const x::Matrix4x4&, const x::Color4_<float>&) override
    {
        Add("PanelBox");
    }
    void AddCylinder(float, float, const x::Matrix4x4&, const x::Color4_<float>&) override { Add("PanelCylinder"); }

    // The line says more than the method's name because the services share the list, where a bare
    // "Clear", "Begin" or "Draw" would not tell whose call it was.
    void Clear() override { Add("ClearPipeline"); }

    void Create() override { Add("CreateScene"); }
    void Release() override { Add("ReleaseScene"); }
    void UpdateFreeFly() override { Add("UpdateFreeFly"); }
    void UpdateArcBall() override { Add("UpdateArcBall"); }
    void ApplyCamera() override { Add("ApplyCamera"); }
    void ResetCollisionStatistics() override { Add("ResetCollisionStatistics"); }
    void PrintCollisionStatistics() override { Add("PrintCollisionStatistics"); }
    // Leaves no line, so asking for the count does not disturb the recorded order.
    int32_t GetLiveParticles() const override { return liveParticles; }
    void UpdateParticles() override { Add("UpdateParticles"); }

    void Begin() override { Add("BeginImages"); }
    void End() override { Add("EndImages"); }
    void DrawConsoleText(float x, float y, const std::u16string& text, float scale) override
    {
        // The casts cut towards zero and the scale is kept in tenths: x 450.9 with scale 0.75 is
        // written as 450 and 7. Smaller changes do not show in the line.
        Add("DrawConsoleText " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::string(text.begin(), text.end()) + " " + std::to_string(int(scale * 10)));
    }

    void AddCurvesRampIfMissing() override { Add("AddCurvesRamp"); }
    void DrawCurves() override { Add("DrawCurves"); }

    void BeginFrame() override { Add("BeginFrame"); }
    void EndFrame() override { Add("EndFrame"); }
    // The name must not be null and must end in a zero unit, because its length is counted up to
    // there.
    void BeginSection(const char16_t* name) override { Add("BeginSection " + std::string(name, name + std::char_traits<char16_t>::length(name))); }
    void EndSection() override { Add("EndSection"); }
    void Report() override { Add("Report"); }
    void ReportSections() override { Add("ReportSections"); }
    void RenderPanelLines() override { Add("RenderPanelLines"); }
    void RenderPanelLabels() override { Add("RenderPanelLabels"); }
    void RenderPanel() override { Add("RenderPanel"); }
    void ClearPanelFrame() override { Add("ClearPanelFrame"); }
    void UpdatePropertyPanel() override { Add("UpdatePropertyPanel"); }
    void UpdateWindowSelector() override { Add("UpdateWindowSelector"); }
    void UpdateObjectSelector() override { Add("UpdateObjectSelector"); }
    void DrawRenderTargets() override { Add("DrawRenderTargets"); }
    void DrawWindowSelector() override { Add("DrawWindowSelector"); }
    void DrawObjectSelector() override { Add("DrawObjectSelector"); }
    void DrawPropertyPanel() override { Add("DrawPropertyPanel"); }

    // The only line that carries the frame time.
    void Draw() override { AddTimed("DrawConsole"); }

    // Set by the test; nothing here changes it, UpdateParticles included.
    int32_t liveParticles = 0;
    // Grows for as long as the object lives, so a test that wants a single frame clears it first.
    std::vector<std::string> calls;
};

} // namespace test
