// The shapes of the physics description: their parameter blocks in a node's physics
// control, what their reflected parameters keep, the triangle mesh's reader, and the
// debug shapes they hand the panel.
#include "tests/engine/scene/PhysicsFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordingDebugPanel.h"
#include "tests/support/SffBuilder.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xObjectXml.h"
#include "base/xStr.h"
#include "engine/scene/zoPhGeomKinds.h"
#include "engine/scene/zoPhysicsObjMatrixControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sfftest::Bytes;
using V3 = x::Vector3_<float>;
using Shape = test::RecordingDebugPanel::ShapeKind;

// Shapes that keep their parameters and stand under a matrix of their own, as they
// would with a simulation: what the file gives reaches the setters, and what the getters
// answer reaches the file and the panel.
const x::Matrix4x4 kOwnMatrix = physicstest::Placed(0.5f, 1, 2, 3);

// Overrides setter and getter together, because the base class answers zero whatever it is given.
class KeptSphere : public zo::PhSphere {
public:
    void SetRadius(float r) override { radius = r; }
    float GetRadius() const override { return radius; }
    void GetTransform(x::Matrix4x4& out) const override { out = kOwnMatrix; }
    float radius = 0;
};

class KeptBox : public zo::PhBox {
public:
    void SetHalfsize(const V3& h) override { half = h; }
    V3 GetHalfsize() const override { return half; }
    void GetTransform(x::Matrix4x4& out) const override { out = kOwnMatrix; }
    V3 half{0, 0, 0};
};

// One template serves both cylinder classes, capped and plain, as they share the same setters and
// getters.
template <class Base>
class KeptCylinder : public Base {
public:
    void SetRadius(float r) override
    {
        calls += "r";
        radius = r;
    }
    float GetRadius() const override { return radius; }
    void SetLength(float l) override
    {
        calls += "l";
        length = l;
    }
    float GetLength() const override { return length; }
    void GetTransform(x::Matrix4x4& out) const override { out = kOwnMatrix; }
    float radius = 0, length = 0;
    // One letter for each setter call in order: "rl" means the radius came before the length, and
    // an empty string that no setter ran.
    std::string calls;
};

class PlacedTransform : public zo::PhGeomTransform {
public:
    void GetTransform(x::Matrix4x4& out) const override { out = kOwnMatrix; }
};

// The builder puts a 7-byte file header in front, which is cut off here to leave the bare block:
// one float gives 4 bytes.
Bytes BlockFloats(std::initializer_list<float> values)
{
    const Bytes built = test::SffBuilder().Floats(values).Build();
    return Bytes(built.begin() + 7, built.end());
}

// Loads the geometry from the parameter bytes after a file header, then saves it: the
// bytes it took and the bytes it wrote.
struct GeomRoundTrip {
    int32_t taken;
    Bytes saved;
};
// Puts the header back around the parameters, loads, and works out the bytes taken from the
// reader's position less the 7 of the header. The saved bytes lose their header too, so they
// compare directly with a parameter block.
GeomRoundTrip LoadAndSaveGeom(zo::PhGeom& geom, const Bytes& parameters)
{
    auto reader = sfftest::ReaderOver(test::SffBuilder().Raw(parameters).Build());
    geom.Load(*reader);
    const int32_t taken = reader->GetStream().Tell() - 7;
    x::H<x::mStream> stream(new x::mStream);
    {
        // The writer ends with this scope, before the stream's bytes are collected.
        zo::SffWriter writer(stream.GetPtr(), u"data\\a.sff");
        geom.Save(writer);
    }
    const Bytes written = sfftest::Written(*stream);
    return {taken, Bytes(written.begin() + 7, written.end())};
}

TEST(PhGeomBlocks, EachKindTakesItsBlockAndTheShapesSaveZeros)
{
    const Bytes box = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40};
    // The trailing 9 in the float blocks belongs to no parameter. It shows that a kind stops at
    // the end of its block: the sphere takes 4 of 8 bytes, the cylinders 8 of 12, the ray and the
    // transform none.
    const struct {
        const char16_t* className;
        Bytes parameters;
        int32_t taken;
        Bytes saved;
    } cases[] = {
        {u"PhSphere", BlockFloats({2.5f, 9}), 4, Bytes(4, 0)},
        {u"PhBox", box, 12, Bytes(12, 0)},
        {u"PhCappedCylinder", BlockFloats({1, 2, 9}), 8, Bytes(8, 0)},
        {u"PhCylinder", BlockFloats({1, 2, 9}), 8, Bytes(8, 0)},
        // The ray and the transform have no block; the mesh saves nothing.
        {u"PhRay", BlockFloats({9}), 0, {}},
        {u"PhGeomTransform", BlockFloats({9}), 0, {}},
        {u"PhTriangleMesh", Bytes(8, 0), 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.className));
        // Made through the class registry by name, as a file would name them, so the test also
        // covers the registered names.
        x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(c.className));
        auto* geom = x::DynamicCast<zo::PhGeom>(made.GetPtr());
        // The cast gives null when the name leads to a class that is no geometry, and the loop
        // must not go on with it.
        ASSERT_NE(geom, nullptr);
        const GeomRoundTrip got = LoadAndSaveGeom(*geom, c.parameters);
        EXPECT_EQ(got.taken, c.taken);
        EXPECT_EQ(got.saved, c.saved);
    }
}

TEST(PhGeomBlocks, ParametersReachTheSettersInTheBlocksOrder)
{
    // The box block holds z, x, y: 1, 2, 3 are the half extents x 2, y 3, z 1.
    const Bytes box = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40};
    // Getting the same bytes back shows that saving uses the same turned order as loading; the
    // check of half then shows that the order is not simply x, y, z.
    KeptBox kept;
    EXPECT_EQ(LoadAndSaveGeom(kept, box).saved, box);
    EXPECT_EQ(kept.half, (V3{2, 3, 1}));

    KeptSphere sphere;
    EXPECT_EQ(LoadAndSaveGeom(sphere, BlockFloats({2.5f})).saved, BlockFloats({2.5f}));
    EXPECT_EQ(sphere.radius, 2.5f);

    KeptCylinder<zo::PhCCylinder> capped;
    KeptCylinder<zo::PhCylinder> plain;
    EXPECT_EQ(LoadAndSaveGeom(capped, BlockFloats({0.25f, 4})).saved, BlockFloats({0.25f, 4}));
    EXPECT_EQ(LoadAndSaveGeom(plain, BlockFloats({0.5f, 6})).saved, BlockFloats({0.5f, 6}));
    // Radius first, then length, which is also their order in the block. Equal values could hide a
    // swap, so the two differ.
    EXPECT_EQ(capped.calls, "rl");
    EXPECT_EQ(capped.radius, 0.25f);
    EXPECT_EQ(capped.length, 4.0f);
    EXPECT_EQ(plain.length, 6.0f);

    // A block cut short fails in the reader's form before any setter runs.
    KeptCylinder<zo::PhCylinder> cut;
    // Holds 4 bytes where a cylinder needs 8. The size is checked for the whole block at once, so
    // not even the radius, which is there, reaches its setter.
    auto reader = sfftest::ReaderOver(test::SffBuilder().Float(1).Build());
    try {
        cut.Load(*reader);
        ADD_FAILURE() << "a short block loaded";
    } catch (const x::Exception& e) {
        EXPECT_NE(e.GetText().find(u"Invalid size 8"), std::u16string::npos) << x::ToNarrow(e.GetText());
    }
    EXPECT_EQ(cut.calls, "");
}

// The base fixture supplies the folder into which the tests write the files that LoadObject then
// finds by name.
class PhGeomObjectFiles : public physicstest::DataFolder {};

TEST_F(PhGeomObjectFiles, ShapeParametersReadBackZeroAndTheRayKeepsItsOwn)
{
    // One row for each property looked at, so the cylinders come twice, once for the radius and
    // once for the length.
    const struct {
        const char* file;
        const char* element;
        const char16_t* property;
    } shapes[] = {
        {"sphere.xml", "<PhSphere Radius='2.5'/>", u"Radius"},
        {"box.xml", "<PhBox Halfsize='(1, 2, 3)'/>", u"Halfsize"},
        {"capped.xml", "<PhCappedCylinder Radius='2.5' Length='4'/>", u"Radius"},
        {"capped_length.xml", "<PhCappedCylinder Radius='2.5' Length='4'/>", u"Length"},
        {"cylinder.xml", "<PhCylinder Radius='2.5' Length='4'/>", u"Radius"},
        {"cylinder_length.xml", "<PhCylinder Radius='2.5' Length='4'/>", u"Length"},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.file);
        folder.Write(s.file, s.element);
        x::H<x::ManipulatedObject> read = x::LoadObject(x::ToWide(s.file));
        ASSERT_NE(x::DynamicCast<zo::PhGeom>(read.GetPtr()), nullptr);
        x::ClassProperty* property = read->GetClass()->FindProperty(s.property);
        ASSERT_NE(property, nullptr);
        // A new object of the same class gives the text to compare with: reading the file must
        // leave no trace in the property.
        x::H<x::ManipulatedObject> fresh(x::ClassRegistry::Instance().CreateObject(read->GetClass()->GetName()));
        EXPECT_EQ(property->GetText(read.GetPtr()), property->GetText(fresh.GetPtr()));
        // The equality above would also hold if both had some other default. A text without the
        // digits 1 to 9 can stand for nothing but zeros.
        EXPECT_EQ(property->GetText(read.GetPtr()).find_first_of(u"123456789"), std::u16string::npos);
    }

    // Unlike the shapes, the ray stores its parameters itself, so the values from the file come
    // back.
    folder.Write("ray.xml", "<PhRay Start='(1, 2, 3)' Dir='(0, -1, 0.5)' Length='7.25'/>");
    x::H<zo::PhRay> ray = x::LoadObject<zo::PhRay>(u"ray.xml");
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->GetStart(), (V3{1, 2, 3}));
    EXPECT_EQ(ray->GetDir(), (V3{0, -1, 0.5f}));
    EXPECT_EQ(ray->GetLength(), 7.25f);
    ray->SetLength(2);
    // The reflected text follows the setter and shows six decimals.
    EXPECT_EQ(ray->GetClass()->FindProperty(u"Length")->GetText(ray.GetPtr()), u"2.000000");
}

// A node whose physics control names the triangle mesh, read the way a scene reads it:
// the mesh, or the error text.
struct MeshRead {
    // At most one of the two is filled: a failed read leaves the mesh null, a good one leaves the
    // error empty.
    x::H<zo::PhTriangleMesh> mesh;
    std::u16string error;
};
// Wraps the block in a complete node with a physics control, so the mesh is reached by the path a
// scene takes: chunk id, node chunks, control, geometry. An exception is turned into text for the
// caller to compare.
MeshRead ReadMeshNode(const Bytes& block)
{
    test::SffBuilder b;
    physicstest::PhysicsNode(b, u"mesh", u"PhTriangleMesh", x::Matrix4x4::Identity, block);
    auto reader = sfftest::ReaderOver(b.Build());
    MeshRead out;
    try {
        reader->ReadChunkId();
        x::H<zo::Node> node(new zo::Node);
        node->LoadChunks(*reader);
        auto* control = x::DynamicCast<zo::PhysicsObjMatrixControl>(node->GetControl());
        // The result's handle keeps the mesh alive, as the node that owns the control is let go at
        // the end of this try block. A control of another kind gives null.
        out.mesh = control ? x::DynamicCast<zo::PhTriangleMesh>(control->GetGeom()) : nullptr;
    } catch (const x::Exception& e) {
        out.error = e.GetText();
    }
    return out;
}

// The block loaded into a mesh object that may have loaded before; the error text.
std::u16string LoadMeshInto(zo::PhTriangleMesh& mesh, const Bytes& block)
{
    // Loads straight into the given object without a node around it, so a test can load the same
    // mesh several times. An empty text means success.
    auto reader = sfftest::ReaderOver(test::SffBuilder().Raw(block).Build());
    try {
        mesh.Load(*reader);
    } catch (const x::Exception& e) {
        return e.GetText();
    }
    return {};
}

// The counts are passed apart from the lists, so a block can claim more or fewer entries than it
// holds. The layout is vertex count, 12 bytes per vertex, triangle count, 12 bytes per triangle;
// three vertices and one triangle make 4 + 36 + 4 + 12 = 56 bytes.
Bytes MeshBlock(int32_t vertexCount, std::vector<V3> vertices, int32_t triangleCount,
                std::vector<std::array<uint32_t, 3>> triangles)
{
    test::SffBuilder b;
    b.Int32(vertexCount);
    for (const V3& v : vertices)
        b.Vector(v.x, v.y, v.z);
    b.Int32(triangleCount);
    for (const auto& t : triangles)
        for (uint32_t index : t)
            b.Int32(int32_t(index));
    // The header goes off again, since the callers put the block inside a file of their own.
    const Bytes built = b.Build();
    return Bytes(built.begin() + 7, built.end());
}

TEST(PhTriangleMeshReader, CountsAndIndicesAreCheckedBeforeAnythingIsKept)
{
    const std::vector<V3> three = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // A row with an error text must fail and its two numbers are not looked at; a row without one
    // must load with just these counts. Of three vertices the last valid index is 2, so 3 is the
    // nearest wrong one. Indices are unsigned, which is why 0xFFFFFFFF is reported as 4294967295
    // and not as -1. At 12 bytes each, 0x10000000 triangles need 3221225472 bytes, more than a
    // signed 32-bit size can hold.
    const struct {
        const char* name;
        Bytes block;
        int32_t vertices, triangles;   // when it loads
        const char16_t* error;         // else a part of the error
    } cases[] = {
        {"both counts 0: eight bytes", MeshBlock(0, {}, 0, {}), 0, 0, nullptr},
        {"a triangle over three vertices", MeshBlock(3, three, 1, {{2, 0, 1}}), 3, 1, nullptr},
        {"counts below 0 read nothing", MeshBlock(-1, {}, -7, {}), 0, 0, nullptr},
        // The matrix's 64 bytes and the close ids follow: a count must fit in what remains.
        {"vertices beyond the file", MeshBlock(1000, three, 0, {}), 0, 0, u"#PhysicsControl - Invalid count 1000"},
        {"triangles beyond the file", MeshBlock(3, three, 0x10000000, {}), 0, 0,
         u"#PhysicsControl - Invalid count 268435456"},
        {"an index at the vertex count", MeshBlock(3, three, 1, {{0, 1, 3}}), 0, 0,
         u"#PhysicsControl - Invalid vertex index 3"},
        {"an index far past it", MeshBlock(3, three, 1, {{0xFFFFFFFF, 1, 2}}), 0, 0,
         u"#PhysicsControl - Invalid vertex index 4294967295"},
        {"no vertices for a triangle", MeshBlock(0, {}, 1, {{0, 0, 0}}), 0, 0,
         u"#PhysicsControl - Invalid vertex index 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshRead read = ReadMeshNode(c.block);
        if (c.error) {
            // The message must begin with this text, hence position 0; the file name and the
            // offset come after it.
            EXPECT_EQ(read.error.find(c.error), 0u) << x::ToNarrow(read.error);
            EXPECT_NE(read.error.find(u"(sffFilename = data\\a.sff, fileOffset = "), std::u16string::npos);
            continue;
        }
        ASSERT_TRUE(read.error.empty()) << x::ToNarrow(read.error);
        ASSERT_NE(read.mesh, nullptr);
        EXPECT_EQ(read.mesh->GetVertexCount(), c.vertices);
        EXPECT_EQ(read.mesh->GetTriangleCount(), c.triangles);
    }
    // The table compares counts; this read compares the contents. The indices 2, 0, 1 are out of
    // order on purpose of the check: sorting or turning them would change which way the triangle
    // faces.
    const MeshRead one = ReadMeshNode(MeshBlock(3, three, 1, {{2, 0, 1}}));
    ASSERT_NE(one.mesh, nullptr);
    EXPECT_EQ(one.mesh->GetVertices(), three);
    EXPECT_EQ(one.mesh->GetTriangles(), (std::vector<zo::PhTriangleMesh::Triangle>{{2, 0, 1}}));
}

TEST(PhTriangleMeshReader, ASecondLoadReplacesAndAFailedOneKeepsTheFirst)
{
    x::H<zo::PhTriangleMesh> mesh(new zo::PhTriangleMesh);
    const std::vector<V3> three = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    ASSERT_EQ(LoadMeshInto(*mesh, MeshBlock(3, three, 2, {{0, 1, 2}, {2, 1, 0}})), u"");
    EXPECT_EQ(mesh->GetTriangleCount(), 2);
    // The single vertex is valid and has been read by the time index 1 is refused. The old mesh
    // survives only if nothing is stored before the last index has passed.
    EXPECT_NE(LoadMeshInto(*mesh, MeshBlock(1, {{5, 5, 5}}, 1, {{0, 0, 1}})).find(u"Invalid vertex index 1"),
              std::u16string::npos);
    EXPECT_EQ(mesh->GetVertices(), three);
    EXPECT_EQ(mesh->GetTriangleCount(), 2);
    // A block without triangles must also empty the old triangle list; keeping it would leave
    // indices up to 2 over a single vertex.
    ASSERT_EQ(LoadMeshInto(*mesh, MeshBlock(1, {{5, 5, 5}}, 0, {})), u"");
    EXPECT_EQ(mesh->GetVertices(), (std::vector<V3>{{5, 5, 5}}));
    EXPECT_EQ(mesh->GetTriangleCount(), 0);
}

// Each shape is drawn twice, without a parent and with one, and the panel's record is compared
// with its size, colour and matrix.
TEST(PhGeomDebugDraw, ShapesHandThePanelTheirSizeAndMatrixInSeeThroughWhite)
{
    const x::Matrix4x4 parent = physicstest::Placed(-1.0f, 10, 0, -4);
    const x::Color4_<float> seeThroughWhite(1, 1, 1, 0);
    KeptSphere sphere;
    sphere.radius = 2;
    KeptBox box;
    box.half = {1, 2, 3};
    KeptCylinder<zo::PhCCylinder> capped;
    capped.radius = 0.5f, capped.length = 5;
    KeptCylinder<zo::PhCylinder> plain;
    plain.radius = 0.25f, plain.length = 3;
    const struct {
        const char* name;
        zo::PhGeom* geom;
        Shape kind;
        // One vector carries the size of any kind: the sphere puts its radius in x, a cylinder its
        // radius and length in x and y, and unused parts stay 0.
        V3 size;
    } cases[] = {
        {"sphere", &sphere, Shape::Sphere, {2, 0, 0}},
        {"box: the half extents", &box, Shape::Box, {1, 2, 3}},
        {"capped cylinder", &capped, Shape::Cylinder, {0.5f, 5, 0}},
        {"cylinder", &plain, Shape::Cylinder, {0.25f, 3, 0}},
    };
    test::RecordingDebugPanel panel;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel is shared by the cases, so the last case's shapes are dropped before the count
        // of two is checked.
        panel.Clear();
        c.geom->DebugDraw(nullptr);
        c.geom->DebugDraw(&parent);
        ASSERT_EQ(panel.shapes.size(), 2u);
        for (const auto& shape : panel.shapes) {
            EXPECT_EQ(shape.kind, c.kind);
            EXPECT_EQ(shape.size, c.size);
            EXPECT_EQ(shape.colour, seeThroughWhite);
        }
        // Without a parent the matrix is handed on unchanged and can be compared exactly. With one
        // it is a product of floats, own matrix on the left, so the next check allows a small
        // difference.
        EXPECT_EQ(panel.shapes[0].world, kOwnMatrix);
        test::ExpectNear(panel.shapes[1].world, kOwnMatrix * parent);
    }

    // The shapes as the system has them: no size, at the identity.
    panel.Clear();
    for (const char16_t* name : {u"PhSphere", u"PhBox", u"PhCappedCylinder", u"PhCylinder", u"PhRay", u"PhTriangleMesh"}) {
        // These are the plain classes, which keep no parameters, so the size comes out as zero and
        // the matrix as the parent alone.
        x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(name));
        x::DynamicCast<zo::PhGeom>(made.GetPtr())->DebugDraw(&parent);
    }
    ASSERT_EQ(panel.shapes.size(), 4u) << "the ray and the mesh draw nothing";
    for (const auto& shape : panel.shapes) {
        EXPECT_EQ(shape.size, (V3{0, 0, 0}));
        EXPECT_EQ(shape.world, parent);
    }
    // The shapes lie in the order of the names above: sphere 0, box 1, capped cylinder 2, cylinder
    // 3.
    EXPECT_EQ(panel.shapes[1].kind, Shape::Box);
    EXPECT_EQ(panel.shapes[3].kind, Shape::Cylinder);
}

TEST(PhGeomDebugDraw, TheTransformDrawsItsGeometryUnderItsOwnMatrixAndNothingWithoutAPanel)
{
    const x::Matrix4x4 parent = physicstest::Placed(-1.0f, 10, 0, -4);
    x::H<physicstest::RecordingGeom> wrapped(new physicstest::RecordingGeom);
    x::H<PlacedTransform> transform(new PlacedTransform);
    // Must simply return, as there is no geometry to pass the call to.
    transform->DebugDraw(&parent);   // nothing wrapped yet
    transform->SetGeom(wrapped.GetPtr());
    {
        // The panel exists for this block alone; its end brings back the state without a panel
        // that the last checks need.
        test::RecordingDebugPanel panel;
        transform->DebugDraw(nullptr);
        transform->DebugDraw(&parent);
        // The wrapped geometry notes the matrix it is given as parent. The transform passes its
        // own matrix when it has no parent, and the product of the two otherwise.
        ASSERT_EQ(wrapped->drawnUnder.size(), 2u);
        EXPECT_EQ(wrapped->drawnUnder[0], kOwnMatrix);
        test::ExpectNear(wrapped->drawnUnder[1], kOwnMatrix * parent);
        EXPECT_TRUE(panel.shapes.empty()) << "no shape of its own";

        // A transform of the system's own stands at the identity: the sphere takes the parent.
        x::H<zo::PhGeomTransform> plain(new zo::PhGeomTransform);
        x::H<zo::PhSphere> sphere(new zo::PhSphere);
        plain->SetGeom(sphere.GetPtr());
        plain->DebugDraw(&parent);
        ASSERT_EQ(panel.shapes.size(), 1u);
        EXPECT_EQ(panel.shapes[0].world, parent);
        // One reference is the local handle's, the other the transform's. Setting null must give
        // the second one back.
        EXPECT_EQ(sphere->GetRefCount(), 2);
        plain->SetGeom(nullptr);
        EXPECT_EQ(sphere->GetRefCount(), 1);
    }
    // No panel: the shapes and the transform draw nothing.
    transform->DebugDraw(&parent);
    // Still the two calls from before: without a panel the transform does not even pass the call
    // on.
    EXPECT_EQ(wrapped->drawnUnder.size(), 2u);
    KeptSphere sphere;
    // There is nothing to compare here; the draw has to return normally without a panel to write
    // to.
    sphere.DebugDraw(&parent);
}

} // namespace
