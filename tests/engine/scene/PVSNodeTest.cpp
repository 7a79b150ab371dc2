#include "tests/engine/scene/NodeFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/RecordingDebugPanel.h"

#include "base/xStr.h"
#include "base/xml/xXmlDocument.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoPVSNode.h"

#include <gtest/gtest.h>

#include <algorithm>

// Potentially visible sets: the grid cells, the choice of a set, what a set draws and
// reports, and the node's stored form.
namespace {

using nodetest::V3;
using Set = zo::PVSNode::VisibleSet;

// A mesh stand-in that notes its drawing.
class Drawn : public zo::Node {
public:
    Drawn(int id, std::vector<int>* log) : id(id), log(log) {}
    void RenderPass() override { log->push_back(id); }
    int id;
    std::vector<int>* log;
};

// Position and cell are given separately and need not agree: the cell decides where a set is
// looked up, the position how far away it is.
x::H<Set> MakeSet(V3 at, zo::PVSNode::GridCell cell, std::vector<int32_t> nodes)
{
    x::H<Set> set(new Set);
    set->vPosition = at;
    set->cell = cell;
    set->visibleNodes = std::move(nodes);
    return set;
}

class PVSNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        node->aabbPVSBox = {{0, 0, 0}, {20, 20, 20}};
        node->stepSize = {2, 2, 2};
        for (int i = 0; i < 3; ++i)
            node->meshNodes.emplace_back(new Drawn(i, &drawn));
    }
    void TearDown() override { zo::Camera::current = nullptr; }

    // Makes a new camera on each call, looking along z from the eye. The local handle ends here,
    // so the camera lives on through Camera::current.
    void CameraAt(V3 eye)
    {
        x::H<zo::Camera> camera(new zo::Camera);
        x::Matrix4x4 view;
        view.SetLookAt(eye, eye + V3{0, 0, 1}, {0, 1, 0});
        camera->SetView(view);
        zo::Camera::current = camera;
    }

    x::H<zo::PVSNode> node{new zo::PVSNode};
    std::vector<int> drawn;
};

TEST_F(PVSNodeTest, CellsTruncateTowardZero)
{
    // The cell is the distance from the box's corner over the step, cut toward zero: 3.9 / 2 =
    // 1.95 gives 1, -0.8 / 2 = -0.4 gives 0 and -3 / 2 = -1.5 gives -1. Values beyond the range of
    // int stop at its ends. The smallest int is written as a difference because 2147483648 is no
    // int literal.
    struct Case { V3 p; zo::PVSNode::GridCell cell; } cases[] = {
        {{-0.8f, 1, 1}, {0, 0, 0}},      // 0.4 cells below the box: still cell 0
        {{1, -3, 1}, {0, -1, 0}},        // one and a half cells below: cell -1
        {{3.9f, 4, 19.99f}, {1, 2, 9}},
        {{1e30f, -1e30f, 1}, {2147483647, -2147483647 - 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
        EXPECT_EQ(node->CellOf(c.p), c.cell);
    }
    // 5 / 0 is infinity in floating point, which stops at the largest int like 1e30 does.
    node->stepSize = {0, 2, 2};
    EXPECT_EQ(node->CellOf({5, 5, 5}).X, 2147483647);   // a zero step stays defined
}

TEST_F(PVSNodeTest, TheNearestSetAroundTheCameraWinsAndTiesGoToTheFirstMet)
{
    EXPECT_EQ(node->FindVisibleSet(), nullptr);   // no camera
    node->visibleSets = {MakeSet({5, 5, 5}, {2, 2, 2}, {0}), MakeSet({9, 5, 5}, {4, 2, 2}, {1}),
                         MakeSet({7, 5, 5.5f}, {3, 2, 3}, {2}), MakeSet({40, 40, 40}, {9, 9, 9}, {})};
    // The search goes by the cell index, so a new list of sets is not found before this call.
    node->RebuildCellIndex();
    CameraAt({7, 5, 5});   // cell (3, 2, 2): the first two at distance 2, the third at 0.5
    EXPECT_EQ(node->FindVisibleSet(), node->visibleSets[2].GetPtr());
    EXPECT_FALSE(node->nearestFallback);
    // The distance is taken from the position at the time of the search. The cell stays the same,
    // so the index needs no rebuild.
    node->visibleSets[2]->vPosition = {7, 5, 8};   // now 3 away: the tie of the first two decides
    EXPECT_EQ(node->FindVisibleSet(), node->visibleSets[0].GetPtr());

    // This eye is in cell 25 on each axis, far from the sets' cells. The search then goes over the
    // whole list, where (40, 40, 40) is nearest at about 17.3, and the flag tells that the set is
    // a substitute.
    CameraAt({50, 50, 50});   // outside every neighbourhood: the nearest of all
    EXPECT_EQ(node->FindVisibleSet(), node->visibleSets[3].GetPtr());
    EXPECT_TRUE(node->nearestFallback);
}

TEST_F(PVSNodeTest, ASetDrawsItsNodesAndReportsFiveLines)
{
    test::RecordingDebugPanel panel;
    test::ConsoleValuesTable values;
    // Its cell is not in the index: drawn all the same, reported with the ID -1.
    x::H<Set> set = MakeSet({3, 4, 5}, {-1, 2, 7}, {2, 0});
    CameraAt({3, 4, 5});
    // The result is the number of nodes drawn, and they are drawn in the order the set lists them.
    EXPECT_EQ(node->RenderVisibleSet(set.GetPtr()), 2);
    EXPECT_EQ(drawn, (std::vector<int>{2, 0}));
    // The ID is printed as an unsigned number, so -1 reads 4294967295. The third line counts
    // meshNodes, the fourth the set's own entries, the fifth what was drawn.
    EXPECT_EQ(panel.texts, (std::vector<std::u16string>{
                               u"PVS: Visible Set (-1, 2, 7), ID = 4294967295",
                               u"PVS: Visible Set Dist = 0.000000",
                               u"PVS: Total Node Count = 3",
                               u"PVS: After Occlusion Culling = 2",
                               u"PVS: After Frustum Culling = 2",
                           }));

    drawn.clear();
    panel.Clear();
    // With culling off the set is passed over and the whole of meshNodes is drawn in list order.
    values.SetBool(u"scene:PVSCulling", false);
    EXPECT_EQ(node->RenderVisibleSet(set.GetPtr()), 3);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(panel.texts.size(), 5u);
    EXPECT_EQ(panel.texts[4], u"PVS: After Frustum Culling = 3");
}

TEST_F(PVSNodeTest, WithoutSetsNothingIsDrawnOrReported)
{
    test::RecordingDebugPanel panel;
    CameraAt({3, 4, 5});
    node->RenderPass();
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(panel.texts.empty());
    node->visibleSets = {MakeSet({1, 1, 1}, {0, 0, 0}, {1})};
    node->RebuildCellIndex();
    zo::Camera::current = nullptr;
    node->RenderPass();   // no camera: no set
    EXPECT_TRUE(drawn.empty());
}

TEST_F(PVSNodeTest, AFallbackIsReportedAsAWarning)
{
    test::RecordingDebugPanel panel;
    node->visibleSets = {MakeSet({1, 1, 1}, {0, 0, 0}, {1})};
    node->RebuildCellIndex();
    // The eye is in cell (0, 0, 5), five cells from the only set, so that set is reached by the
    // fallback. The distance is 11 - 1 = 10.
    CameraAt({1, 1, 11});
    node->RenderPass();
    EXPECT_EQ(drawn, std::vector<int>{1});
    ASSERT_EQ(panel.texts.size(), 5u);
    EXPECT_EQ(panel.texts[0], u"PVS: Visible Set (0, 0, 0), ID = 0");
    EXPECT_EQ(panel.texts[1], u"PVS: Visible Set Dist = 10.000000 WARNING");
}

// A node as the scene file holds it: two mesh nodes and three sets.
x::H<zo::PVSNode> Stored()
{
    x::H<zo::PVSNode> node(new zo::PVSNode);
    node->name = u"pvs";
    node->aabbPVSBox = {{-1, -2, -3}, {4, 5, 6}};
    node->stepSize = {1, 2, 3};
    node->gridSize = {5, 4, 3};
    node->mergeRounds = 2;
    for (const char16_t* name : {u"wall", u"floor"}) {
        x::H<zo::MeshNode> mesh(new zo::MeshNode);
        mesh->name = name;
        node->meshNodes.emplace_back(mesh.GetPtr());
        node->AddChild(mesh.GetPtr());
    }
    // The first and the third set share the cell (1, 1, 1), and the second has no nodes; both must
    // survive being stored.
    node->visibleSets = {MakeSet({0, 0, 0}, {1, 1, 1}, {1, 0}), MakeSet({2, 2, 2}, {3, 2, 1}, {}),
                         MakeSet({0.5f, 0, 0}, {1, 1, 1}, {0})};
    node->RebuildCellIndex();
    return node;
}

sfftest::Bytes Saved(zo::Node& node)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        // The inner scope destroys the writer before the stream is read, so whatever it still
        // writes at its end is among the bytes.
        zo::SffWriter writer(stream.GetPtr(), u"a.sff");
        node.Save(writer);
    }
    return sfftest::Written(*stream);
}

// The chunk id is read first, since LoadChunks expects the reader to stand inside the node's own
// chunk. Errors pass through to the caller.
x::H<zo::PVSNode> Loaded(const sfftest::Bytes& bytes)
{
    auto reader = sfftest::ReaderOver(bytes);
    reader->ReadChunkId();
    EXPECT_EQ(reader->GetChunkId(), zo::PVSNodeID);
    x::H<zo::PVSNode> node(new zo::PVSNode);
    node->LoadChunks(*reader);
    return node;
}

TEST(PVSNodeFile, RoundTrip)
{
    x::H<zo::PVSNode> node = Stored();
    const sfftest::Bytes bytes = Saved(*node);
    EXPECT_EQ(node->GetChildren().size(), 2u);   // saving leaves the live children alone

    x::H<zo::PVSNode> loaded = Loaded(bytes);
    EXPECT_EQ(loaded->name, u"pvs");
    EXPECT_EQ(loaded->aabbPVSBox, node->aabbPVSBox);
    EXPECT_EQ(loaded->stepSize, node->stepSize);
    EXPECT_EQ(loaded->gridSize, node->gridSize);
    EXPECT_EQ(loaded->mergeRounds, 2);
    ASSERT_EQ(loaded->meshNodes.size(), 2u);
    ASSERT_EQ(loaded->GetChildren().size(), 2u);   // the mesh nodes once, as children in order
    for (size_t i = 0; i < 2; ++i) {
        // Compares the handles themselves: the list and the children must share one object, not
        // hold two equal ones.
        EXPECT_EQ(loaded->meshNodes[i], loaded->GetChildren()[i]);
        EXPECT_EQ(loaded->meshNodes[i]->name, node->meshNodes[i]->name);
    }
    ASSERT_EQ(loaded->visibleSets.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded->visibleSets[i]->vPosition, node->visibleSets[i]->vPosition);
        EXPECT_EQ(loaded->visibleSets[i]->cell, node->visibleSets[i]->cell);
        EXPECT_EQ(loaded->visibleSets[i]->visibleNodes, node->visibleSets[i]->visibleNodes);
    }
    // The later set of a shared cell holds it.
    EXPECT_EQ(loaded->cellIndex, (std::map<zo::PVSNode::GridCell, int32_t>{{{1, 1, 1}, 2}, {{3, 2, 1}, 1}}));
    // Saving the loaded node must give the same bytes again, which also covers fields not compared
    // one by one above.
    EXPECT_EQ(Saved(*loaded), bytes);
}

TEST(PVSNodeFile, EveryEntryIsStoredSoTheIndicesHold)
{
    // A node that would not save itself, among the mesh nodes the sets point at.
    x::H<zo::PVSNode> node = Stored();
    x::H<zo::Node> plain(new zo::Node);
    plain->name = u"plain";
    plain->saveable = false;
    // The list is now plain, wall, floor. Were plain skipped on saving, the indices behind it
    // would each point one node too far.
    node->meshNodes.insert(node->meshNodes.begin(), plain);
    x::H<zo::PVSNode> loaded = Loaded(Saved(*node));
    ASSERT_EQ(loaded->meshNodes.size(), 3u);
    EXPECT_EQ(loaded->meshNodes[0]->name, u"plain");
    EXPECT_EQ(loaded->meshNodes[2]->name, u"floor");
}

TEST(PVSNodeFile, DamagedDataIsRefused)
{
    x::H<zo::PVSNode> node = Stored();
    // A single set with a single index keeps the offsets below simple: count at 0, position at 4,
    // cell at 16, number of indices at 28, first index at 32, counted from the start of the
    // pattern.
    node->visibleSets = {MakeSet({0, 0, 0}, {1, 1, 1}, {1})};
    const sfftest::Bytes good = Saved(*node);
    // Gives the size of the data when the pattern is missing, which the assertion below catches
    // before any byte is changed.
    auto find = [&](std::vector<uint8_t> pattern) {
        return size_t(std::search(good.begin(), good.end(), pattern.begin(), pattern.end()) - good.begin());
    };
    // Set count 1 followed by the point (0, 0, 0) and the cell (1, 1, 1).
    const size_t sets = find({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    ASSERT_LT(sets, good.size());
    // Overwrites four bytes, lowest byte first, as the file stores its integers.
    auto put = [](sfftest::Bytes& b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    // With two mesh nodes the valid indices are 0 and 1, so 2 is the first one refused. The two
    // large counts must be refused because the bytes left in the file cannot hold that many
    // entries.
    struct Case { const char* what; size_t at; uint32_t value; const char* error; } cases[] = {
        {"index past the mesh nodes", sets + 32, 2, "Invalid visible node index 2"},
        {"negative index", sets + 32, 0xFFFFFFFF, "Invalid visible node index -1"},
        {"more indices than bytes", sets + 28, 100000, "Invalid count 100000"},
        {"more sets than bytes", sets, 5000, "Invalid count 5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sfftest::Bytes bad = good;
        put(bad, c.at, c.value);
        try {
            Loaded(bad);
            ADD_FAILURE() << "loaded";
        } catch (const x::Exception& e) {
            EXPECT_NE(x::ToNarrow(e.GetText()).find(c.error), std::string::npos) << x::ToNarrow(e.GetText());
        }
    }
}

TEST(PVSNodeFile, ObjectXmlKeepsBoxStepAndMeshNodesButNoSets)
{
    x::H<zo::PVSNode> node = Stored();
    x::xml::Tag tag;
    node->SaveToTag(tag);
    x::H<zo::PVSNode> copy(new zo::PVSNode);
    copy->LoadFromTag(tag);
    EXPECT_EQ(copy->aabbPVSBox, node->aabbPVSBox);
    EXPECT_EQ(copy->stepSize, node->stepSize);
    ASSERT_EQ(copy->meshNodes.size(), 2u);
    EXPECT_EQ(copy->meshNodes[1]->name, u"floor");
    // The sets refer to a build, not to the object's description, so a node read from XML has none
    // until they are built or loaded.
    EXPECT_TRUE(copy->visibleSets.empty());
}

} // namespace
