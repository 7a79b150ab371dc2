/*
 * Builds small scenes in memory and saves each as a seed file in the given folder. Most are
 * assembled from live nodes, cells and portals by the helpers and serialised through Written. The
 * camera and portal-point seeds are spelled out chunk by chunk with the builder instead, and the
 * broken-line seed splices a builder chunk into bytes the scene writer produced.
 */
#include "tests/fuzz/scene/SceneSeeds.h"

#include "base/xMemoryStream.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/zoCell.h"
#include "engine/scene/zoPortal.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoSplineNode.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SffBuilder.h"

#include <vector>

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;
using V3 = x::Vector3_<float>;

// Returns a copy of the bytes, because the stream and its buffer go away with the handle.
Bytes Written(zo::Scene& scene)
{
    x::H<x::mStream> stream(new x::mStream);
    zo::SaveSceneFile(&scene, stream.GetPtr(), u"seed.sff");
    return Bytes(stream->buffer, stream->buffer + stream->size);
}

// The node is attached before it is returned, so callers that need nothing more from it drop the
// handle and leave the node to its parent.
x::H<zo::Node> Named(zo::Node* parent, const std::u16string& name)
{
    x::H<zo::Node> node(new zo::Node);
    node->name = name;
    parent->AddChild(node.GetPtr());
    return node;
}

x::H<zo::Cell> AddCell(zo::Scene& scene, const x::Box_<float>& box, bool withStatic)
{
    x::H<zo::Cell> cell(new zo::Cell);
    cell->box = box;
    cell->boxLoaded = true;
    cell->GetInnerNode()->SetControl(new zo::MatrixC);
    Named(cell->GetInnerNode(), u"lamp");
    if (withStatic) {
        cell->SetStaticNode(new zo::Node(cell.GetPtr()));
        cell->GetStaticNode()->MakeOwnControl();
        Named(cell->GetStaticNode(), u"wall");
    }
    scene.AddCell(cell.GetPtr());
    return cell;
}

// The one portal object is entered in both cells and in the scene. Its points go round a 2 by 2
// square in the plane of the given z.
void AddPortal(zo::Scene& scene, zo::Cell* a, zo::Cell* b, float z)
{
    x::H<zo::Portal> portal(new zo::Portal);
    portal->cell1 = a;
    portal->cell2 = b;
    portal->points = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
    a->AddPortal(portal.GetPtr());
    b->AddPortal(portal.GetPtr());
    scene.AddPortal(portal.GetPtr());
}

// Three keys at times 0, 1 and 2 lie at x = 0, 4 and 8. The tangent points sit one unit before and
// after each key, so key 1 has in (3, 1, 0) and out (5, -1, 0).
x::H<zo::SplineNode> Path()
{
    x::H<zo::SplineNode::Curve> curve(new zo::SplineNode::Curve);
    curve->keys.resize(3);
    for (int i = 0; i < 3; ++i) {
        auto& key = curve->keys[size_t(i)];
        key.time = float(i);
        key.value = {float(i) * 4, 0, 0};
        key.in = {float(i) * 4 - 1, 1, 0};
        key.out = {float(i) * 4 + 1, -1, 0};
    }
    // Must follow the loop, since it works from the finished keys.
    curve->PreCalc();
    x::H<zo::SplineNode> path(new zo::SplineNode);
    path->name = u"path";
    path->SetControl(new zo::MatrixC);
    path->SetCurve(curve.GetPtr());
    return path;
}

} // namespace

void WriteSceneSeeds(const std::string& folder)
{
    // Nodes with colliders in both trees, cells with and without static nodes, a cycle
    // of portals.
    {
        zo::Scene club;
        x::H<zo::Node> table = Named(club.GetRoot(), u"table");
        x::H<ce::Box> box(new ce::Box);
        box->SetHalfSize({1, 1, 1});
        Named(table.GetPtr(), u"ball")->SetCollider(box.GetPtr());
        Named(club.GetStaticNode(), u"floor");
        x::H<zo::Cell> a = AddCell(club, {{-5, -5, -5}, {5, 5, 5}}, true);
        // The cells stand in a row along z and share the walls at z = 5 and z = 15; this middle
        // one has no static node.
        x::H<zo::Cell> b = AddCell(club, {{-5, -5, 5}, {5, 5, 15}}, false);
        x::H<zo::Cell> c = AddCell(club, {{-5, -5, 15}, {5, 5, 25}}, true);
        AddPortal(club, a.GetPtr(), b.GetPtr(), 5);
        AddPortal(club, b.GetPtr(), c.GetPtr(), 6);
        AddPortal(club, c.GetPtr(), a.GetPtr(), 7);
        WriteSeed(folder, "scene_club.sff", Written(club));
    }
    // A spline node: as a scene, as a node file, and with a stored broken line.
    {
        zo::Scene paths;
        x::H<zo::SplineNode> path = Path();
        paths.GetRoot()->AddChild(path.GetPtr());
        Named(path.GetPtr(), u"marker");
        const Bytes written = Written(paths);
        WriteSeed(folder, "scene_spline.sff", written);

        x::H<x::mStream> line(new x::mStream);
        // The line is written to a stream of its own, so that its bytes can be wrapped in a chunk
        // below.
        path->BuildBrokenLine(0.1f)->Write(*line);
        // Chunk ids take two bytes, so the two close ids are the last four.
        const Bytes header(written.begin(), written.end() - 4);   // before the node's and the scene's close ids
        // The line's chunk lands inside the spline node, after everything the writer put there.
        // The first Close ends that chunk, and the two after it replace the close ids cut off
        // above.
        WriteSeed(folder, "scene_spline_line.sff",
                  test::SffBuilder()
                      .Raw(Bytes(header.begin() + 7, header.end()))
                      .Id(zo::BrokenLineID).Raw(Bytes(line->buffer, line->buffer + line->size)).Close()
                      .Close().Close()
                      .Build());
    }
    // A path whose matrix sends its second key to infinity (w = 1 - x / 4): every frame
    // of its scene once threw.
    {
        zo::Scene paths;
        x::H<zo::SplineNode> path = Path();
        x::Matrix4x4 tilted;
        // The other elements keep their identity values, so w is 1 at the first key (x = 0), 0 at
        // the second (x = 4) and -1 at the third (x = 8).
        tilted.m[0][3] = -0.25f;
        path->GetControl()->SetMatrix(tilted);
        paths.GetRoot()->AddChild(path.GetPtr());
        // A sibling behind the path, so the scene still has a node to go on to after the singular
        // one.
        Named(paths.GetRoot(), u"after");
        WriteSeed(folder, "scene_spline_singular.sff", Written(paths));
    }
    // A box collider under a table whose matrix is all zeros: the box's axes cannot move.
    {
        zo::Scene club;
        x::H<zo::Node> table = Named(club.GetRoot(), u"table");
        // The controller has to be set first, because the next line writes the matrix through it.
        table->SetControl(new zo::MatrixC);
        table->GetControl()->SetMatrix(x::Matrix4x4::Zero);
        x::H<ce::Box> box(new ce::Box);
        box->SetHalfSize({1, 1, 1});
        Named(table.GetPtr(), u"ball")->SetCollider(box.GetPtr());
        Named(club.GetRoot(), u"after");
        WriteSeed(folder, "scene_box_singular.sff", Written(club));
    }
    // Three ids but two closes: the camera is a bare id without a body or a close of its own, so
    // the closes end the node and the scene.
    WriteSeed(folder, "scene_camera.sff",
              test::SffBuilder().Id(zo::SceneID).Id(zo::CameraID).Id(zo::NodeID).Close().Close().Build());
    // The portal has three points, not the four that AddPortal gives, and names its cells by
    // label, so both cells come before it. Cell a has only a box, and cell b only a static node.
    WriteSeed(folder, "scene_portal_points.sff",
              test::SffBuilder()
                  .Id(zo::SceneID)
                  .Label("a").Id(zo::CellID).Id(zo::BoxDID).Floats({-1, -1, -1, 1, 1, 1}).Close().Close()
                  .Label("b").Id(zo::CellID).Id(zo::StaticNodesID).Id(zo::NodeID).Close().Close().Close()
                  .Id(zo::PortalID).Int32(3).Vector(0, 0, 1).Vector(1, 0, 1).Vector(1, 1, 1)
                  .Reference("a").Reference("b").Close()
                  .Close()
                  .Build());
}

} // namespace fuzz
