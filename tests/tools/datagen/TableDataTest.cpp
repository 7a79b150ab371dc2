// The generated table data read as the game reads it, headless on the recording device:
// the scenes through the scene reader, the textures through the texture loader, the
// surface files, and the table scene's objects bound to a solver from the description.
#include "engine/devices/zoTexture.h"
#include "engine/particles/zoSurfaceProps.h"
#include "engine/render/zoEffectTextureParam.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "game/table/snooker_table.h"
#include "script/console/zoConsolePrint.h"
#include "tests/tools/datagen/BoundTableScene.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "tools/datagen/table_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace datagen::table;
using Recorded = datatest::DataEngine<datatest::DataDevice::Recording>;

std::vector<int> ExpectedTypes()
{
    std::vector<int> types = {0};
    types.insert(types.end(), 15, 1);
    for (int t = 2; t <= 7; ++t)
        types.push_back(t);
    return types;
}

// The mesh nodes under root in node order, each with its triangles.
void ForEachMeshNode(zo::Node* root, const std::function<void(zo::MeshNode&)>& visit)
{
    std::function<void(zo::Node*)> walk = [&](zo::Node* node) {
        if (auto* mesh = dynamic_cast<zo::MeshNode*>(node))
            visit(*mesh);
        for (const x::H<zo::Node>& child : node->GetChildren())
            walk(child.GetPtr());
    };
    walk(root);
}

// The material's last parameter of the name: the one it applies last, which wins over
// the effect's defaults copied before it.
zo::EffectParam* ParamNamed(zo::Material* material, const std::u16string& name)
{
    zo::EffectParam* found = nullptr;
    for (int32_t i = 0; material && i < material->GetParamCount(); ++i)
        if (material->GetParam(i) && material->GetParam(i)->GetName() == name)
            found = material->GetParam(i).GetPtr();
    return found;
}

zo::Material* FirstMaterial(zo::MeshNode& node)
{
    return node.GetInstances().empty() ? nullptr : node.GetInstances().front()->GetMaterial();
}

TEST_F(Recorded, TheScenesLoadWithTheirMaterialsUnderTheTriangleBudget)
{
    x::H<zo::Scene> table = zo::LoadSceneFile(u"SnookerTable\\scene.sff");
    ASSERT_NE(table, nullptr);
    uint32_t triangles = 0, meshNodes = 0;
    zo::Material* cloth = nullptr;
    std::vector<zo::Material*> ballMaterials;
    ForEachMeshNode(table->GetRoot(), [&](zo::MeshNode& node) {
        ++meshNodes;
        for (const auto& instance : node.GetInstances()) {
            ASSERT_NE(instance->GetMesh(), nullptr) << x::ToNarrow(node.name);
            ASSERT_NE(instance->GetMaterial(), nullptr) << x::ToNarrow(node.name);
            EXPECT_NE(instance->GetMaterial()->GetEffect(), nullptr) << x::ToNarrow(node.name);
            triangles += instance->GetMesh()->GetTriangleCount();
        }
        if (node.name == u"Cloth")
            cloth = FirstMaterial(node);
        if (node.name.rfind(u"Ball", 0) == 0 && node.name.ends_with(u"\\Sphere"))
            ballMaterials.push_back(FirstMaterial(node));
    });
    EXPECT_LT(triangles, uint32_t(kTriangleBudget));
    EXPECT_GT(triangles, 15000u) << "every part of the table drawn";
    // Cloth, cushions, rails, nets; 22 balls with 22 shadows; cue, ghost, pointer.
    EXPECT_EQ(meshNodes, 4u + 44u + 3u);
    // The material parameters found their effect's parameters of the same names.
    EXPECT_NE(ParamNamed(cloth, u"g_tableColor"), nullptr);
    ASSERT_EQ(ballMaterials.size(), 22u);
    const std::vector<int> types = ExpectedTypes();
    for (size_t i = 0; i < ballMaterials.size(); ++i) {
        SCOPED_TRACE(i);
        // A ball mirrors the cloth: its colour parameter starts as the cloth's colour.
        const std::optional<std::array<float, 4>> mirrored =
            datatest::FourFloats(ParamNamed(ballMaterials[i], u"g_vBallColor"));
        ASSERT_TRUE(mirrored);
        EXPECT_EQ(mirrored, datatest::FourFloats(ParamNamed(cloth, u"g_tableColor")));
        auto* texture = dynamic_cast<zo::EffectTextureParam*>(ParamNamed(ballMaterials[i], u"g_texBall"));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(x::ToLower(texture->GetTextureName()), x::ToLower(datagen::kBallTextures[types[i]]));
    }
    EXPECT_EQ(program->Errors(), "");

    // The line-up: a ball node for every ball, on the bed and clear of each other.
    x::H<zo::Scene> lineUp = zo::LoadSceneFile(u"SnookerTable\\Balls_LineUp.SFF");
    ASSERT_NE(lineUp, nullptr);
    const std::vector<g::SnookerBall*> lined = test::TableObjects<g::SnookerBall>(lineUp->GetRoot());
    ASSERT_EQ(lined.size(), 22u);
    x::H<g::SnookerSolver> solver(new g::SnookerSolver);
    datagen::SetUpSolver(*solver);
    int redsTowardBlack = 0;
    for (size_t i = 0; i < lined.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lined[i]->Type, types[i]);
        const x::Matrix4x4 m = lined[i]->GetNode()->GetControl()->GetMatrix();
        const float at[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
        EXPECT_EQ(solver->AddBall(at), int(i)) << "refused: off the bed or touching another";
        if (types[i] == 1) {
            EXPECT_EQ(at[0], 0.0f) << "on the long axis";
            EXPECT_GT(at[2], 0.0f);
            EXPECT_LT(at[2], kBlackZ);
            redsTowardBlack += at[2] > kPinkZ;
        }
    }
    EXPECT_EQ(redsTowardBlack, 9);

    // The game scene: one node naming the table's object file (a stand-in here).
    data.Folder().Write("SnookerTable/table.xml", "<SnookerTable/>");
    x::H<zo::Scene> game = zo::LoadSceneFile(u"scene\\scene.sff");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetRoot()->GetChildren().size(), 1u);
    zo::Node* node = game->GetRoot()->GetChildren().front().GetPtr();
    EXPECT_EQ(node->props, u"SnookerTable\\table.xml");
    EXPECT_NE(x::DynamicCast<g::SnookerTable>(node->GetNodeControl()), nullptr);
}

TEST_F(Recorded, TexturesLoadAndFindTheirSurfaces)
{
    std::vector<std::u16string> printed;
    static std::vector<std::u16string>* sink = nullptr;
    sink = &printed;
    zo::SetProgramLog([](const std::u16string& text) { sink->push_back(text); });
    zo::SurfacePropsManager manager;
    zo::SetProgramLog(nullptr);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), u"Continue without surfaces`s properties!"), 0);
    struct Surface {
        const char16_t* name;
        int32_t id;   // by first appearance in the properties file
    } surfaces[] = {{u"cloth", 0}, {u"ball", 1}, {u"cushion", 2}, {u"wood", 3}};
    for (const Surface& s : surfaces)
        EXPECT_EQ(manager.GetSurfaceId(s.name), s.id) << x::ToNarrow(s.name);

    zo::SurfacePropsMap map(&manager);
    struct Case {
        const char16_t* texture;
        int32_t surface;
        int32_t width, height;
    } cases[] = {
        {u"SnookerTable\\cloth.png", 0, 64, 64},       {u"SnookerTable\\lightmap.png", -1, 64, 128},
        {u"SnookerTable\\wood.png", 3, 128, 128},      {u"SnookerTable\\cushion.png", 2, 32, 32},
        {u"SnookerTable\\shadow.png", -1, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.texture));
        x::H<zo::Texture> texture;
        zo::LoadTexture(texture, c.texture, false, true);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetKind(), zo::Texture::kPlain);
        EXPECT_EQ(texture->GetWidth(), c.width);
        EXPECT_EQ(texture->GetHeight(), c.height);
        // Unbound textures take the properties' "Default", which names no surface here.
        EXPECT_EQ(map.GetSurfaceId(c.texture), c.surface);
    }
    for (const char16_t* ball : datagen::kBallTextures) {
        SCOPED_TRACE(x::ToNarrow(ball));
        x::H<zo::Texture> texture;
        zo::LoadTexture(texture, ball, false, true);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetKind(), zo::Texture::kPlain);
        EXPECT_EQ(map.GetSurfaceId(ball), 1);
    }
    EXPECT_EQ(program->Errors(), "");
}

TEST_F(Recorded, TheTableSceneBindsToASolverFromTheDescription)
{
    datatest::BoundTableScene t;
    t.Load();
    ASSERT_TRUE(t.bound);
    EXPECT_EQ(program->Errors(), "");

    // The pockets in the cameraman's numbering, at the bed's corners and middles.
    const float w = kHalfWidth, l = kHalfLength;
    const float corners[6][2] = {{-w, 0}, {-w, l}, {-w, -l}, {w, 0}, {w, l}, {w, -l}};
    const std::vector<datagen::PocketShape> shapes = datagen::TablePockets();
    ASSERT_EQ(t.solver->GetPocketCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        g::FixedVector position;
        g::Fixed in, out;
        std::vector<g::FixedVector> left, right;
        x::H<zo::Spline> fall;
        t.solver->GetPocket(i, position, in, out, left, right, fall);
        EXPECT_NEAR(g::FixedToFloat(position.x), corners[i][0], 0.04f);
        EXPECT_NEAR(g::FixedToFloat(position.z), corners[i][1], 0.04f);
        EXPECT_EQ(in, g::FloatToFixed(shapes[size_t(i)].inRadius));
        EXPECT_EQ(out, g::FloatToFixed(shapes[size_t(i)].outRadius));
        EXPECT_FALSE(left.empty());
        EXPECT_FALSE(right.empty());
        ASSERT_NE(fall, nullptr);
        EXPECT_LT(fall->GetDirection(0).y, -0.9f) << "the fall path heads down";
    }

    // The balls: cue ball, fifteen reds, yellow to black, every one taken by the solver.
    const std::vector<int> types = ExpectedTypes();
    const std::vector<datagen::BallPlace> places = datagen::StartingBalls();
    ASSERT_EQ(t.balls.size(), types.size());
    ASSERT_EQ(t.solver->GetBallCount(), kBallCount);
    for (size_t i = 0; i < t.balls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.balls[i]->Type, types[i]);
        EXPECT_EQ(places[i].type, types[i]);
        EXPECT_EQ(t.balls[i]->GetSolverIndex(), int(i));
        EXPECT_EQ(t.balls[i]->GetState(), 0);
        float at[3];
        t.solver->GetBallPosition(int(i), at);
        EXPECT_NEAR(at[0], places[i].x, 1e-4f);
        EXPECT_NEAR(at[1], kBallRadius, 1e-4f);
        EXPECT_NEAR(at[2], places[i].z, 1e-4f);
        // The shadow was taken over; the sphere stays on the ball's node and turns with it.
        const zo::NodeList& left = t.balls[i]->GetNode()->GetChildren();
        ASSERT_EQ(left.size(), 1u) << "the shadow was taken over";
        auto* sphere = dynamic_cast<zo::MeshNode*>(left.front().GetPtr());
        ASSERT_NE(sphere, nullptr);
        EXPECT_EQ(dynamic_cast<zo::MeshNode*>(t.balls[i]->GetNode()), nullptr) << "the ball's node draws nothing";
        EXPECT_NE(ParamNamed(FirstMaterial(*sphere), u"g_vBallColor"), nullptr);
    }
    // The reds' rows as the short and the mini game cut them.
    int rows[3] = {};
    for (size_t i = 0; i < places.size(); ++i)
        if (types[i] == 1)
            ++rows[places[i].z <= kMiniGameLastRowZ ? 0 : places[i].z <= kShortGameLastRowZ ? 1 : 2];
    EXPECT_EQ(rows[0], 6);
    EXPECT_EQ(rows[1], 4);
    EXPECT_EQ(rows[2], 5);

    EXPECT_TRUE(t.cue->GetNode()->GetChildren().empty()) << "the ghost ball was taken over";
    EXPECT_EQ(t.pointer->state, g::BallPointer::Hidden);
    EXPECT_FLOAT_EQ(t.solver->fSideHeight, kRailHeight);
}

} // namespace
