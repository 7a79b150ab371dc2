/*
 * Checks a spline node, which holds a curve in its own space, the same curve moved into the world
 * and a broken line sampled from it at a tolerance. The tests follow the line from the first
 * rendering or request through moves, saving, loading and cloning, up to a world matrix that
 * cannot be used. Arc and PathNode supply one two-key path, so that moved points can be worked out
 * by hand, and Sampled makes the line to compare with.
 */
#include "SceneFixtures.h"

#include "engine/anim/zoSplineCurve.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/zoSplineNode.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/RecordingDebugPanel.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SffBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace scenetest;
using Curve = zo::SplineNode::Curve;

// An arch from (0, 0, 0) to (10, 0, 0). The in and out values are points, not offsets from their
// key: the second key's in lies at (10, 10, 0), straight above its value, and moving the node
// shifts them like the values.
x::H<Curve> Arc()
{
    x::H<Curve> curve(new Curve);
    curve->keys.resize(2);
    curve->keys[0].time = 0;
    curve->keys[0].value = {0, 0, 0};
    curve->keys[0].in = {0, 0, 0};
    curve->keys[0].out = {0, 10, 0};
    curve->keys[1].time = 1;
    curve->keys[1].value = {10, 0, 0};
    curve->keys[1].in = {10, 10, 0};
    curve->keys[1].out = {10, 0, 0};
    curve->PreCalc();
    return curve;
}

// The matrix control is there so that a test can move the node with SetMatrix. Without a curve
// only the name and the control are set.
x::H<zo::SplineNode> PathNode(bool withCurve = true)
{
    x::H<zo::SplineNode> node(new zo::SplineNode);
    node->name = u"path";
    node->SetControl(new zo::MatrixC);
    if (withCurve)
        node->SetCurve(Arc().GetPtr());
    return node;
}

// Makes a separate line and leaves the node's own alone, which lets it serve as the reference. The
// node needs a curve, since MakeWorldBrokenLine gives null without one.
std::vector<V3> Sampled(const zo::SplineNode& node, float tolerance)
{
    return node.MakeWorldBrokenLine(tolerance)->GetPoints();
}

TEST(SplineNode, TheFirstRenderingBuildsTheLineAtATenthAndAMoveRebuildsItWithTheLastTolerance)
{
    test::ConsoleValuesTable values;
    // With drawing switched off, RenderSelf still has to build the line.
    values.SetBool(u"gfx:DrawSplines", false);
    x::H<zo::SplineNode> node = PathNode();
    EXPECT_EQ(node->GetBrokenLine(), nullptr);
    node->RenderSelf();
    zo::Spline* line = node->GetBrokenLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(node->GetTolerance(), 0.1f);
    const std::vector<V3> coarse = line->GetPoints();
    EXPECT_EQ(coarse, Sampled(*node, 0.1f));

    // A line that already exists is handed back as it is: only the new tolerance is stored, and
    // the points stay coarse until the node moves.
    EXPECT_EQ(node->BuildBrokenLine(0.01f), line);
    EXPECT_EQ(node->GetTolerance(), 0.01f);
    EXPECT_EQ(line->GetPoints(), coarse);

    node->GetControl()->SetMatrix(nodetest::Translate(0, 0, 5));
    node->Update();
    EXPECT_EQ(node->GetBrokenLine(), line);
    // The move resamples the line in the same object, so the pointer taken above stays good, and
    // uses the 0.01 stored before it.
    EXPECT_EQ(line->GetPoints(), Sampled(*node, 0.01f));
    EXPECT_GT(line->GetPoints().size(), coarse.size());
    EXPECT_EQ(line->GetPoints().front(), (V3{0, 0, 5}));
    // The world curve follows, the curve stays.
    EXPECT_EQ(node->GetWorldCurve()->keys[1].value, (V3{10, 0, 5}));
    EXPECT_EQ(node->GetWorldCurve()->keys[0].out, (V3{0, 10, 5}));
    EXPECT_EQ(node->GetCurve()->keys[1].value, (V3{10, 0, 0}));

    // A node that did not move keeps its line.
    const std::vector<V3> moved = line->GetPoints();
    // Stores 0.5, but the update after it finds no movement and leaves the points sampled at 0.01.
    node->BuildBrokenLine(0.5f);
    node->Update();
    EXPECT_EQ(line->GetPoints(), moved);
}

// The two ways to get a line differ here: MakeWorldBrokenLine returns null, BuildBrokenLine
// throws. RenderSelf must do neither harm nor drawing, even with drawing switched on.
TEST(SplineNode, WithoutACurveThereIsNoLineAndNothingToDraw)
{
    x::H<zo::SplineNode> node = PathNode(false);
    EXPECT_FALSE(node->MakeWorldBrokenLine(0.1f));
    try {
        node->BuildBrokenLine(0.1f);
        ADD_FAILURE();
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"Can`t construct broken line!!!");
    }
    test::ConsoleValuesTable values;
    values.SetBool(u"gfx:DrawSplines", true);
    test::RecordingDebugPanel panel;
    EXPECT_NO_THROW(node->RenderSelf());
    EXPECT_TRUE(panel.lines.empty());
    // With a curve the line is drawn.
    PathNode()->RenderSelf();
    EXPECT_FALSE(panel.lines.empty());
}

// Only the curve comes back from the file. The source had a line when it was saved, but the loaded
// node has none until BuildBrokenLine is called.
TEST(SplineNode, SavedAndLoadedKeepsTheCurveAndBuildsTheLineWhenAsked)
{
    zo::Scene scene;
    x::H<zo::SplineNode> path = PathNode();
    path->saveable = false;   // written all the same
    path->BuildBrokenLine(0.2f);
    scene.GetRoot()->AddChild(path.GetPtr());
    x::H<zo::SplineNode> bare = PathNode(false);
    bare->name = u"bare";
    scene.GetRoot()->AddChild(bare.GetPtr());

    x::H<zo::Scene> again = Loaded(Saved(scene));
    // Both nodes must be there, the one marked as not saveable too. They keep the order in which
    // they were added, so index 0 is the path and index 1 the bare node.
    ASSERT_EQ(again->GetRoot()->GetChildren().size(), 2u);
    auto* loaded = dynamic_cast<zo::SplineNode*>(again->GetRoot()->GetChildren()[0].GetPtr());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name, u"path");
    ASSERT_NE(loaded->GetCurve(), nullptr);
    ASSERT_EQ(loaded->GetCurve()->keys.size(), 2u);
    EXPECT_EQ(loaded->GetCurve()->keys[0].out, (V3{0, 10, 0}));
    EXPECT_EQ(loaded->GetWorldCurve()->keys[1].value, (V3{10, 0, 0}));
    EXPECT_EQ(loaded->GetBrokenLine(), nullptr);
    // The same curve and tolerance give exactly the same points, so no margin is needed.
    EXPECT_EQ(loaded->BuildBrokenLine(0.2f)->GetPoints(), path->GetBrokenLine()->GetPoints());

    auto* noCurve = dynamic_cast<zo::SplineNode*>(again->GetRoot()->GetChildren()[1].GetPtr());
    ASSERT_NE(noCurve, nullptr);
    EXPECT_EQ(noCurve->GetCurve(), nullptr);

    // A copy has a line of its own, built with the source's tolerance.
    x::H<zo::SplineNode> copy(static_cast<zo::SplineNode*>(path->Clone()));
    ASSERT_NE(copy->GetBrokenLine(), nullptr);
    EXPECT_NE(copy->GetBrokenLine(), path->GetBrokenLine());
    EXPECT_NE(copy->GetCurve(), path->GetCurve());
    EXPECT_EQ(copy->GetBrokenLine()->GetPoints(), path->GetBrokenLine()->GetPoints());
}

// Returns a copy of the bytes that the function wrote to a memory stream. It takes a plain
// function pointer, so a lambda passed to it cannot capture.
Bytes Payload(void (*write)(x::Stream&))
{
    x::H<x::mStream> stream(new x::mStream);
    write(*stream);
    return Bytes(stream->buffer, stream->buffer + stream->size);
}

TEST(SplineNode, AStoredLineIsRebuiltFromTheCurveWithItsOwnTolerance)
{
    // Static, because the lambda below may not capture and can still use a static local.
    static x::H<Curve> curve = Arc();
    const Bytes curveBytes = Payload([](x::Stream& s) { curve->WriteBinary(s); });
    const Bytes lineBytes = Payload([](x::Stream& s) {
        zo::Spline line;
        // These two points do not lie on the arc. If loading kept them, the comparison with
        // Sampled would fail; only the 0.05 may survive.
        line.SetPoints({{1, 1, 1}, {2, 2, 2}});
        line.m_fEpsilon = 0.05f;
        line.Write(s);
    });
    test::SffBuilder b;
    // The scene holds the spline node, which holds two chunks side by side: the curve, closed on
    // this line, and the line. The last three Close calls end the line, the node and the scene.
    b.Id(zo::SceneID).Id(zo::SplineNodeID).Id(zo::SplineID).Raw(curveBytes).Close();
    b.Id(zo::BrokenLineID).Raw(lineBytes).Close().Close().Close();
    x::H<zo::Node> node = LoadedNode(b.Build());
    auto* path = dynamic_cast<zo::SplineNode*>(node.GetPtr());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetTolerance(), 0.05f);
    ASSERT_NE(path->GetBrokenLine(), nullptr);
    EXPECT_EQ(path->GetBrokenLine()->GetPoints(), Sampled(*path, 0.05f));

    try {   // 999 is no chunk's id
        LoadedNode(test::SffBuilder().Id(zo::SceneID).Id(zo::SplineNodeID).Id(999).Close().Close().Build());
        ADD_FAILURE();
    } catch (const x::Exception& e) {
        EXPECT_NE(e.GetText().find(u"Invalid child of SplineNode"), std::u16string::npos);
    }
    // A spline node as a child chunk of a plain node.
    x::H<zo::Node> parent = LoadedNode(
        test::SffBuilder().Id(zo::SceneID).Id(zo::NodeID).Id(zo::SplineNodeID).Close().Close().Close().Build());
    ASSERT_EQ(parent->GetChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<zo::SplineNode*>(parent->GetChildren()[0].GetPtr()), nullptr);
}

// An unusable matrix must not throw out of the scene's update, change the path or stop the nodes
// after it. The log gets one report, not one for each frame.
TEST(SplineNode, AWorldMatrixThatCannotMoveThePathIsLoggedOnceAndTheFrameGoesOn)
{
    test::LogCapture log;
    zo::Scene scene;
    x::H<zo::SplineNode> path = PathNode();
    path->BuildBrokenLine(0.1f);
    x::H<zo::Node> after(new zo::Node);
    after->SetControl(new zo::MatrixC);
    scene.GetRoot()->AddChild(path.GetPtr());
    scene.GetRoot()->AddChild(after.GetPtr());
    // Puts the path at a known good place first; the line and the keys copied below are what the
    // bad matrices must leave untouched.
    path->GetControl()->SetMatrix(nodetest::Translate(0, 0, 5));
    scene.Update();
    const std::vector<V3> line = path->GetBrokenLine()->GetPoints();
    const auto keys = path->GetWorldCurve()->keys;

    // Every point's w is 0, then only the second key's: neither moves anything.
    x::Matrix4x4 flat = x::Matrix4x4::Zero;
    x::Matrix4x4 tilted = nodetest::Translate(0, 0, 5);
    // The first key has x = 0 and gets w = 1, the second has x = 10 and gets 1 - 10 / 10 = 0. One
    // usable key is not enough to move the path.
    tilted.m[0][3] = -0.1f;   // w = 1 - x / 10
    float z = 7;
    for (const x::Matrix4x4& matrix : {flat, tilted}) {
        // 8 in the first pass and 9 in the second, so each pass proves that the later node moved
        // in that very update.
        z += 1;
        path->GetControl()->SetMatrix(matrix);
        after->GetControl()->SetMatrix(nodetest::Translate(1, 2, z));
        EXPECT_NO_THROW(scene.Update());
        EXPECT_EQ(path->GetBrokenLine()->GetPoints(), line);
        EXPECT_EQ(path->GetWorldCurve()->keys[0].value, keys[0].value);
        EXPECT_EQ(path->GetWorldCurve()->keys[1].out, keys[1].out);
        EXPECT_EQ(after->GetWorldMatrix().m[3][2], z);   // the node after it still moved
    }
    size_t reports = 0;
    // rfind from position 0 matches only at the start of the text, and each match adds 1.
    for (const std::u16string& text : log.Lines())
        reports += text.rfind(u"^1Node 'path': its world matrix cannot be used (", 0) == 0;
    EXPECT_EQ(reports, 1u) << log.Text();

    // A usable matrix moves it again.
    path->GetControl()->SetMatrix(nodetest::Translate(0, 3, 0));
    scene.Update();
    // Worked out from the node's own curve: (10, 0, 0) plus (0, 3, 0). Had the move been added to
    // the last world curve, z would still be 5.
    EXPECT_EQ(path->GetWorldCurve()->keys[1].value, (V3{10, 3, 0}));
    EXPECT_EQ(path->GetBrokenLine()->GetPoints().front(), (V3{0, 3, 0}));
}

} // namespace
