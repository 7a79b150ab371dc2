/*
 * Checks how mesh nodes, their instances and the mesh caches behind them load, save, copy, compute
 * boxes and queue for drawing. Chunks built as bytes are read through an SffReader; the load skips
 * a mesh's payload, and a later GetMesh seeks back to it in the reader's stream or, once that file
 * is closed, reopens it by name through the global pack manager. Instances given the same mesh
 * share one cache, which holds the box and a list of its users. A box becomes known with the first
 * read, so the order of GetMesh and box checks matters.
 */
#include "tests/engine/scene/MeshFixtures.h"
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/ErrorText.h"
#include "tests/support/SffBuilder.h"

#include "tests/support/DffBuilder.h"
#include "tests/support/TempFolder.h"

#include "base/xDFFPack.h"
#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xml/xXmlDocument.h"
#include "engine/scene/zoBoneNode.h"
#include "platform/os/pfFiles.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using meshtest::Material;
using meshtest::Mesh;
using sfftest::Bytes;

using Box = x::Box_<float>;

// The reader stays alive with the node: caches read their meshes from its stream.
struct LoadedMeshNode {
    // Members are destroyed in reverse order, so the node handle lets go before the reader does.
    // Held by pointer, the reader also keeps its address when the struct is returned.
    std::unique_ptr<zo::SffReader> reader;
    x::H<zo::MeshNode> node;
};

// LoadChunks expects to start right behind the node's id, so the id is read here first. Exceptions
// from the load pass through: LoadError depends on that.
LoadedMeshNode ReadMeshNode(const Bytes& bytes)
{
    LoadedMeshNode out{sfftest::ReaderOver(bytes), x::H<zo::MeshNode>(new zo::MeshNode)};
    out.reader->ReadChunkId();
    EXPECT_EQ(out.reader->GetChunkId(), zo::MeshNodeID);
    out.node->LoadChunks(*out.reader);
    return out;
}

std::u16string LoadError(const Bytes& bytes)
{
    return test::ErrorText([&] { ReadMeshNode(bytes); });
}

Bytes Saved(zo::Node& node)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        // The writer has a block of its own so that it is finished and destroyed before the
        // stream's bytes are taken.
        zo::SffWriter writer(stream.GetPtr(), u"data\\a.sff");
        node.Save(writer);
    }
    return sfftest::Written(*stream);
}

TEST(MeshNodeChunks, MeshAndMaterialInEitherOrderOrBareGiveOneInstance)
{
    struct Case {
        const char* name;
        std::function<void(test::SffBuilder&)> body;
    };
    // Mesh and Material write their own close id, so the two Close calls in a body end the
    // instance and the mesh object, and the Close in the loop ends the node. The implicit case
    // opens neither wrapper and so closes nothing.
    const Case cases[] = {
        {"mesh before effect",
         [](test::SffBuilder& b) { Material(Mesh(b.Id(zo::MeshObjectID).Id(zo::MeshInstanceID))).Close().Close(); }},
        {"effect before mesh",
         [](test::SffBuilder& b) { Mesh(Material(b.Id(zo::MeshObjectID).Id(zo::MeshInstanceID))).Close().Close(); }},
        {"implicit instance", [](test::SffBuilder& b) { Material(Mesh(b)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SffBuilder b;
        b.Id(zo::MeshNodeID);
        c.body(b);
        b.Close().Id(77);   // a marker behind the node, no chunk's id
        LoadedMeshNode loaded = ReadMeshNode(b.Build());
        // With bare chunks the loader has to make the instance itself and put both chunks into it;
        // one instance per chunk would give 2 here.
        ASSERT_EQ(loaded.node->GetInstances().size(), 1u);
        zo::MeshInstance& instance = *loaded.node->GetInstances()[0];
        EXPECT_EQ(instance.GetParent(), loaded.node.GetPtr());
        EXPECT_NE(instance.GetMaterial(), nullptr);
        ASSERT_NE(instance.GetMeshManager(), nullptr);
        // Nothing asked for the mesh yet: the payload was skipped.
        EXPECT_FALSE(instance.GetMeshManager()->IsBoxValid());
        // The reader stands right behind the node.
        loaded.reader->ReadChunkId();
        EXPECT_EQ(loaded.reader->GetChunkId(), 77);
        // Read later by seeking back into the stream.
        x::H<zo::SWMesh> mesh = instance.GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertexCount, 3u);
        // Has to follow GetMesh, since the read is what fills the box. The fixture's mesh spans 0
        // to 2 on each axis when no size is given.
        EXPECT_EQ(instance.GetLocalBox(), (Box{{0, 0, 0}, {2, 2, 2}}));
    }
}

TEST(MeshNodeChunks, ReferencesShareCachesAndMaterials)
{
    test::SffBuilder b;
    // A label is set right before the chunk it names, so that Reference can point back to where
    // that chunk starts.
    b.Id(zo::MeshNodeID).Id(zo::MeshObjectID).Id(zo::MeshInstanceID).Label("material");
    Material(b).Label("mesh");
    // The first Close ends instance one. Instance two holds nothing but the two references, mesh
    // before material, the reverse of the order in which the chunks were written.
    Mesh(b).Close().Id(zo::MeshInstanceID).Reference("mesh").Reference("material").Close().Close().Close();
    LoadedMeshNode loaded = ReadMeshNode(b.Build());
    const auto& instances = loaded.node->GetInstances();
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0]->GetMeshManager(), instances[1]->GetMeshManager());
    EXPECT_EQ(instances[0]->GetMaterial(), instances[1]->GetMaterial());
    EXPECT_EQ(instances[0]->GetMeshManager()->GetUsers().size(), 2u);

    // Saved again: the second instance refers to what the first wrote.
    const Bytes again = Saved(*loaded.node);
    LoadedMeshNode reloaded = ReadMeshNode(again);
    ASSERT_EQ(reloaded.node->GetInstances().size(), 2u);
    // Sharing has to survive the round trip: had the writer stored the mesh twice, the reloaded
    // instances would have two different caches.
    EXPECT_EQ(reloaded.node->GetInstances()[0]->GetMeshManager(), reloaded.node->GetInstances()[1]->GetMeshManager());
    EXPECT_EQ(reloaded.node->GetInstances()[1]->GetMesh()->vertexCount, 3u);
}

TEST(MeshNodeChunks, BadChunksFailWithTheReadersError)
{
    // The bodies leave their chunks open, because the load is expected to stop at the bad value
    // before any close id matters. The index count is 16 bits wide: 60000 two-byte indices promise
    // 120000 bytes with nothing behind them. A vertex count of 0x7FFFFFFF at 12 bytes a vertex
    // asks for 25769803764 bytes, which no longer fits 32 bits, so the size check must not wrap.
    struct Case {
        const char* name;
        std::function<void(test::SffBuilder&)> body;
        std::u16string error;
    };
    // 77 is no chunk's id.
    const Case cases[] = {
        {"unknown child of the node", [](test::SffBuilder& b) { b.Id(77); }, u"Invalid child of MeshNode"},
        {"unknown child of the mesh object",
         [](test::SffBuilder& b) { b.Id(zo::MeshObjectID).Id(77); }, u"Invalid child of MeshObject"},
        {"unknown child of the mesh instance",
         [](test::SffBuilder& b) { b.Id(zo::MeshObjectID).Id(zo::MeshInstanceID).Id(77); }, u"Invalid child of MeshInstance"},
        {"index count past the end",
         [](test::SffBuilder& b) { b.Id(zo::MeshID).Int32(4).Int32(2).Id(60000); }, u"Invalid size"},
        {"vertex count past the end",
         [](test::SffBuilder& b) { b.Id(zo::MeshID).Int32(4).Int32(2).Id(0).Int32(0x7FFFFFFF); }, u"Invalid size"},
        {"unknown vertex format",
         [](test::SffBuilder& b) { b.Id(zo::MeshID).Int32(4).Int32(int32_t(0x8000000)).Id(0).Int32(1).Floats({0, 0, 0}); },
         u"Unknown vertex format"},
        {"no close id behind the mesh",
         [](test::SffBuilder& b) { meshtest::MeshPayload(b.Id(zo::MeshID), {{0, 0, 0}}).Id(77); },
         u"CloseID not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SffBuilder b;
        b.Id(zo::MeshNodeID);
        c.body(b);
        const std::u16string error = LoadError(b.Build());
        // Searched for as a part of the text, so the reader may put further details around the
        // message.
        EXPECT_NE(error.find(c.error), std::u16string::npos) << x::ToNarrow(error);
    }
}

TEST(MeshNodeChunks, SavingWritesTheMeshNodeChunkEvenWhenNotSaveable)
{
    x::H<zo::MeshNode> node(new zo::MeshNode);
    node->name = u"table";
    // The flag does not stop a Save called on the node directly, which still has to write the
    // whole chunk, name and mesh included.
    node->saveable = false;
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    // The handle returned by Triangles dies at the end of this statement, so the instance's cache
    // must hold a reference of its own for the comparison at the end.
    instance->SetMesh(meshtest::Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 3}}).GetPtr());
    node->AddInstance(instance.GetPtr());
    const Bytes bytes = Saved(*node);
    ASSERT_GE(bytes.size(), 2u);
    LoadedMeshNode loaded = ReadMeshNode(bytes);
    EXPECT_EQ(loaded.node->name, u"table");
    ASSERT_EQ(loaded.node->GetInstances().size(), 1u);
    // Must stay ahead of the GetMesh below, which would read the payload and replace the default
    // box.
    EXPECT_EQ(loaded.node->GetInstances()[0]->GetLocalBox(), Box{});   // not read yet
    EXPECT_EQ(loaded.node->GetInstances()[0]->GetMesh()->vertices, instance->GetMesh()->vertices);
}

TEST(MeshNodeChunks, ACacheWithoutItsMeshRefusesToSave)
{
    x::H<zo::MeshNode> node(new zo::MeshNode);
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    // Gives the instance a cache but no mesh that could be written, so Save has to fail rather
    // than store a chunk without a payload.
    instance->CreateEmptyMesh();
    node->AddInstance(instance.GetPtr());
    EXPECT_NE(test::ErrorText([&] { Saved(*node); }).find(u"neither in memory nor in a file"), std::u16string::npos);

    // A stream cache whose file is gone has nothing to write either.
    test::SffBuilder b;
    Mesh(b.Id(zo::MeshNodeID)).Close();
    x::H<zo::MeshNode> orphan;
    {
        LoadedMeshNode loaded = ReadMeshNode(b.Build());
        // The node outlives the block while the reader goes with it. The cache must not keep the
        // stream alive, or the mesh could still be read below.
        orphan = loaded.node;
    }
    // A missing source gives a null mesh here, not an exception; it is saving that turns the same
    // state into an error.
    EXPECT_EQ(orphan->GetInstances()[0]->GetMesh(), nullptr);
    EXPECT_NE(test::ErrorText([&] { Saved(*orphan); }).find(u"neither in memory nor in a file"), std::u16string::npos);
}

TEST(MeshCache, StreamMeshesAreReadAgainUnlessKept)
{
    test::SffBuilder b;
    Mesh(b.Id(zo::MeshNodeID)).Close();
    test::ConsoleValuesTable values;
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "read again");
        // Set before the load, so the value holds for the load as well as for both reads.
        values.SetBool(u"scene:SaveInternalData", keep);
        LoadedMeshNode loaded = ReadMeshNode(b.Build());
        zo::FilteredMeshManager& cache = *loaded.node->GetInstances()[0]->GetMeshManager();
        // The first flag asks for a copy, the second for an empty mesh when there is nothing to
        // read.
        x::H<zo::SWMesh> first = cache.GetSWMesh(false, false);
        x::H<zo::SWMesh> second = cache.GetSWMesh(false, false);
        ASSERT_TRUE(first && second);
        // Both handles are still held, so equal pointers mean one kept mesh and not a freed
        // address used again.
        EXPECT_EQ(first == second, keep);
        EXPECT_EQ(cache.GetSourceMesh() == first.GetPtr(), keep);
        // A copy is asked for: only a kept mesh is copied.
        EXPECT_EQ(cache.GetSWMesh(true, false) != first, true);
    }
}

TEST(MeshCache, TheBoxComesFromTheFirstMeshOnly)
{
    x::H<zo::SWMesh> mesh = meshtest::Triangles({{0, 0, 0}, {1, 1, 1}, {0, 1, 0}});
    zo::FilteredMeshManager cache(mesh);
    // Being given a mesh in memory does not compute the box; the first GetSWMesh does.
    EXPECT_FALSE(cache.IsBoxValid());
    cache.GetSWMesh(false, false);
    EXPECT_EQ(cache.GetBox(), (Box{{0, 0, 0}, {1, 1, 1}}));
    // Moves the second corner from (1, 1, 1) to (5, 5, 5) behind the cache's back. Position is the
    // first 12 bytes of a vertex. The next request returns the changed mesh, yet the box stays at
    // 1 because it is already valid.
    std::memcpy(mesh->Vertex(1), std::array<float, 3>{5, 5, 5}.data(), 12);
    cache.GetSWMesh(false, false);
    EXPECT_EQ(cache.GetBox(), (Box{{0, 0, 0}, {1, 1, 1}}));
    // Without stream and file: nothing, or an empty mesh when asked to create one.
    zo::FilteredMeshManager empty;
    EXPECT_EQ(empty.GetSWMesh(false, false), nullptr);
    x::H<zo::SWMesh> made = empty.GetSWMesh(false, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->vertexCount, 0u);
}

TEST(MeshCache, ADyingInstanceLeavesTheUserList)
{
    x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager);
    {
        x::H<zo::MeshInstance> a(new zo::MeshInstance), b(new zo::MeshInstance);
        a->SetMeshManager(cache.GetPtr());
        b->SetMeshManager(cache.GetPtr());
        // The copy constructor has to enter the new instance in the cache's list as well: a, b and
        // the copy make 3.
        x::H<zo::MeshInstance> copy(new zo::MeshInstance(*a));
        EXPECT_EQ(cache->GetUsers().size(), 3u);
        // Dropping the cache takes b off the list, leaving 2. The destructors at the end of the
        // block must remove the others, or the cache would be left with pointers to dead
        // instances.
        b->SetMeshManager(nullptr);
        EXPECT_EQ(cache->GetUsers().size(), 2u);
    }
    EXPECT_TRUE(cache->GetUsers().empty());
}

// Queues by noting: the pipeline is not needed to count what a holder hands over.
class NotingInstance : public zo::MeshInstance {
public:
    // The counter belongs to the test and must outlive the instance.
    explicit NotingInstance(int* count) : count_(count) {}
    void AddToPipeline() override { ++*count_; }

private:
    int* count_;
};

TEST(MeshHolders, PVSDebugPointLimitsTheQueuedInstances)
{
    // Pairs of point and expected count for five instances: 2 queues the first two, 0 queues none,
    // -1 means no limit, and 9 is more than there are, so all 5 are queued.
    const std::pair<int, int> cases[] = {{2, 2}, {-1, 5}, {0, 0}, {9, 5}};
    test::ConsoleValuesTable values;
    for (const auto& [point, queued] : cases) {
        SCOPED_TRACE(point);
        values.SetInt(u"scene:PVSDebugPoint", point);
        // Declared before the node, so it is destroyed after the instances that point to it.
        int count = 0;
        x::H<zo::MeshNode> node(new zo::MeshNode);
        for (int i = 0; i < 5; ++i)
            node->AddInstance(x::H<zo::MeshInstance>(new NotingInstance(&count)).GetPtr());
        node->RenderSelf();
        EXPECT_EQ(count, queued);
    }
}

TEST(MeshHolders, LocalBoxesAndTheirTransforms)
{
    x::H<zo::MeshNode> node(new zo::MeshNode);
    // Without instances the holder reports a unit box, whereas an instance without a mesh reports
    // a default one. The qualifier picks the holder's version, as Node has a GetLocalBox too.
    EXPECT_EQ(node->MeshObj::GetLocalBox(), (Box{{0, 0, 0}, {1, 1, 1}}));
    zo::MeshInstance bare;
    EXPECT_EQ(bare.GetLocalBox(), Box{});

    x::H<zo::MeshNode> mesh(new zo::MeshNode);
    for (auto corners : {std::vector<std::array<float, 3>>{{-1, 0, 0}, {1, 2, 0}, {0, 0, 1}},
                         std::vector<std::array<float, 3>>{{0, -3, 0}, {0, 0, 0}, {0, 0, 4}}}) {
        x::H<zo::MeshInstance> instance(new zo::MeshInstance);
        instance->SetMesh(meshtest::Triangles(corners).GetPtr());
        instance->GetMesh();   // the cache learns its box
        mesh->AddInstance(instance.GetPtr());
    }
    // The union of both instances: the first spans (-1, 0, 0) to (1, 2, 1), the second (0, -3, 0)
    // to (0, 0, 4), so y starts at the second's -3 and ends at the first's 2.
    EXPECT_EQ(mesh->MeshObj::GetLocalBox(), (Box{{-1, -3, 0}, {1, 2, 4}}));
    // A quarter turn about z and a move: x goes to y, y to -x; the centre (0, -0.5) lands at 10.5.
    x::Matrix4x4 turn;
    turn.SetRotationZ(float(M_PI / 2));
    turn.m[3][0] = 10;
    const Box moved = mesh->TransformBox(turn);
    // Old y from -3 to 2 becomes x from 10 - 2 = 8 to 10 + 3 = 13, old x from -1 to 1 becomes y,
    // and z is untouched. Minimum and maximum trade places on x, so the corners have to be sorted
    // again after the turn.
    const Box expected{{8, -1, 0}, {13, 1, 4}};
    for (int k = 0; k < 3; ++k) {
        // Compared with a tolerance, since the sine and cosine of a float quarter turn are not
        // exact.
        EXPECT_NEAR((&moved.min.x)[k], (&expected.min.x)[k], 1e-5f);
        EXPECT_NEAR((&moved.max.x)[k], (&expected.max.x)[k], 1e-5f);
    }
}

TEST(MeshHolders, ANodeWithoutControlIsBoxedWhereItsParentMovedIt)
{
    x::H<zo::Node> parent(new zo::Node);
    parent->SetControl(x::H<zo::MatrixC>(new nodetest::MovingC).GetPtr());
    parent->GetControl()->SetMatrix(nodetest::Translate(5, 0, 0));
    x::H<zo::MeshNode> mesh(new zo::MeshNode);
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMesh(meshtest::Triangles({{0, 0, 0}, {1, 1, 1}, {0, 1, 0}}).GetPtr());
    // Reads the box before Update, which works out the world box from it.
    instance->GetMesh();
    mesh->AddInstance(instance.GetPtr());
    parent->AddChild(mesh.GetPtr());
    parent->Update();
    // The parent's move of 5 along x turns 0..1 into 5..6, while the local box below must stay
    // free of it.
    EXPECT_EQ(mesh->GetWorldBox(), (Box{{5, 0, 0}, {6, 1, 1}}));
    EXPECT_EQ(mesh->Node::GetLocalBox(), (Box{{0, 0, 0}, {1, 1, 1}}));
}

TEST(MeshHolders, CopiesShareTheCacheAndKeepTheBox)
{
    x::H<zo::MeshNode> node(new zo::MeshNode);
    node->name = u"n";
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMesh(meshtest::Triangles({{0, 0, 0}, {1, 1, 1}, {0, 1, 0}}).GetPtr());
    node->AddInstance(instance.GetPtr());
    node->Update();
    // Clone hands back a base pointer; the object behind it is a MeshNode, so the static cast
    // holds, and the handle takes it over.
    x::H<zo::MeshNode> copy(static_cast<zo::MeshNode*>(node->Clone()));
    ASSERT_EQ(copy->GetInstances().size(), 1u);
    EXPECT_NE(copy->GetInstances()[0], instance);
    EXPECT_EQ(copy->GetInstances()[0]->GetParent(), copy.GetPtr());
    EXPECT_EQ(copy->GetInstances()[0]->GetMeshManager(), instance->GetMeshManager());
    // The copy is not updated first, so Clone itself must carry the world box over.
    EXPECT_EQ(copy->GetWorldBox(), node->GetWorldBox());
    EXPECT_EQ(copy->name, u"n");
}

TEST(MeshNodeKinds, ChildChunksMakeMeshAndBoneNodes)
{
    // Has to come before LoadChunks, so that the child ids can be turned into nodes of the right
    // class. Other tests call it too, so a repeated call must do no harm.
    zo::RegisterMeshNodeKinds();
    test::SffBuilder b;
    b.Id(zo::NodeID);
    Mesh(b.Id(zo::MeshNodeID)).Close();
    b.Id(zo::BoneNodeID).Int32(0).Close().Close();
    auto reader = sfftest::ReaderOver(b.Build());
    reader->ReadChunkId();
    x::H<zo::Node> root(new zo::Node);
    root->LoadChunks(*reader);
    ASSERT_EQ(root->GetChildren().size(), 2u);
    EXPECT_NE(x::DynamicCast<zo::MeshNode>(root->GetChildren()[0].GetPtr()), nullptr);
    EXPECT_NE(x::DynamicCast<zo::BoneNode>(root->GetChildren()[1].GetPtr()), nullptr);
}

} // namespace

namespace {

// Runs each test with a temporary folder as the current one, so that archives and loose files can
// be opened by relative names.
class MeshFilesInArchives : public testing::Test {
protected:
    void SetUp() override
    {
        pf::GetCurrentFolder(previous_);
        ASSERT_EQ(pf::SetCurrentFolder(folder_.Native()), 0);
    }
    void TearDown() override
    {
        // The packs go first, closing their archives, then the old folder is restored; folder_ is
        // destroyed after TearDown, when nothing should still be using it.
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(previous_);
    }
    test::TempFolder folder_;
    std::string previous_;
};

TEST_F(MeshFilesInArchives, LazyMeshesReopenTheirFileThroughThePacks)
{
    test::SffBuilder b;
    b.Id(zo::MeshNodeID).Id(zo::MeshObjectID).Id(zo::MeshInstanceID);
    Mesh(b, 2).Close().Id(zo::MeshInstanceID);
    Mesh(b, 5).Close().Close().Close();
    const Bytes bytes = b.Build();
    test::DffBuilder archive;
    // Pushes room.sff further into the archive, so a seek that forgot the file's own start would
    // miss the payload.
    archive.File(u"data\\before.txt", std::string(300, 'x'));
    archive.File(u"data\\room.sff", std::string(bytes.begin(), bytes.end()));
    folder_.Write("scene.dff", archive.Build());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::DFFPack(u"scene.dff")));

    x::H<zo::MeshNode> node(new zo::MeshNode);
    {
        x::H<x::fStream> stream = x::g_PackManager->OpenFile(u"data\\room.sff");
        ASSERT_NE(stream, nullptr);
        // Declared after the stream it reads from, so it is destroyed first.
        zo::SffReader reader(stream.GetPtr(), u"data\\room.sff");
        reader.ReadChunkId();
        node->LoadChunks(reader);
    }
    // The file was closed with its reader: each mesh opens it again and seeks to its own
    // payload inside the archive.
    ASSERT_EQ(node->GetInstances().size(), 2u);
    const auto& instances = node->GetInstances();
    EXPECT_EQ(instances[0]->GetMeshManager()->GetFileName(), u"data\\room.sff");
    x::H<zo::SWMesh> first = instances[0]->GetMesh(), again = instances[0]->GetMesh();
    ASSERT_TRUE(first && again);
    EXPECT_NE(first, again);   // read twice: nothing keeps it
    EXPECT_EQ(first->vertices, again->vertices);
    EXPECT_EQ(instances[0]->GetLocalBox(), (Box{{0, 0, 0}, {2, 2, 2}}));
    ASSERT_NE(instances[1]->GetMesh(), nullptr);
    EXPECT_EQ(instances[1]->GetLocalBox(), (Box{{0, 0, 0}, {5, 5, 5}}));
}

TEST_F(MeshFilesInArchives, AScenePackedInAnArchiveLoadsAndItsMeshesSeekInsideIt)
{
    zo::RegisterMeshNodeKinds();
    // Two mesh nodes at scene level, the second one's mesh the larger and further in.
    test::SffBuilder b;
    b.Id(zo::SceneID).Id(zo::MeshNodeID).Id(zo::MeshObjectID).Id(zo::MeshInstanceID);
    Mesh(b, 3).Close().Close().Close().Id(zo::MeshNodeID).Id(zo::MeshObjectID).Id(zo::MeshInstanceID);
    Mesh(b, 7).Close().Close().Close().Close();
    const Bytes bytes = b.Build();
    test::DffBuilder archive;
    archive.File(u"levels\\filler.bin", std::string(1000, 'y'));
    archive.File(u"levels\\room.sff", std::string(bytes.begin(), bytes.end()));
    // Keeps room.sff from being the last entry: a read that runs over its end would meet these
    // bytes instead of the end of the archive.
    archive.File(u"levels\\after.bin", std::string(200, 'z'));
    folder_.Write("level.dff", archive.Build());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::DFFPack(u"level.dff")));
    ASSERT_FALSE(folder_.Exists("levels/room.sff"));   // only inside the archive

    x::H<zo::Scene> scene = zo::LoadSceneFile(u"levels\\room.sff");
    ASSERT_NE(scene, nullptr);
    // The level folder keeps its trailing backslash.
    EXPECT_EQ(scene->levelDir, u"levels\\");
    const auto& nodes = scene->GetRoot()->GetChildren();
    ASSERT_EQ(nodes.size(), 2u);
    // Sizes in file order; a mesh read from the other node's payload would show up as the wrong
    // box.
    const float sizes[2] = {3, 7};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* node = x::DynamicCast<zo::MeshNode>(nodes[i].GetPtr());
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->GetInstances().size(), 1u);
        zo::MeshInstance& instance = *node->GetInstances()[0];
        // The loader's file is closed: the mesh is read again from the archive, at its own
        // payload, each time it is asked for.
        x::H<zo::SWMesh> first = instance.GetMesh(), again = instance.GetMesh();
        ASSERT_TRUE(first && again);
        EXPECT_NE(first, again);
        EXPECT_EQ(first->vertices, again->vertices);
        EXPECT_EQ(first->GetTriangleCount(), 1u);
        EXPECT_EQ(instance.GetLocalBox(), (Box{{0, 0, 0}, {sizes[i], sizes[i], sizes[i]}}));
    }
    // Gone from the packs, the meshes have nowhere to be read from.
    x::g_PackManager.Reset();
    auto* last = x::DynamicCast<zo::MeshNode>(nodes[1].GetPtr());
    // Without a pack manager the cache must give null and not use the empty handle. The scene is
    // still alive, so the nodes list is valid.
    EXPECT_EQ(last->GetInstances()[0]->GetMesh(), nullptr);
}

TEST_F(MeshFilesInArchives, AMeshWhoseFileShrankSinceTheLoadFailsWithAReadError)
{
    zo::RegisterMeshNodeKinds();
    test::SffBuilder b;
    b.Id(zo::SceneID).Id(zo::MeshNodeID).Id(zo::MeshObjectID).Id(zo::MeshInstanceID);
    Mesh(b, 3).Close().Close().Close().Close();
    const Bytes bytes = b.Build();
    const std::string whole(bytes.begin(), bytes.end());
    struct Case {
        const char* name;
        size_t keep;
        uint32_t kind;
    };
    // The payload starts 17 bytes in (header, five ids) and runs 56 bytes. Past the end
    // the seek itself fails; at the very end the first value is missing.
    const Case cases[] = {{"before the payload", 10, x::fStreamException::readError},
                          {"where it starts", 17, x::fStreamException::endOfFile},
                          {"inside it", 40, x::fStreamException::readError}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the numbers in the table: the ids take 2 bytes each, so 17 is a 7-byte header
        // plus five ids, and the last 10 bytes are five close ids. If the format or fixture
        // changes, this fails before the cases mislead.
        ASSERT_EQ(whole.size(), 17u + 56 + 10);
        // Written anew in each pass, since the pass before left a shortened file.
        folder_.Write("room.sff", whole);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        x::H<zo::Scene> scene = zo::LoadSceneFile(u"room.sff");
        ASSERT_EQ(scene->GetRoot()->GetChildren().size(), 1u);
        auto* node = x::DynamicCast<zo::MeshNode>(scene->GetRoot()->GetChildren()[0].GetPtr());
        ASSERT_NE(node, nullptr);
        // Shows that the whole file can be read, so the failure below comes from the cut alone.
        // The mesh must not be kept here, or the second request would not touch the file.
        ASSERT_NE(node->GetInstances()[0]->GetMesh(), nullptr);
        folder_.Write("room.sff", whole.substr(0, c.keep));
        // Stays at none if nothing is thrown, so a GetMesh that quietly returns fails the
        // comparison too.
        uint32_t kind = x::fStreamException::none;
        try {
            node->GetInstances()[0]->GetMesh();
        } catch (const x::fStreamException& e) {
            kind = e.GetKind();
        }
        EXPECT_EQ(kind, c.kind);
    }
}

} // namespace

namespace {

TEST(MeshReflection, InstancesGivenThroughTheChildListAreAttached)
{
    x::xml::Document document;
    document.Parse(u"<MeshNode name=\"m\" isAabb=\"1\"><meshInstances><MeshInstance/><MeshInstance/></meshInstances></MeshNode>");
    // The class is looked up by the tag's name, so the XML alone decides what gets created.
    x::H<x::ManipulatedObject> object(x::ClassRegistry::Instance().CreateObject(document.root.name));
    auto* node = x::DynamicCast<zo::MeshNode>(object.GetPtr());
    ASSERT_NE(node, nullptr);
    // Fills the instance list from the child tags without an AddInstance call in the test; each
    // instance must still get the node as its parent, as checked below.
    node->LoadFromTag(document.root);
    EXPECT_EQ(node->name, u"m");
    EXPECT_TRUE(node->isAabb);
    ASSERT_EQ(node->GetInstances().size(), 2u);
    for (const auto& instance : node->GetInstances())
        EXPECT_EQ(instance->GetParent(), node);
    for (const char16_t* name : {u"MeshInstance", u"MeshNode", u"BoneNode", u"Skin"})
        EXPECT_NE(x::ClassRegistry::Instance().FindClass(name), nullptr) << x::ToNarrow(name);
}

} // namespace
