/*
 * Builds colliders in memory, lets them write themselves, cuts off the file header and wraps the
 * remaining chunk in a scene seed. One mesh is saved twice, before and after its tree is built,
 * and a last mesh chunk is laid out value by value with the builder.
 */
#include "base/xMemoryStream.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceMesh.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/collision/ColliderFuzz.h"
#include "tests/fuzz/sff/SceneSeed.h"
#include "tests/support/SffBuilder.h"

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Chunk(ce::Object& collider)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        zo::SffWriter writer(stream.GetPtr(), u"seed.sff");
        collider.Save(writer);
    }
    // The first 7 bytes are the file header; without them the result begins at the chunk itself.
    return Bytes(stream->buffer + 7, stream->buffer + stream->size);
}

} // namespace

void WriteColliderSeeds(const std::string& folder)
{
    ce::Box box;
    box.SetCenter({1, 2, 3});
    box.SetHalfSize({0.5f, 1, 2});
    WriteSceneSeed(folder, "collider_box.sff", Chunk(box));

    ce::Mesh mesh;
    // Triangle i spans x from i to i + 1, so the seven make a row from 0 to 7.
    for (int i = 0; i < 7; ++i)
        mesh.localTriangles.push_back({{{float(i), 0, 0}, {i + 0.5f, 1, 0}, {i + 1.0f, 0, 0.5f}}});
    mesh.surfaceIds = {1, 2, 1};
    mesh.surfaceNames = {{1, u"cloth"}, {2, u"wood"}};
    WriteSceneSeed(folder, "collider_mesh.sff", Chunk(mesh));

    // This must follow the previous seed, which needs the mesh without the tree and the static
    // flag.
    mesh.BuildTree();
    mesh.isStatic = true;
    WriteSceneSeed(folder, "collider_static.sff", Chunk(mesh));

    Bytes old =
        test::SffBuilder().Id(zo::CollisionID).Int32(1).Int32(1).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Close().Build();
    old.erase(old.begin(), old.begin() + 7);   // the header
    WriteSceneSeed(folder, "collider_old_mesh.sff", old);
}

} // namespace fuzz
