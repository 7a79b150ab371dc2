#pragma once
// What the table suites share: a table scene from TableSceneBuilder read back through
// the scene reader, its pockets and balls bound to a real solver with the full table's
// constants, and the frame time a test sets.
#include "base/xException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoCamera.h"
#include "game/objects/game_obj_matrix_control.h"
#include "game/physics/snooker_solver.h"
#include "game/table/ball_pointer.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_pocket.h"
#include "tests/support/TableSceneBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace tabletest {

using V3 = x::Vector3_<float>;

inline V3 Translation(const x::Matrix4x4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The text of the exception the call throws; empty when it throws none.
template <class F>
std::u16string ThrownText(F&& call)
{
    try {
        call();
    } catch (const x::Exception& e) {
        return e.GetText();
    }
    return {};
}

class TableScene {
public:
    explicit TableScene(const test::TableSceneOptions& options = {}) : scene(test::LoadTableScene(options))
    {
        test::SetUpTableConstants(*solver);
        solver->Start();
        zo::Node* root = scene->GetRoot();
        pockets = test::TableObjects<g::SnookerPocket>(root);
        balls = test::TableObjects<g::SnookerBall>(root);
        const std::vector<g::SnookerCue*> cues = test::TableObjects<g::SnookerCue>(root);
        cue = cues.empty() ? nullptr : cues.front();
        const std::vector<g::BallPointer*> pointers = test::TableObjects<g::BallPointer>(root);
        pointer = pointers.empty() ? nullptr : pointers.front();
    }

    void BindPockets()
    {
        for (g::SnookerPocket* pocket : pockets)
            pocket->Bind(solver.GetPtr());
    }
    void BindBalls()
    {
        for (g::SnookerBall* ball : balls)
            ball->Bind(solver.GetPtr());
    }
    void BindAll()
    {
        BindPockets();
        BindBalls();
    }
    // The scene's frame: every node's update with its game object.
    void Frame(float seconds)
    {
        zo::FrameTime = seconds;
        scene->GetRoot()->Update();
    }

    x::H<zo::Scene> scene;
    x::H<g::SnookerSolver> solver{new g::SnookerSolver};
    std::vector<g::SnookerPocket*> pockets;
    std::vector<g::SnookerBall*> balls;
    g::SnookerCue* cue = nullptr;
    g::BallPointer* pointer = nullptr;
};

// Puts a camera in place while it lives, looking from the eye at the target.
class ScopedTableCamera {
public:
    ScopedTableCamera(const V3& eye, const V3& target)
    {
        x::Matrix4x4 view;
        view.SetLookAt(eye, target, {0, 1, 0});
        camera->SetView(view);
        zo::Camera::current = camera;
    }
    ~ScopedTableCamera() { zo::Camera::current = static_cast<zo::Camera*>(nullptr); }
    ScopedTableCamera(const ScopedTableCamera&) = delete;
    ScopedTableCamera& operator=(const ScopedTableCamera&) = delete;

    x::H<zo::Camera> camera{new zo::Camera};
};

} // namespace tabletest
