/*
 * Writes node files whose physics controller chunk holds a class name, then that class's
 * parameters, then a matrix. Two tables cover the regular cases in loops, and the mesh, damaged
 * and nested cases are built one at a time. The matrix comes from one helper that leaves the chunk
 * open, so callers close the controller and then the node.
 */
#include "tests/fuzz/node/PhysicsControlSeeds.h"

#include "engine/scene/sff/zoSffChunkID.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SffBuilder.h"

#include <initializer_list>
#include <vector>

namespace fuzz {

namespace {

// Sixteen floats, an identity with 2, 3, 4 in the last row. It must come after any parameters,
// because nothing in the file separates the two.
test::SffBuilder& Matrix(test::SffBuilder& b)
{
    return b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1});
}

} // namespace

void WritePhysicsControlSeeds(const std::string& folder)
{
    // These files have no parameter block, so the matrix follows the name directly. For PhBox,
    // which has three floats in the table below, 19 floats would be wanted and only 16 are there.
    const struct {
        const char* file;
        const char16_t* className;
    } named[] = {
        {"physics_box.sff", u"PhBox"},
        {"physics_group.sff", u"PhGeomGroup"},
        {"physics_base.sff", u"PhGeom"},
        {"physics_not_geometry.sff", u"SoundNode"},
        {"physics_unknown.sff", u"NoSuchClass"},
    };
    for (const auto& n : named) {
        test::SffBuilder b;
        b.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(n.className);
        Matrix(b).Close().Close();
        WriteSeed(folder, n.file, b.Build());
    }
    // Every kind with the parameter block it reads.
    const struct {
        const char* file;
        const char16_t* className;
        // An empty list means the class has no parameters and its matrix follows the name at once,
        // as for PhRay.
        std::vector<float> floats;
    } blocks[] = {
        {"physics_sphere.sff", u"PhSphere", {0.5f}},
        {"physics_box_block.sff", u"PhBox", {1, 2, 3}},
        {"physics_capped.sff", u"PhCappedCylinder", {0.25f, 2}},
        {"physics_cylinder.sff", u"PhCylinder", {0.5f, 4}},
        {"physics_ray.sff", u"PhRay", {}},
        {"physics_transform.sff", u"PhGeomTransform", {}},
    };
    for (const auto& k : blocks) {
        test::SffBuilder b;
        b.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(k.className);
        for (float f : k.floats)
            b.Float(f);
        Matrix(b).Close().Close();
        WriteSeed(folder, k.file, b.Build());
    }
    test::SffBuilder mesh;
    // The vertex count comes first, then three floats for each vertex: 3 and nine values.
    mesh.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(u"PhTriangleMesh").Int32(3).Floats({0, 0, 0, 1, 0, 0, 0, 0, 1});
    // Two triangles follow as index triples, 0 1 2 and 2 1 0: the same corners in opposite
    // winding. The indices stay within the three vertices.
    mesh.Int32(2).Int32(0).Int32(1).Int32(2).Int32(2).Int32(1).Int32(0);
    Matrix(mesh).Close().Close();
    WriteSeed(folder, "physics_mesh.sff", mesh.Build());
    test::SffBuilder emptyMesh;
    // Both counts are zero, so no vertices or indices come between them and the matrix.
    emptyMesh.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(u"PhTriangleMesh").Int32(0).Int32(0);
    Matrix(emptyMesh).Close().Close();
    WriteSeed(folder, "physics_mesh_empty.sff", emptyMesh.Build());

    test::SffBuilder payload;
    // The class exists but is no geometry, and a stray float stands before the matrix, which makes
    // 17 floats in the chunk.
    payload.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(u"Node").Float(1);
    Matrix(payload).Close().Close();
    WriteSeed(folder, "physics_payload.sff", payload.Build());
    // After the sphere's one parameter only two of the matrix's 16 floats are left, and no chunk
    // is closed.
    WriteSeed(folder, "physics_truncated.sff",
              test::SffBuilder().Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(u"PhSphere").Floats({1, 0, 0})
                  .Build());
    test::SffBuilder nested;
    // The controller sits in a child node, which takes a third Close. Its class name is written as
    // an ANSI string, where the other files use a wide one.
    nested.Id(zo::NodeID).Id(zo::NodeID).Id(zo::PhysicsControlID).AnsiString("PhRay");
    Matrix(nested).Close().Close().Close();
    WriteSeed(folder, "physics_child.sff", nested.Build());
}

} // namespace fuzz
