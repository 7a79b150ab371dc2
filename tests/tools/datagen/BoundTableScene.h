#pragma once
// The generated table scene read from the data root through the scene reader, its
// pockets, balls, cue and pointer bound as the table binds them to a solver set from the
// generator's table description.
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "game/physics/snooker_solver.h"
#include "game/table/ball_pointer.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_pocket.h"
#include "tests/support/TableSceneBuilder.h"
#include "tools/datagen/table/table_description.h"

#include <gtest/gtest.h>

#include <vector>

namespace datatest {

struct BoundTableScene {
    // Loads and binds; a failure of either is a test failure, leaving `bound` false.
    void Load()
    {
        scene = zo::LoadSceneFile(u"SnookerTable\\scene.sff");
        ASSERT_NE(scene, nullptr);
        zo::Node* root = scene->GetRoot();
        root->Update();
        datagen::SetUpSolver(*solver);
        solver->Start();
        pockets = test::TableObjects<g::SnookerPocket>(root);
        balls = test::TableObjects<g::SnookerBall>(root);
        const std::vector<g::SnookerCue*> cues = test::TableObjects<g::SnookerCue>(root);
        const std::vector<g::BallPointer*> pointers = test::TableObjects<g::BallPointer>(root);
        ASSERT_EQ(cues.size(), 1u);
        ASSERT_EQ(pointers.size(), 1u);
        cue = cues.front();
        pointer = pointers.front();
        for (g::SnookerPocket* pocket : pockets)
            pocket->Bind(solver.GetPtr());
        for (g::SnookerBall* ball : balls)
            ball->Bind(solver.GetPtr());
        cue->Bind(solver.GetPtr(), nullptr);
        pointer->Init();
        bound = true;
    }

    x::H<zo::Scene> scene;
    x::H<g::SnookerSolver> solver{new g::SnookerSolver};
    std::vector<g::SnookerPocket*> pockets;
    std::vector<g::SnookerBall*> balls;
    g::SnookerCue* cue = nullptr;
    g::BallPointer* pointer = nullptr;
    bool bound = false;
};

} // namespace datatest
