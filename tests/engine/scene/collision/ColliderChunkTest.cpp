/*
 * Checks that colliders survive being written to an sff chunk and read back, and that broken
 * chunks are refused with a clear message. Saved turns a collider into bytes and Loaded turns
 * bytes into a collider; most round trips then save the copy again and compare the bytes.
 * SffBuilder writes by hand what a collider is not asked to save here: an old mesh form, and
 * chunks with wrong counts or trees, whose messages LoadError returns as text. The last test
 * leaves streams aside and looks up classes and properties through reflection.
 */
#include "base/xMemoryStream.h"
#include "base/xReflection.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceColliderChunk.h"
#include "engine/scene/collision/ceMesh.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ErrorText.h"
#include "tests/support/SffBuilder.h"
#include "tests/support/SurfacePropsTable.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using V3 = x::Vector3_<float>;

Bytes Saved(ce::Object& collider)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        // The writer has its own scope so that it is gone before the buffer is copied; bytes it
        // may still write on destruction are then part of the result.
        zo::SffWriter writer(stream.GetPtr(), u"c.sff");
        collider.Save(writer);
    }
    return Bytes(stream->buffer, stream->buffer + stream->size);
}

x::H<ce::Object> Loaded(const Bytes& bytes)
{
    x::H<x::Stream> stream(new x::mStream(bytes.data(), static_cast<uint32_t>(bytes.size()), true));
    zo::SffReader reader(stream.GetPtr(), u"c.sff");
    // LoadCollider expects the chunk id to be read already, so this call has to come first.
    reader.ReadChunkId();
    return ce::LoadCollider(reader);
}

std::string LoadError(const Bytes& bytes)
{
    return pf::Utf16ToUtf8(test::ErrorText([&] { Loaded(bytes); }));
}

x::H<ce::Mesh> TwoTriangles()
{
    x::H<ce::Mesh> mesh(new ce::Mesh);
    // The second triangle rises to z = 5, so its normal is not along z and a lost or mixed-up
    // plane shows in the comparisons.
    mesh->localTriangles = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{2, 0, 0}, {3, 0, 0}, {2, 1, 5}}}};
    return mesh;
}

TEST(ColliderChunk, BoxRoundTripAndIdentityMatrix)
{
    x::H<ce::Box> box(new ce::Box);
    box->SetCenter({1, 2, 3});
    box->SetHalfSize({4, 5, 6});
    // The matrix is moved but not stored: the copy comes back with the identity, and saving it
    // gives the same bytes as saving the moved box.
    box->matrix.m[3][0] = 9;
    const Bytes bytes = Saved(*box);
    const x::H<ce::Object> again = Loaded(bytes);
    ASSERT_EQ(again->GetKind(), ce::Object::BoxKind);
    const auto& loaded = static_cast<const ce::Box&>(*again);
    EXPECT_EQ(loaded.center, (V3{1, 2, 3}));
    EXPECT_EQ(loaded.halfSize, (V3{4, 5, 6}));
    EXPECT_EQ(loaded.matrix, x::Matrix4x4::Identity);
    EXPECT_FALSE(loaded.validData);
    // Centre minus and plus half size, along x 1 - 4 = -3 and 1 + 4 = 5; the 9 in the saved box's
    // matrix has no part in it.
    EXPECT_EQ(again->GetBounds(), (x::Box_<float>({-3, -3, -3}, {5, 7, 9}))) << "recomputed on first use";
    EXPECT_EQ(Saved(*again), bytes);
}

TEST(ColliderChunk, MeshWithSurfacesGoesThroughTheNames)
{
    x::H<ce::Mesh> mesh = TwoTriangles();
    mesh->surfaceIds = {4, 8};
    mesh->surfaceNames = {{4, u"cloth"}, {8, u"gold"}};
    const Bytes bytes = Saved(*mesh);
    // The running program numbers its surfaces otherwise, and knows no "gold".
    test::SurfacePropsTable table({{u"cloth", 1}, {u"wood", 2}});
    const x::H<ce::Object> again = Loaded(bytes);
    ASSERT_EQ(again->GetKind(), ce::Object::MeshKind);
    auto& loaded = static_cast<ce::Mesh&>(*again);
    EXPECT_EQ(loaded.localTriangles.size(), 2u);
    EXPECT_EQ(loaded.localTriangles[1].vertex[2], (V3{2, 1, 5}));
    // Cloth was saved as 4 and becomes 1, its number in the table; gold is not in the table and
    // becomes -1, yet its name is kept under that key.
    EXPECT_EQ(loaded.surfaceIds, (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(loaded.surfaceNames, (std::map<int32_t, std::u16string>{{1, u"cloth"}, {-1, u"gold"}}));
    EXPECT_FALSE(loaded.isStatic);
    loaded.UpdateData();
    EXPECT_EQ(loaded.GetSurfaceId(0), 1);
    EXPECT_EQ(loaded.GetSurfaceId(1), -1);
}

TEST(ColliderChunk, OldMeshFormHasNoSurfaces)
{
    test::SffBuilder b;
    // In the old form the triangle count follows the type 1 directly, where the newer form has
    // kMarker. Nine floats make a triangle, and no surface data comes after them.
    b.Id(zo::CollisionID).Int32(1).Int32(1).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Close();
    const x::H<ce::Object> again = Loaded(b.Build());
    auto& loaded = static_cast<ce::Mesh&>(*again);
    EXPECT_EQ(loaded.localTriangles.size(), 1u);
    EXPECT_TRUE(loaded.surfaceIds.empty());
    EXPECT_TRUE(loaded.surfaceNames.empty());
}

TEST(ColliderChunk, StaticMeshRoundTripKeepsTrianglesAndTree)
{
    x::H<ce::Mesh> mesh = TwoTriangles();
    mesh->BuildTree();
    mesh->isStatic = true;
    const Bytes bytes = Saved(*mesh);
    const x::H<ce::Object> again = Loaded(bytes);
    auto& loaded = static_cast<ce::Mesh&>(*again);
    EXPECT_TRUE(loaded.isStatic);
    EXPECT_TRUE(loaded.validData);
    EXPECT_EQ(loaded.tree, mesh->tree);
    EXPECT_EQ(loaded.aabb, mesh->aabb);
    ASSERT_EQ(loaded.triangles.size(), 2u);
    // The chunk holds the corners and one number per triangle, so normal and plane are worked out
    // again on loading and must match exactly.
    EXPECT_EQ(loaded.triangles[1].normal, mesh->triangles[1].normal);
    EXPECT_EQ(loaded.triangles[1].planeD, mesh->triangles[1].planeD);
    EXPECT_EQ(Saved(loaded), bytes);
}

// A static mesh of one triangle with the given tree words.
Bytes StaticMesh(int32_t triangles, std::vector<uint32_t> tree, int32_t wordCount = -1)
{
    test::SffBuilder b;
    b.Id(zo::StaticMeshCollisionID).Floats({0, 0, 0, 1, 1, 1}).Int32(triangles);
    // At most two triangles are written whatever the count says: with 50, only 80 + 4 + 8 = 92
    // bytes follow where 50 * 40 = 2000 would be needed.
    for (int32_t i = 0; i < std::min(triangles, 2); ++i)
        b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Int32(i);
    b.Int32(wordCount < 0 ? static_cast<int32_t>(tree.size()) : wordCount);
    for (uint32_t w : tree)
        b.Int32(static_cast<int32_t>(w));
    return b.Close().Build();
}

TEST(ColliderChunk, DamagedChunksFailWithTheReadersText)
{
    // A leaf word is triangle * 4 + 3, so 7 names triangle 1 and is out of range in a mesh of one.
    // An inner node needs two children: in the words 0, 0, 3 the second child would be word 3,
    // past the end. The count 1 << 28 times the 36 bytes of a triangle no longer fits 32 bits, so
    // it also shows that the size check does not wrap.
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;
    } cases[] = {
        {"unknown collision type", test::SffBuilder().Id(zo::CollisionID).Int32(2).Close().Build(),
         "#Collision - unknown collision type"},
        {"short box",
         test::SffBuilder().Id(zo::CollisionID).Int32(0).Floats({1, 2, 3}).Build(), "#Collision - Invalid size 24"},
        {"old count beyond the bytes", test::SffBuilder().Id(zo::CollisionID).Int32(1).Int32(1000).Close().Build(),
         "#Collision - Invalid count 1000"},
        {"negative old count", test::SffBuilder().Id(zo::CollisionID).Int32(1).Int32(-5).Close().Build(),
         "#Collision - Invalid count -5"},
        {"triangle count beyond the bytes",
         test::SffBuilder().Id(zo::CollisionID).Int32(1).Int32(ce::Mesh::kMarker).Int32(2).Int32(1 << 28).Close().Build(),
         "#Collision - Invalid count 268435456"},
        {"surface ids beyond the bytes",
         test::SffBuilder().Id(zo::CollisionID).Int32(1).Int32(ce::Mesh::kMarker).Int32(2).Int32(0).Int32(99).Close().Build(),
         "#Collision - Invalid count 99"},
        {"names beyond the bytes",
         test::SffBuilder().Id(zo::CollisionID).Int32(1).Int32(ce::Mesh::kMarker).Int32(2).Int32(0).Int32(0).Int32(3).Close().Build(),
         "#Collision - Invalid count 3"},
        {"static triangles beyond the bytes", StaticMesh(50, {0, 3}), "#StaticMeshCollision - Invalid count 50"},
        {"tree words beyond the bytes", StaticMesh(1, {0, 3}, 1000), "#StaticMeshCollision - Invalid count 1000"},
        {"leaf past the triangles", StaticMesh(1, {0, 1 * 4 + 3}), "#StaticMeshCollision - Invalid collision tree"},
        {"child outside the tree", StaticMesh(2, {0, 0, 3}), "#StaticMeshCollision - Invalid collision tree"},
        {"inner nodes all the way down", StaticMesh(2, {0, 0, 0, 0, 0, 0, 0}),
         "#StaticMeshCollision - Invalid collision tree"},
    };
    for (const Case& c : cases) {
        const std::string text = LoadError(c.bytes);
        // Just the start is compared, because the file name and offset follow it.
        EXPECT_EQ(text.substr(0, c.error.size()), c.error) << c.name << ": " << text;
        EXPECT_NE(text.find("(sffFilename = c.sff, fileOffset = "), std::string::npos) << c.name << ": " << text;
    }
    // The same helper also gives a chunk that loads, so the failures above come from the damage
    // and not from its layout. Word 1 is the inner node, 3 and 7 are the leaves for triangles 0
    // and 1.
    EXPECT_EQ(LoadError(StaticMesh(2, {0, 0, 3, 7})), "(no error)") << "a good tree";
}

TEST(ColliderReflection, ClassesAndTextForms)
{
    EXPECT_EQ(ce::Box().GetClass()->GetName(), u"ceBox");
    EXPECT_EQ(ce::Mesh().GetClass()->GetName(), u"ceMesh");
    EXPECT_TRUE(ce::Box().GetClass()->IsKindOf(ce::Object::GetStaticClass()));
    x::H<ce::Object> plain(dynamic_cast<ce::Object*>(x::ClassRegistry::Instance().CreateObject(u"ceObject")));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetKind(), ce::Object::PlainKind);
    x::ClassProperty* aabb = ce::Object::GetStaticClass()->FindProperty(u"aabb");
    x::ClassProperty* matrix = ce::Object::GetStaticClass()->FindProperty(u"matrix");
    // Both lookups are dereferenced below, so a missing property has to end the test here.
    ASSERT_TRUE(aabb && matrix);
    EXPECT_EQ(aabb->GetTypeName(), u"Box");
    EXPECT_EQ(matrix->GetTypeName(), u"Matrix4x4");
    plain->aabb = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(pf::Utf16ToUtf8(aabb->GetText(plain.GetPtr())),
              "(1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000)");
    const std::string identity = "(1.000000, 0.000000, 0.000000, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000, "
                                 "0.000000, 0.000000, 1.000000, 0.000000, 0.000000, 0.000000, 0.000000, 1.000000)";
    EXPECT_EQ(pf::Utf16ToUtf8(matrix->GetText(plain.GetPtr())), identity);
    EXPECT_NE(ce::Box::GetStaticClass()->FindProperty(u"halfSize"), nullptr);
}

} // namespace
