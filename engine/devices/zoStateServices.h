#pragma once
#include <cstdint>
#include <string>

namespace zo {

// What a program state's frame drives besides the keys, the graphics device and the debug
// panel's text: the render pipeline, the scene's camera and its manipulators, the
// collision statistics, the particle systems, the 2D renderer and the console font, the
// gamma curves, the frame profiler, the debug panel's drawing, the tool views and the
// console. Each is null while its subsystem does not exist, and the frame then skips
// what needs it.

// The global render pipeline: its queues are emptied when rendering fails.
class StatePipeline {
public:
    virtual ~StatePipeline() = default;
    virtual void Clear() = 0;
};

// The process-wide scene objects a program state makes: the global camera, its free-fly,
// fly-around and arc-ball manipulators, the shared particle mesh, the particle manager
// and the collision statistics.
class StateScene {
public:
    virtual ~StateScene() = default;
    virtual void Create() = 0;    // replaces what exists
    virtual void Release() = 0;   // and sets every handle to null
    virtual void UpdateFreeFly() = 0;
    virtual void UpdateArcBall() = 0;
    // Fly-around updated and applied, free-fly given the camera's view and applied,
    // arc-ball updated and applied; then the camera sets the view and projection.
    virtual void ApplyCamera() = 0;
    virtual void ResetCollisionStatistics() = 0;
    virtual void PrintCollisionStatistics() = 0;
    virtual int32_t GetLiveParticles() const = 0;
    virtual void UpdateParticles() = 0;
};

// The 2D pass and the console font.
class StateImages {
public:
    virtual ~StateImages() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void DrawConsoleText(float x, float y, const std::u16string& text, float scale) = 0;   // in white
};

// The gamma object's compound ramp.
class StateGamma {
public:
    virtual ~StateGamma() = default;
    virtual void AddCurvesRampIfMissing() = 0;
    virtual void DrawCurves() = 0;
};

// The frame profiler's frame and report (its sections are PerformanceScope's), the debug
// panel's drawing (while the panel exists) and the tool views.
class StateTools {
public:
    virtual ~StateTools() = default;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void ReportSections() = 0;
    virtual void RenderPanelLines() = 0;
    virtual void RenderPanelLabels() = 0;
    virtual void RenderPanel() = 0;
    virtual void ClearPanelFrame() = 0;
    virtual void UpdatePropertyPanel() = 0;
    virtual void UpdateWindowSelector() = 0;
    virtual void UpdateObjectSelector() = 0;
    virtual void DrawRenderTargets() = 0;
    virtual void DrawWindowSelector() = 0;
    virtual void DrawObjectSelector() = 0;
    virtual void DrawPropertyPanel() = 0;
};

// The drop-down console's drawing, once a frame inside the 2D pass.
class StateConsole {
public:
    virtual ~StateConsole() = default;
    virtual void Draw() = 0;
};

struct StateServices {
    StatePipeline* pipeline = nullptr;
    StateScene* scene = nullptr;
    StateImages* images = nullptr;
    StateGamma* gamma = nullptr;
    StateTools* tools = nullptr;
    StateConsole* console = nullptr;
};

StateServices& GetStateServices();
void SetStateServices(const StateServices& services);

} // namespace zo
