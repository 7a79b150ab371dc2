#pragma once
// The generated game scene read as the game state reads it, its one table object found
// and initialised, and the camera of the frame set to the table's arc-ball view after
// its reset with the table's own projection, as the referee's free camera shows it.
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/snooker_table.h"
#include "tests/support/TableSceneBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace datatest {

struct GameTable {
    ~GameTable()
    {
        zo::Camera::current = static_cast<zo::Camera*>(nullptr);
        table.Reset();
        scene.Reset();
    }

    // A failure of the load or of Init is a test failure, leaving `table` empty.
    void Load()
    {
        scene = zo::LoadSceneFile(u"scene\\scene.sff");
        ASSERT_NE(scene, nullptr);
        const std::vector<g::SnookerTable*> tables = test::TableObjects<g::SnookerTable>(scene->GetRoot());
        ASSERT_EQ(tables.size(), 1u);
        x::H<g::SnookerTable> found(tables.front());
        found->Init();
        // The view a player first gets: the referee turns the reset view straight down.
        found->arcBall->SetAngles(g::SnookerGameReferee::kCameraAngle, g::SnookerGameReferee::kCameraAngle);
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(found->arcBall->GetView(), found->projection);
        table = found;
    }

    x::H<zo::Scene> scene;
    x::H<g::SnookerTable> table;
};

} // namespace datatest
