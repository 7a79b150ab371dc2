/*
 * Builds three scenes as trees of engine nodes and passes each tree to SavedScene, which returns
 * the finished file. The table scene takes its shapes from the mesh makers and the places of its
 * pockets, balls and lamps from the table description, so that it agrees with the other generated
 * files drawn from the same lists. A node that stands for a game object carries a props text
 * saying which one it is. The ball mesh is made once, before the balls and the cue, because both
 * use it.
 */
#include "tools/datagen/table_scene.h"

#include "base/xFormat.h"
#include "base/xMemoryStream.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/devices/zoTexture.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectScalarParam.h"
#include "engine/render/zoEffectTextureParam.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoFilteredMeshManager.h"
#include "engine/scene/zoLight.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoSplineNode.h"
#include "tools/datagen/table/table_description.h"
#include "tools/datagen/table_meshes.h"
#include "tools/datagen/scene_parts.h"
#include "tools/datagen/table_textures.h"

#include <cmath>
#include <utility>

namespace datagen {

const char16_t* const kTableEffects[8] = {
    u"SnookerTable\\diffuse_lm_snooker.fx", u"SnookerTable\\diffuse_gloss_add_ver2.fx", u"SnookerTable\\wood.fx",
    u"SnookerTable\\cushion.fx",           u"SnookerTable\\shadow.fx",                u"SnookerTable\\ghost.fx",
    u"SnookerTable\\pointer.fx",           u"SnookerTable\\cue.fx",
};

namespace {

using Point = zo::Spline::Point;
using Colour = x::Color4_<float>;

// Each value is an index into kTableEffects, so kWoodEffect, 2, picks wood.fx. The two lists must
// keep the same order: a name moved in one alone gives materials the wrong effect.
enum TableEffect { kClothEffect, kBallEffect, kWoodEffect, kCushionEffect, kShadowEffect, kGhostEffect, kPointerEffect, kCueEffect };

// The cloth's colour until the table sets its own.
const Colour kClothColour(0.16f, 0.52f, 0.22f, 1.0f);
// The shadow's centre sits this far above the cloth, so that the cloth never hides it.
constexpr float kShadowLift = 0.001f;

x::H<zo::Material> MakeMaterial(TableEffect which) { return EffectMaterial(kTableEffects[which]); }

// A broken line as a curve of straight pieces, its points relative to the origin given.
x::H<zo::SplineNode> LineNode(const std::u16string& name, const std::vector<Point>& points, float ox, float oz,
                              const std::u16string& type = {})
{
    x::H<zo::SplineNode::Curve> curve(new zo::SplineNode::Curve);
    curve->keys.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Point p{points[i].x - ox, points[i].y, points[i].z - oz};
        // Time is the point's index, so every piece takes one unit however long it is: three
        // points run from 0 to 2.
        curve->keys[i].time = float(i);
        // Both handles lie on the key's own point, so nothing bends the line between two keys.
        curve->keys[i].value = p;
        curve->keys[i].in = p;
        curve->keys[i].out = p;
    }
    curve->PreCalc();
    x::H<zo::SplineNode> node = PlacedNode<zo::SplineNode>(name, x::Matrix4x4::Identity);
    node->type = type;
    node->SetCurve(curve.GetPtr());
    return node;
}

// The mouth's outline for the aiming queries: a half circle of the outer radius on the
// bed's side of the pocket.
std::vector<Point> MouthArc(const PocketShape& p)
{
    std::vector<Point> points;
    // The angle from the pocket to the bed's centre, measured from +z toward +x, which is why x
    // takes the sine and z the cosine below. For a pocket at cx > 0, cz = 0 it is -90 degrees, and
    // the arc runs from -180 through -90, the point nearest the centre, to 0.
    const float toward = std::atan2(-p.cx, -p.cz);
    // Nine points for eight steps of 22.5 degrees, so that both ends of the half circle are
    // included.
    for (int i = 0; i <= 8; ++i) {
        const float a = toward - 1.5707963f + float(i) * 3.14159265f / 8.0f;
        points.push_back({p.cx + p.outRadius * std::sin(a), 0.0f, p.cz + p.outRadius * std::cos(a)});
    }
    return points;
}

// Each pocket is a node at its centre with four curves below it. The description gives the curves
// in table coordinates, so LineNode takes the centre off them; without that the node's translation
// would count twice. The number in the name is the pocket's index in TablePockets, the same order
// in which MakeCameramanFile fills its pocket eyes.
void AddPockets(zo::Node& root)
{
    const std::vector<PocketShape> pockets = TablePockets();
    for (size_t i = 0; i < pockets.size(); ++i) {
        const PocketShape& p = pockets[i];
        const std::u16string name = x::FormatString(u"Pocket%d", int(i));
        x::H<zo::Node> node = PlacedNode(name, Translation(p.cx, 0, p.cz),
                                         x::FormatString(u"<SnookerPocket InRadius=\"%g\" OutRadius=\"%g\"/>",
                                                         double(p.inRadius), double(p.outRadius)));
        node->AddChild(LineNode(name + u"\\A", p.jawA, p.cx, p.cz).GetPtr());
        node->AddChild(LineNode(name + u"\\B", p.jawB, p.cx, p.cz).GetPtr());
        node->AddChild(LineNode(name + u"\\C", p.drop, p.cx, p.cz).GetPtr());
        node->AddChild(LineNode(name + u"\\Arc", MouthArc(p), p.cx, p.cz, u"arc").GetPtr());
        root.AddChild(node.GetPtr());
    }
}

// One material a ball colour, shared by the balls of that colour. A ball's colour lies in
// its texture; its colour parameter is the cloth's, which the ball reflects underneath,
// and which the table sets together with the cloth's.
std::vector<x::H<zo::Material>> BallMaterials()
{
    std::vector<x::H<zo::Material>> materials;
    // Runs in the order of a ball's Type, as kBallTextures does, because AddBalls picks a material
    // by using the type as the index.
    for (int type = 0; type < 8; ++type) {
        x::H<zo::Material> material = MakeMaterial(kBallEffect);
        AddColour(*material, u"g_vBallColor", kClothColour);
        AddTexture(*material, u"g_texBall", kBallTextures[type]);
        materials.push_back(material);
    }
    return materials;
}

// Balls are numbered by their index in StartingBalls, the list from which MakeDefaultBallPositions
// also writes its places, so Ball05 and the sixth saved place belong together. All shadows share
// one mesh and one material, and all spheres share the mesh passed in; only the sphere's material
// differs by colour.
void AddBalls(zo::Node& root, zo::FilteredMeshManager* ballMesh)
{
    const std::vector<x::H<zo::Material>> materials = BallMaterials();
    x::H<zo::FilteredMeshManager> shadowMesh(new zo::FilteredMeshManager(MakeShadowMesh()));
    x::H<zo::Material> shadowMaterial = MakeMaterial(kShadowEffect);
    const std::vector<BallPlace> balls = StartingBalls();
    for (size_t i = 0; i < balls.size(); ++i) {
        const BallPlace& b = balls[i];
        const std::u16string name = x::FormatString(u"Ball%02d", int(i));
        // The table takes a ball's own node as the ball and looks no further into it for
        // colour parameters: the sphere hangs below it, after the shadow, which the ball
        // takes as its first child.
        x::H<zo::Node> ball = PlacedNode(name, Translation(b.x, table::kBallRadius, b.z),
                                         x::FormatString(u"<SnookerBall Type=\"%d\"/>", b.type));
        // The ball's node is at the height of its centre, one radius up, so the shadow goes down
        // by that radius less the lift and ends 0.001 above the cloth.
        x::H<zo::MeshNode> shadow =
            PlacedNode<zo::MeshNode>(name + u"\\Shadow", Translation(0, kShadowLift - table::kBallRadius, 0));
        AddMesh(*shadow, shadowMesh.GetPtr(), shadowMaterial.GetPtr());
        ball->AddChild(shadow.GetPtr());
        x::H<zo::MeshNode> sphere = PlacedNode<zo::MeshNode>(name + u"\\Sphere", x::Matrix4x4::Identity);
        // The type is not checked here: the description must keep it within 0 to 7.
        AddMesh(*sphere, ballMesh, materials[size_t(b.type)].GetPtr());
        ball->AddChild(sphere.GetPtr());
        root.AddChild(ball.GetPtr());
    }
}

void AddCue(zo::Node& root, zo::FilteredMeshManager* ballMesh)
{
    x::H<zo::MeshNode> cue = PlacedNode<zo::MeshNode>(u"Cue", x::Matrix4x4::Identity, u"<SnookerCue/>");
    x::H<zo::FilteredMeshManager> cueMesh(new zo::FilteredMeshManager(MakeCueMesh()));
    AddMesh(*cue, cueMesh.GetPtr(), MakeMaterial(kCueEffect).GetPtr());
    // The ghost is drawn with the balls' own mesh, so it has exactly their size, and differs from
    // them by its effect. As a child of the cue it is placed relative to the cue's node.
    x::H<zo::MeshNode> ghost = PlacedNode<zo::MeshNode>(u"Cue\\Ghost", x::Matrix4x4::Identity);
    AddMesh(*ghost, ballMesh, MakeMaterial(kGhostEffect).GetPtr());
    cue->AddChild(ghost.GetPtr());
    root.AddChild(cue.GetPtr());
}

void AddPointer(zo::Node& root)
{
    // One radius above the cloth, the height at which the centre of a resting ball lies.
    x::H<zo::MeshNode> pointer =
        PlacedNode<zo::MeshNode>(u"BallPointer", Translation(0, table::kBallRadius, 0), u"<BallPointer/>");
    x::H<zo::FilteredMeshManager> mesh(new zo::FilteredMeshManager(MakePointerMesh()));
    AddMesh(*pointer, mesh.GetPtr(), MakeMaterial(kPointerEffect).GetPtr());
    root.AddChild(pointer.GetPtr());
}

// Point lamps whose light fades from full at 1.2 to nothing at 4 (the engine's
// attenuation reads the second and third factor as those distances).
void AddLamps(zo::Node& root)
{
    // The light map is computed from these same lamps, so moving one in the description changes
    // both the lit objects and the light drawn on the cloth.
    const std::vector<Point> lamps = TableLamps();
    for (size_t i = 0; i < lamps.size(); ++i) {
        x::H<zo::Light> light(new zo::Light);
        light->name = x::FormatString(u"Lamp%d", int(i));
        light->maxName = light->name;
        light->SaveLightParams = true;
        pf::D3DLIGHT9& l = light->light->light;
        // Direct3D's number for a point light.
        l.Type = 1;
        l.Diffuse = {0.75f, 0.73f, 0.68f, 1};
        l.Specular = {1, 1, 1, 1};
        l.Ambient = {0.2f, 0.2f, 0.2f, 1};
        l.Range = 6, l.Falloff = 1;
        l.Attenuation0 = 1, l.Attenuation1 = 1.2f, l.Attenuation2 = 4;
        light->offsetPos = {lamps[i].x, lamps[i].y, lamps[i].z};
        // Has the lamp's own x and z at height 0, which is the spot on the bed straight below it.
        light->offsetDir = {lamps[i].x, 0, lamps[i].z};
        root.AddChild(light.GetPtr());
    }
}

} // namespace

GeneratedFile MakeTableScene()
{
    x::H<zo::Scene> scene(new zo::Scene);
    zo::Node& root = *scene->GetRoot();

    // Starts from the same colour constant as the balls' reflection parameter in BallMaterials, so
    // the two match before the table sets its own.
    x::H<zo::Material> cloth = MakeMaterial(kClothEffect);
    AddColour(*cloth, u"g_tableColor", kClothColour);
    root.AddChild(MeshOnlyNode(u"Cloth", MakeClothMesh(), cloth.GetPtr()).GetPtr());
    root.AddChild(MeshOnlyNode(u"Cushions", MakeCushionMesh(), MakeMaterial(kCushionEffect).GetPtr()).GetPtr());
    // Kept in a variable because the rails and the pocket nets share this one material.
    x::H<zo::Material> wood = MakeMaterial(kWoodEffect);
    root.AddChild(MeshOnlyNode(u"Rails", MakeRailMesh(), wood.GetPtr()).GetPtr());
    root.AddChild(MeshOnlyNode(u"PocketNets", MakePocketMesh(), wood.GetPtr()).GetPtr());

    AddPockets(root);
    x::H<zo::FilteredMeshManager> ballMesh(new zo::FilteredMeshManager(MakeBallMesh()));
    AddBalls(root, ballMesh.GetPtr());
    AddCue(root, ballMesh.GetPtr());
    AddPointer(root);
    AddLamps(root);
    return SavedScene(*scene, u"SnookerTable\\scene.sff");
}

// These nodes carry only a place and a Type, with no mesh, shadow or sphere below them. The names
// and the props text follow the same pattern as in AddBalls, but the count is that of LineUpBalls.
GeneratedFile MakeLineUpScene()
{
    x::H<zo::Scene> scene(new zo::Scene);
    const std::vector<BallPlace> balls = LineUpBalls();
    for (size_t i = 0; i < balls.size(); ++i)
        scene->GetRoot()->AddChild(PlacedNode(x::FormatString(u"Ball%02d", int(i)),
                                              Translation(balls[i].x, table::kBallRadius, balls[i].z),
                                              x::FormatString(u"<SnookerBall Type=\"%d\"/>", balls[i].type))
                                       .GetPtr());
    return SavedScene(*scene, u"SnookerTable\\Balls_LineUp.SFF");
}

GeneratedFile MakeGameScene()
{
    x::H<zo::Scene> scene(new zo::Scene);
    // The props text is the path under which MakeTableObjectFile saves the table object; a change
    // to either path must be made in both.
    scene->GetRoot()->AddChild(PlacedNode(u"SnookerTable", x::Matrix4x4::Identity, u"SnookerTable\\table.xml").GetPtr());
    return SavedScene(*scene, u"scene\\scene.sff");
}

} // namespace datagen
