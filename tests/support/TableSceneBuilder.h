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
    if (o.edit)
        o.edit(*scene);
    return scene;
}

inline std::vector<uint8_t> WriteTableScene(const TableSceneOptions& o = {})
{
    x::H<zo::Scene> scene = BuildTableScene(o);
    x::H<x::mStream> stream(new x::mStream);
    zo::SaveSceneFile(scene.GetPtr(), stream.GetPtr(), scene->fileName);
    return std::vector<uint8_t>(stream->buffer, stream->buffer + stream->size);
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
