#pragma once
#include "base/xSmartPtr.h"
#include "engine/scene/sff/zoValueGraph.h"

#include <cstdint>

namespace zo {

// The base of every program state: one frame in a fixed order of phases (prepare, update,
// render the scene, render the user interface, present), each a named section of the
// frame profiler with a hook for the derived state. While the game's time stands still
// (paused, or the console open) the state's update and drawing see a frame time of 0;
// the menu, the console and the tools see the real one.
class GameState {
public:
    // Replaces the process-wide camera, manipulators, particle mesh, particle manager and
    // collision statistics; adds a curves ramp to the gamma object when it has none.
    GameState();
    virtual ~GameState();   // releases them again
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    virtual void Frame();
    virtual bool IsTimeRunning() { return true; }
    virtual void OnPrepare() {}
    virtual void OnUpdate() {}
    virtual void OnRenderScene() {}
    virtual void OnRenderHUD() {}
    virtual void OnRenderMenu() {}
    virtual void OnPresent() {}

    void Prepare();
    void Update();
    void UpdateTools();
    void Render();
    void RenderScene();
    void RenderUI();
    void Present();
    // The console open, or the window selector or the property panel switched on.
    bool IsToolMode() const;

    bool IsTimeRunningNow() const { return timeRunning_; }
    bool IsSkippingScene() const { return skipScene_; }

private:
    // Whether the state's own update and scene run: tool mode below 5 frames a second
    // stops them until tool mode ends.
    bool SceneRuns();
    void StopTime();

    bool timeRunning_ = true;
    float savedFrameTime_ = 0;
    double savedFrameTimeD_ = 0;
    bool skipScene_ = false;
    // The tools' two graphs of the frame; the state only makes and releases them.
    x::H<ValueGraph> graphs_[2];
};

} // namespace zo
