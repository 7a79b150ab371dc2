#pragma once
// A snooker table scene written with the engine's own scene writer and read back, from
// the geometry of PhysicsTable.h: six pockets with spline children A, B, C (the jaws and
// the drop) and an "arc", 22 balls with shadow children, the cue with its ghost ball and
// the ball pointer, each node carrying its game object as inline props. Options leave out
// or add parts, for the binding failures. Header-only: the suites that use it link the
// table library; the support library does not.
#include "base/xFormat.h"
#include "base/xMemoryStream.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoSplineNode.h"
#include "tests/support/PhysicsTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

// The ball types in the order of StartingSpots: cue ball, 15 reds, yellow to black.
inline std::vector<int> StartingTypes()
{
    std::vector<int> types = {0};
    types.insert(types.end(), 15, 1);
    for (int t = 2; t <= 7; ++t)
        types.push_back(t);
    return types;
}

struct TableSceneOptions {
    std::vector<BallSpot> balls = StartingSpots();
    std::vector<int> types = StartingTypes();
    bool shadows = true;
    float shadowDrop = 0.025f;            // the shadow's distance below the ball centre
    bool ballControls = true;             // false: ball nodes without a matrix controller
    // The spline children of each pocket in child order: 0 and 1 the jaws, 2 the drop.
    std::vector<int> pocketSplines = {0, 1, 2};
    bool arcs = true;
    bool pocketControls = true;
    bool cue = true;
    bool cueGhost = true;
    bool pointer = true;
    // The mesh of the balls, the cue, the pointer and the ghost, and its one material;
    // none: plain mesh nodes.
    zo::FilteredMeshManager* ballMesh = nullptr;
    zo::Material* ballMaterial = nullptr;
    bool ghostMesh = true;                // false: the ghost ball drawn by nothing
    // "Cloth": a mesh of the unit cube (half size 0.5) stretched over the bed, its top at
    // y = 0, with its own material; none: no cloth.
    zo::FilteredMeshManager* clothMesh = nullptr;
    zo::Material* clothMaterial = nullptr;
    // Runs on the scene before it is written, for parts no option covers.
    std::function<void(zo::Scene&)> edit;
};

inline x::Matrix4x4 TableTranslation(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// A node of the kind with its maxName under "SnookerTable", a matrix controller at the
// place when asked for one, and the props.
template <class N = zo::Node>
x::H<N> TableNode(const std::u16string& name, const x::Matrix4x4& place, bool control = true,
                  const std::u16string& props = {})
{
    x::H<N> node(new N);
    node->name = name;
    node->maxName = u"SnookerTable\\" + name;
    node->props = props;
    if (control) {
        node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
        node->GetControl()->SetMatrix(place);
    }
    return node;
}

// A broken line as a curve of straight pieces, its points relative to the origin given.
inline x::H<zo::SplineNode> TableSplineNode(const std::u16string& name, const std::vector<zo::Spline::Point>& points,
                                            float ox, float oz, const std::u16string& type = {})
{
    using Curve = zo::SplineNode::Curve;
    x::H<Curve> curve(new Curve);
    curve->keys.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const zo::Spline::Point p{points[i].x - ox, points[i].y, points[i].z - oz};
        curve->keys[i].time = float(i);
        curve->keys[i].value = p;
        curve->keys[i].in = p;
        curve->keys[i].out = p;
    }
    curve->PreCalc();
    x::H<zo::SplineNode> node = TableNode<zo::SplineNode>(name, x::Matrix4x4::Identity);
    node->type = type;
    node->SetCurve(curve.GetPtr());
    return node;
}

inline void GiveMesh(zo::MeshNode& node, const TableSceneOptions& o)
{
    if (!o.ballMesh)
        return;
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMeshManager(o.ballMesh);
    instance->SetMaterial(o.ballMaterial);
    node.AddInstance(instance.GetPtr());
}

// The mouth of a pocket: a half circle of its outer radius on the bed side.
inline std::vector<zo::Spline::Point> PocketArc(const PocketShape& p)
{
    std::vector<zo::Spline::Point> points;
    const float toward = std::atan2(-p.cx, -p.cz);
    for (int i = 0; i <= 8; ++i) {
        const float a = toward - 1.5707963f + float(i) * 3.14159265f / 8.0f;
        points.push_back({p.cx + p.outer * std::sin(a), 0.0f, p.cz + p.outer * std::cos(a)});
    }
    return points;
}

inline x::H<zo::Scene> BuildTableScene(const TableSceneOptions& o = {})
{
    x::H<zo::Scene> scene(new zo::Scene);
    scene->fileName = u"SnookerTable\\scene.sff";
    zo::Node* root = scene->GetRoot();
    const std::vector<PocketShape> pockets = TablePocketShapes();
    for (size_t i = 0; i < pockets.size(); ++i) {
        const PocketShape& p = pockets[i];
        const std::u16string name = u"Pocket" + std::u16string(1, char16_t(u'1' + i));
        x::H<zo::Node> node = TableNode(name, TableTranslation(p.cx, 0, p.cz), o.pocketControls,
                                        x::FormatString(u"<SnookerPocket InRadius=\"%g\" OutRadius=\"%g\"/>",
                                                        double(p.capture), double(p.outer)));
        const std::vector<zo::Spline::Point>* lines[3] = {&p.leftJaw, &p.rightJaw, &p.drop};
        for (size_t s = 0; s < o.pocketSplines.size(); ++s)
            node->AddChild(TableSplineNode(name + u"\\" + std::u16string(1, char16_t(u'A' + s)),
                                           *lines[o.pocketSplines[s] % 3], p.cx, p.cz)
                               .GetPtr());
        if (o.arcs)
            node->AddChild(TableSplineNode(name + u"\\Arc", PocketArc(p), p.cx, p.cz, u"arc").GetPtr());
        root->AddChild(node.GetPtr());
    }
    for (size_t i = 0; i < o.balls.size(); ++i) {
        const std::u16string name = x::FormatString(u"Ball%02d", int(i));
        const int type = i < o.types.size() ? o.types[i] : 1;
        x::H<zo::MeshNode> ball = TableNode<zo::MeshNode>(
            name, TableTranslation(o.balls[i].x, kBallRadius, o.balls[i].z), o.ballControls,
            x::FormatString(u"<SnookerBall Type=\"%d\"/>", type));
        GiveMesh(*ball, o);
        if (o.shadows)
            ball->AddChild(TableNode(name + u"\\Shadow", TableTranslation(0, -o.shadowDrop, 0)).GetPtr());
        root->AddChild(ball.GetPtr());
    }
    if (o.cue) {
        x::H<zo::MeshNode> cue = TableNode<zo::MeshNode>(u"Cue", x::Matrix4x4::Identity, true, u"<SnookerCue/>");
        GiveMesh(*cue, o);
        if (o.cueGhost) {
            x::H<zo::MeshNode> ghost = TableNode<zo::MeshNode>(u"Cue\\Ghost", x::Matrix4x4::Identity);
            if (o.ghostMesh)
                GiveMesh(*ghost, o);
            cue->AddChild(ghost.GetPtr());
        }
        root->AddChild(cue.GetPtr());
    }
    if (o.pointer) {
        x::H<zo::MeshNode> pointer =
            TableNode<zo::MeshNode>(u"Pointer", TableTranslation(0, 0.1f, 0), true, u"<BallPointer/>");
        GiveMesh(*pointer, o);
        root->AddChild(pointer.GetPtr());
    }
    if (o.clothMesh) {
        constexpr float kClothThickness = 0.02f;
        x::Matrix4x4 place = TableTranslation(0, -kClothThickness / 2, 0);
        place.m[0][0] = 2 * kHalfWidth, place.m[1][1] = kClothThickness, place.m[2][2] = 2 * kHalfLength;
        x::H<zo::MeshNode> cloth = TableNode<zo::MeshNode>(u"Cloth", place);
        x::H<zo::MeshInstance> instance(new zo::MeshInstance);
        instance->SetMeshManager(o.clothMesh);
        instance->SetMaterial(o.clothMaterial);
        cloth->AddInstance(instance.GetPtr());
        root->AddChild(cloth.GetPtr());
    }
    if (o.edit)
        o.edit(*scene);
    return scene;
}

inline std::vector<uint8_t> WriteSceneBytes(zo::Scene& scene)
{
    x::H<x::mStream> stream(new x::mStream);
    zo::SaveSceneFile(&scene, stream.GetPtr(), scene.fileName);
    return std::vector<uint8_t>(stream->buffer, stream->buffer + stream->size);
}

inline std::vector<uint8_t> WriteTableScene(const TableSceneOptions& o = {})
{
    x::H<zo::Scene> scene = BuildTableScene(o);
    return WriteSceneBytes(*scene);
}

// The written scene read back, its world matrices updated.
inline x::H<zo::Scene> LoadTableScene(const TableSceneOptions& o = {})
{
    const std::vector<uint8_t> bytes = WriteTableScene(o);
    x::H<x::Stream> stream(new x::mStream(bytes.data(), static_cast<uint32_t>(bytes.size()), false));
    x::H<zo::Scene> scene = zo::LoadSceneFile(stream.GetPtr(), u"SnookerTable\\scene.sff");
    if (scene)
        scene->GetRoot()->Update();
    return scene;
}

// The game-scene side: the table's object file, the game scene whose node carries it,
// the line-up scene and the two effects whose colour parameters the table keeps.

// The effects of the cloth and of the balls, by the file names the table looks for.
constexpr const char* kClothEffectName = "diffuse_lm_snooker.fx";
constexpr const char* kBallEffectName = "diffuse_gloss_add_ver2.fx";

// An effect that draws in one flat colour, its four-float parameter of that name (the
// material's value), through a pixel shader both the recording and the OpenGL device run.
inline std::string FlatColourEffect(const std::string& parameter, float r, float g, float b)
{
    return "float4x4 place : matWorldViewProj;\n"
           "float4 " + parameter + " < string Scope = \"Material\"; > = {" + std::to_string(r) + ", " +
           std::to_string(g) + ", " + std::to_string(b) + ", 1};\n"
           "float4 Vs(float4 position : POSITION) : POSITION { return mul(position, place); }\n"
           "float4 Ps() : COLOR { return " + parameter + "; }\n"
           "technique Flat { pass P { CullMode = NONE; ZEnable = TRUE; ZWriteEnable = TRUE; "
           "VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }\n";
}

// The "SnookerTable" object: its folder, the attributes given and the "SnookerSolver"
// child with the constants of PhysicsTable.h.
inline std::u16string TableObjectXml(const std::u16string& folder, const std::u16string& attributes = {})
{
    return u"<SnookerTable SnookerTableFolderName=\"" + folder + u"\" " + attributes + u">\n"
           u"  <SnookerSolver>\n" +
           x::FormatString(u"    <SnookerSolver TableLength=\"%g\" TableWidth=\"%g\" BallRadius=\"%g\" BallMass=\"0.14\" "
                           u"BallTableFrictionConst=\"0.2\" BallBallFrictionConst=\"0.05\" "
                           u"BallCushionFrictionConst=\"0.2\" TableSpeedConst=\"80\" MaxKickAccLow=\"1000\" "
                           u"MaxKickAccMiddle=\"2500\" MaxKickAccHigh=\"4000\" SideImpulseFromSideSpin=\"0.5\"/>\n",
                           double(2 * kHalfLength), double(2 * kHalfWidth), double(kBallRadius)) +
           u"  </SnookerSolver>\n</SnookerTable>\n";
}

// The game scene "scene\scene.sff": one node "Table" whose props name the table's object file.
inline std::vector<uint8_t> WriteGameScene(const std::u16string& propsFile)
{
    x::H<zo::Scene> scene(new zo::Scene);
    scene->fileName = u"scene\\scene.sff";
    x::H<zo::Node> node(new zo::Node);
    node->name = u"Table";
    node->maxName = u"Table";
    node->props = propsFile;
    scene->GetRoot()->AddChild(node.GetPtr());
    return WriteSceneBytes(*scene);
}

// "SnookerTable\Balls_LineUp.SFF": a ball node of each type at its spot, in that order.
inline std::vector<uint8_t> WriteLineUpScene(const std::vector<int>& types, const std::vector<BallSpot>& spots)
{
    x::H<zo::Scene> scene(new zo::Scene);
    scene->fileName = u"SnookerTable\\Balls_LineUp.SFF";
    for (size_t i = 0; i < types.size() && i < spots.size(); ++i) {
        const std::u16string name = x::FormatString(u"LineUp%02d", int(i));
        scene->GetRoot()->AddChild(TableNode(name, TableTranslation(spots[i].x, kBallRadius, spots[i].z), true,
                                             x::FormatString(u"<SnookerBall Type=\"%d\"/>", types[i]))
                                       .GetPtr());
    }
    return WriteSceneBytes(*scene);
}

// The game objects of a kind on the nodes under root, in node order.
template <class T>
std::vector<T*> TableObjects(zo::Node* root)
{
    std::vector<T*> found;
    std::function<void(zo::Node*)> walk = [&](zo::Node* node) {
        if (T* object = x::DynamicCast<T>(node->GetNodeControl()))
            found.push_back(object);
        for (const x::H<zo::Node>& child : node->GetChildren())
            walk(child.GetPtr());
    };
    walk(root);
    return found;
}

} // namespace test
