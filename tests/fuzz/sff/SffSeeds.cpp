// Seeds of the scene files: every controller chunk written by its own writer inside a
// scene of nodes, shared objects and references built byte by byte.
#include "base/xMemoryStream.h"
#include "engine/anim/zoAnimMatrixC.h"
#include "engine/anim/zoLinearAnim.h"
#include "engine/anim/zoPathConstraintC.h"
#include "engine/anim/zoSinAnim.h"
#include "engine/anim/zoSplineAnim.h"
#include "engine/anim/zoTransformC.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/collision/ColliderFuzz.h"
#include "tests/fuzz/meshes/MeshSeeds.h"
#include "tests/fuzz/node/NodeSeeds.h"
#include "tests/fuzz/scene/SceneSeeds.h"
#include "tests/fuzz/sff/TableSceneSeeds.h"
#include "tests/fuzz/node/VisibilitySeeds.h"
#include "tests/fuzz/sff/SceneSeed.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tests/support/SffBuilder.h"

#include <string>

namespace fuzz {

namespace {

using V3 = x::Vector3_<float>;
using Bytes = std::vector<uint8_t>;

// Builds small in-memory controllers, saves each through its own Save, strips the file header and
// hands the remaining chunk to WriteSceneSeed under a seed name. Keyed makes the curves, Path
// wraps a curve in a path constraint, and Chunk does the saving. WriteSffSeeds drives them, then
// builds two scenes by hand for labels, references and nesting, and last calls the other seed
// writers with the same folder.
template <class Curve, class T>
x::H<zo::Anim<T>> Keyed(std::initializer_list<std::pair<float, T>> keys)
{
    x::H<Curve> curve(new Curve);
    for (const auto& [time, value] : keys) {
        curve->keys.emplace_back();
        curve->keys.back().time = time;
        curve->keys.back().value = value;
    }
    // Runs once all the keys are in, since it works from the finished list.
    curve->PreCalc();
    // A second handle is made from the raw pointer, which is sound only because the count lives in
    // the object itself.
    return x::H<zo::Anim<T>>(curve.GetPtr());
}

// The chunk the controller writes, without the file header.
Bytes Chunk(zo::BaseMatrixC& controller)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        // The inner scope ends the writer before the buffer is read, so nothing it does on
        // destruction can come too late.
        zo::SffWriter writer(stream.GetPtr(), u"seed.sff");
        controller.Save(writer);
    }
    // The header is the first 7 bytes. The scene seed needs the bare chunk, so a header of another
    // length must change this offset too.
    return Bytes(stream->buffer + 7, stream->buffer + stream->size);
}

x::H<zo::PathConstraintC> Path(const x::H<zo::Anim<V3>>& curve, int32_t flags, float at)
{
    x::H<zo::PathConstraintC> path(new zo::PathConstraintC);
    path->SetCurve(curve);
    path->SetFlags(flags);
    path->GetControl().SetOffset(at);
    return path;
}

} // namespace

void WriteSffSeeds(const std::string& folder)
{
    zo::MatrixC matrix;
    matrix.SetMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
    WriteSceneSeed(folder, "matrix.sff", Chunk(matrix));
    zo::AnimMatrixC animated;
    WriteSceneSeed(folder, "anim_matrix.sff", Chunk(animated));

    zo::PositionC position;
    // The second slot stays null, so the seed also covers a list with a missing curve.
    position.GetControl().GetAnims() = {Keyed<zo::LinearAnim<V3>, V3>({{0, {0, 0, 0}}, {1, {1, 2, 3}}}), nullptr};
    position.GetControl().Play(0);
    WriteSceneSeed(folder, "position.sff", Chunk(position));
    zo::RotationC rotation;
    rotation.GetControl().GetAnims() = {Keyed<zo::BSplineAnim<V3>, V3>({{0, {0, 0, 0}}, {0.5f, {1, 0, 0}}, {1, {0, 2, 0}}})};
    WriteSceneSeed(folder, "rotation.sff", Chunk(rotation));
    zo::QuatRotationC quat;
    // With w last, the second key is a quarter turn about y: sin 45° = cos 45° = 0.707107.
    quat.GetControl().GetAnims() = {Keyed<zo::QuatAnim, x::Quat>({{0, {0, 0, 0, 1}}, {1, {0, 0.707107f, 0, 0.707107f}}})};
    WriteSceneSeed(folder, "quat.sff", Chunk(quat));
    zo::ScaleC scale;
    scale.Reset();
    WriteSceneSeed(folder, "scale.sff", Chunk(scale));

    // No handle owns this curve until the path_sin seed wraps it.
    auto* sine = new zo::SinAnim<V3>;
    sine->period = 2;
    sine->low = {-1, 0, 0};
    sine->high = {1, 0, 1};
    // The handle Path returns lives to the end of the full statement, so the controller outlasts
    // Chunk. Across these seeds the flags 1, 5, 3, 7 and 0 cover the three low bits in differing
    // mixes.
    WriteSceneSeed(folder, "path_line.sff", Chunk(*Path(Keyed<zo::LinearAnim<V3>, V3>({{0, {0, 0, 0}}, {1, {10, 0, 0}}}), 1, 0.5f)));
    WriteSceneSeed(folder, "path_bezier.sff", Chunk(*Path(Keyed<zo::BezierAnim<V3>, V3>({{0, {0, 0, 0}}, {2, {4, 4, 0}}}), 5, 0.3f)));
    WriteSceneSeed(folder, "path_bool.sff", Chunk(*Path(Keyed<zo::BoolAnim<V3>, V3>({{0, {0, 0, 0}}, {1, {1, 1, 1}}}), 3, 1)));
    WriteSceneSeed(folder, "path_sin.sff", Chunk(*Path(x::H<zo::Anim<V3>>(sine), 7, 0.1f)));
    WriteSceneSeed(folder, "path_none.sff", Chunk(*Path(nullptr, 0, 0)));

    // Shared chunks and references, nesting, the camera marker.
    const Bytes chunk = Chunk(matrix);
    // The camera marker takes no Close: the three nested nodes use three, and the last one ends
    // the scene. The labels "node" and "m" are set before the second node refers to them.
    WriteSeed(folder, "references.sff",
              test::SffBuilder()
                  .Id(zo::SceneID).Id(zo::CameraID)
                  .Label("node").Id(zo::NodeID).Label("m").Raw(chunk).Close()
                  .Id(zo::NodeID).Reference("m").Reference("node").ReferenceTo(3).Close()
                  .Id(zo::NodeID).Id(zo::NodeID).Id(zo::NodeID).Close().Close().Close()
                  .Close()
                  .Build());
    WriteSeed(folder, "empty.sff", test::SffBuilder().Id(zo::SceneID).Close().Build());
    WriteColliderSeeds(folder);
    WriteNodeSeeds(folder);
    WriteSceneSeeds(folder);
    WriteMeshSeeds(folder);
    WriteVisibilitySeeds(folder);
    WriteTableSceneSeeds(folder);
}

} // namespace fuzz
