#pragma once
// The cue on a bound table scene with the game screen's HUD controls, the scripted mouse
// and keys, a clock the test moves, a camera behind the cue ball and the table's
// mapping; the CueData callback recorded.
#include "game/hud/hud_view.h"
#include "game/table/game_callbacks.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_table.h"
#include "tests/game/table/TableFixture.h"
#include "tests/ui/UiFixture.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxProgress.h"

#include <memory>
#include <optional>
#include <vector>

namespace tabletest {

struct CueDataCall {
    int32_t ball;
    float yaw, pitch;
};

inline std::vector<CueDataCall>& CueDataCalls()
{
    static std::vector<CueDataCall> calls;
    return calls;
}

class CueTest : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        CueDataCalls().clear();
        g::GameCallbacks.cueData = [](int32_t ball, float yaw, float pitch) { CueDataCalls().push_back({ball, yaw, pitch}); };
        root = Make("hud", 0, 0, 0, 640, 480);
        power = AddAs<ui::GfxProgress>(g::SnookerCue::kPowerSlider, 10, 400, 100, 10);
        pitch = AddAs<ui::GfxProgress>(g::SnookerCue::kPitchSlider, 10, 420, 100, 10);
        view = AddAs<g::GViewHUD>(g::SnookerCue::kSightView, 400, 20, 200, 150);
        crosshair = Add(root.GetPtr(), "crosshair", g::SnookerCue::kCrosshair, 0, 0, 20, 20);
        powerLabel = AddAs<ui::GfxLabel>(g::SnookerCue::kPowerLabel, 120, 400, 40, 10);
        pitchLabel = AddAs<ui::GfxLabel>(g::SnookerCue::kPitchLabel, 120, 420, 40, 10);
        bar = Add(root.GetPtr(), "bar", g::SnookerCue::kAccuracyBar, 200, 450, 200, 10);
        pointer = Add(root.GetPtr(), "pointer", g::SnookerCue::kAccuracyPointer, 0, 452, 10, 6);
        marker = Add(root.GetPtr(), "marker", g::SnookerCue::kSightMarker, 0, 0, 60, 30);
        root->UpdateScreenPositions();
        g::SetHudWindow(root.GetPtr());
        table->SetUpProjection();
    }
    void TearDown() override
    {
        g::GameCallbacks = {};
        g::SetHudWindow(nullptr);
        scene.reset();
        camera.reset();
        UiFixture::TearDown();
    }

    template <class W>
    W* AddAs(int32_t id, float left, float top, float width, float height)
    {
        x::H<W> w(new W);
        w->id = id;
        w->pos.SetOffset({left, top});
        w->size.SetOffset({width, height});
        root->AddChild(w.GetPtr());
        return w.GetPtr();
    }

    // The scene bound and the cue bound to it, the camera behind and above the cue ball.
    void BindTable(const test::TableSceneOptions& options = {})
    {
        scene.emplace(options);
        scene->BindAll();
        ASSERT_NE(scene->cue, nullptr);
        cue = scene->cue;
        cue->Bind(scene->solver.GetPtr(), table.GetPtr());
        const V3 ball = BallAt(0);
        camera.emplace(V3{ball.x, 1.4f, ball.z - 1.3f}, ball);
    }
    V3 BallAt(int index) const
    {
        float p[3] = {};
        scene->solver->GetBallPosition(index, p);
        return {p[0], p[1], p[2]};
    }
    // The mouse point over a world point.
    void MouseOver(const V3& world)
    {
        float sx = 0, sy = 0, depth = 0, rw = 0;
        ASSERT_TRUE(table->WorldToScreen(world, sx, sy, depth, rw));
        MoveMouse(sx, sy);
    }
    // One frame: the devices and the HUD, then the scene with the cue.
    void CueFrame(float seconds = 1.0f / 60)
    {
        Step();
        scene->Frame(seconds);
    }
    static x::Vector2_<float> CentreOf(ui::Window* w) { return w->GetScreenPos() + w->size.GetValue() * 0.5f; }

    x::H<g::SnookerTable> table{new g::SnookerTable};
    std::optional<TableScene> scene;
    std::optional<ScopedTableCamera> camera;
    g::SnookerCue* cue = nullptr;
    ui::GfxProgress* power = nullptr;
    ui::GfxProgress* pitch = nullptr;
    g::GViewHUD* view = nullptr;
    ui::Window* crosshair = nullptr;
    ui::GfxLabel* powerLabel = nullptr;
    ui::GfxLabel* pitchLabel = nullptr;
    ui::Window* bar = nullptr;
    ui::Window* pointer = nullptr;
    ui::Window* marker = nullptr;
};

} // namespace tabletest
