#pragma once
// The table object loaded as the game does: a data folder as the current folder with the
// game scene, the table's object file, its scene "SnookerTable\scene.sff" from
// TableSceneBuilder with the cloth and ball effects beside it, on the recording device;
// the scripted mouse, a camera over the D, the moved-ball callback recorded and a
// referee double.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoSceneFile.h"
#include "game/table/ball_positions.h"
#include "game/table/frame_state_host.h"
#include "game/table/game_callbacks.h"
#include "game/table/snooker_table.h"
#include "platform/input/pfInput.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/game/table/TableFixture.h"
#include "tests/support/BoxMesh.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingInputHost.h"
#include "tests/support/TempFolder.h"

#include <optional>
#include <string>
#include <vector>

namespace tabletest {

struct MovedBall {
    int32_t ball;
    V3 at;
};

inline std::vector<MovedBall>& MovedBalls()
{
    static std::vector<MovedBall> calls;
    return calls;
}

// The referee as the snapshots and the files see it: plain fields, the operations
// counted; SetBallsPositions as the referee's (a negative y pots, a positive one
// unpots).
class RefereeDouble : public g::FrameStateHost {
public:
    g::SnookerTable* GetTable() const override { return table; }
    bool SetTable(g::SnookerTable* t) override
    {
        table = t;
        return true;
    }
    PlayerCounters& GetPlayerCounters(int32_t player) override { return players[player & 1]; }
    ShotRecord& GetShot() override { return shot; }
    FrameCounters& GetFrameCounters() override { return counters; }
    int32_t GetState() const override { return state; }
    void SetState(int32_t s) override { state = s; }
    int32_t GetCueBall() const override { return cueBall; }
    void SetBallsPositions(const std::vector<g::FixedVector>& positions) override
    {
        ++setPositionsCalls;
        g::SnookerSolver& solver = *table->solver;
        for (size_t i = 0; i < positions.size(); ++i)
            g::SetBallFromPosition(solver, static_cast<int32_t>(i), positions[i]);
    }
    void SetShotMode() override { ++shotModeCalls; }
    void UpdateStatus() override { ++statusCalls; }

    g::SnookerTable* table = nullptr;
    PlayerCounters players[2];
    ShotRecord shot;
    FrameCounters counters;
    int32_t state = 3;
    int32_t cueBall = 0;
    int setPositionsCalls = 0;
    int shotModeCalls = 0;
    int statusCalls = 0;
};

class TableLoadTest : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        zo::InstallEffectPartFactories();
        zo::RegisterMeshNodeKinds();
        pf::GetCurrentFolder(previous_);
        pf::SetCurrentFolder(folder.Native());
        folder.MakeFolder("SnookerTable");
        folder.MakeFolder("scene");
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        MovedBalls().clear();
        g::GameCallbacks.movedBall = [](int32_t ball, float x, float y, float z) { MovedBalls().push_back({ball, {x, y, z}}); };
        g::GameReferee = &referee;

        pf::GetInputHub().Reset();
        host.hasDevice = true;
        host.backBuffer = {0, 0, 640, 480};
        zo::CreateInput(false, false);
        zo::GetMouse()->mode = 1;
        Step();   // the devices acquire at their first read
    }
    void TearDown() override
    {
        table.Reset();
        gameScene.Reset();
        clothMaterial.Reset();
        ballMaterial.Reset();
        camera.reset();
        zo::DestroyInput();
        pf::GetInputHub().Reset();
        g::GameReferee = nullptr;
        g::GameCallbacks = {};
        x::g_PackManager.Reset();
        zo::SetEffectParamFactories(nullptr);
        zo::SetEffectPassConditionFactories(nullptr);
        if (!previous_.empty())
            pf::SetCurrentFolder(previous_);
        DeviceFixture::TearDown();
    }

    // The two effects beside the table scene and a material of each, the cloth's and the
    // one all balls share.
    void MakeColourMaterials()
    {
        folder.Write(std::string("SnookerTable/") + test::kClothEffectName,
                     test::FlatColourEffect("g_tableColor", 0.1f, 0.5f, 0.2f));
        folder.Write(std::string("SnookerTable/") + test::kBallEffectName,
                     test::FlatColourEffect("g_vBallColor", 0.9f, 0.9f, 0.1f));
        clothMaterial = MaterialOf(u"SnookerTable\\diffuse_lm_snooker.fx");
        ballMaterial = MaterialOf(u"SnookerTable\\diffuse_gloss_add_ver2.fx");
    }
    x::H<zo::Material> MaterialOf(const std::u16string& effectName)
    {
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, effectName, false, true);
        EXPECT_TRUE(effect && effect->GetInterface()) << test::Narrow(effectName);
        x::H<zo::Material> material(new zo::Material);
        material->SetEffect(effect);
        return material;
    }
    // The table scene with the cloth and the ball material unless the options name others.
    void WriteTableFolder(test::TableSceneOptions o = {})
    {
        if (!clothMaterial)
            MakeColourMaterials();
        if (!o.ballMesh) {
            o.ballMesh = ballMesh.GetPtr();
            o.ballMaterial = ballMaterial.GetPtr();
        }
        if (!o.clothMesh) {
            o.clothMesh = clothMesh.GetPtr();
            o.clothMaterial = clothMaterial.GetPtr();
        }
        folder.Write("SnookerTable/scene.sff", test::WriteTableScene(o));
    }
    // The game scene read as the game state reads it; its table, not yet initialised.
    g::SnookerTable* LoadGameTable(const std::u16string& attributes = {})
    {
        const std::u16string xml = test::TableObjectXml(u"SnookerTable", attributes);
        folder.Write("scene/SnookerTable.xml", std::string(xml.begin(), xml.end()));
        folder.Write("scene/scene.sff", test::WriteGameScene(u"scene\\SnookerTable.xml"));
        gameScene = zo::LoadSceneFile(u"scene\\scene.sff");
        if (!gameScene)
            return nullptr;
        const std::vector<g::SnookerTable*> tables = test::TableObjects<g::SnookerTable>(gameScene->GetRoot());
        table = tables.empty() ? nullptr : tables.front();
        return table.GetPtr();
    }
    // Loaded and initialised, the camera over the D.
    g::SnookerTable& LoadedTable(const test::TableSceneOptions& o = {}, const std::u16string& attributes = {})
    {
        WriteTableFolder(o);
        g::SnookerTable* t = LoadGameTable(attributes);
        EXPECT_NE(t, nullptr);
        t->Init();
        camera.emplace(V3{0.0f, 1.2f, -1.9f}, V3{0.0f, 0.0f, -1.0f});
        return *t;
    }

    // One frame of the scripted mouse: movement and buttons since the last, then the
    // table's update.
    void Step(int dx = 0, int dy = 0)
    {
        if (dx || dy)
            pf::GetInputHub().MouseMove(dx, dy);
        clock.AdvanceSeconds(1.0 / 60);
        zo::UpdateInput();
        if (table)
            table->Update();
    }
    void Button(int32_t button, bool down) { pf::GetInputHub().MouseButton(button, down); }
    // The cursor put on a world point.
    void CursorAt(const V3& world)
    {
        float sx = 0, sy = 0, depth = 0, rw = 0;
        ASSERT_TRUE(table->WorldToScreen(world, sx, sy, depth, rw));
        zo::GetMouse()->x = sx;
        zo::GetMouse()->y = sy;
    }
    V3 BallPosition(int index) const
    {
        float p[3] = {};
        table->solver->GetBallPosition(index, p);
        return {p[0], p[1], p[2]};
    }

    test::TempFolder folder;
    std::string previous_;
    test::ManualClock clock{1'000'000, 1'000'000'000};
    test::RecordingInputHost host;
    RefereeDouble referee;
    x::H<zo::FilteredMeshManager> ballMesh{new zo::FilteredMeshManager(test::BoxMesh(0.8f * test::kBallRadius))};
    x::H<zo::FilteredMeshManager> clothMesh{new zo::FilteredMeshManager(test::BoxMesh(0.5f))};
    x::H<zo::Material> clothMaterial, ballMaterial;
    x::H<zo::Scene> gameScene;
    x::H<g::SnookerTable> table;
    std::optional<ScopedTableCamera> camera;
};

} // namespace tabletest
