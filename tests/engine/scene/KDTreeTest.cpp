/*
 * Builds KD-trees over nodes with fixed boxes and checks the packed words, the walks and the
 * stored form. A walk makes the nodes it reaches write their ids to a shared list; the tests take
 * that list as a set and compare it with a plain loop that applies the same box test to the
 * objects. Objects have to be added before the tree is built, and removing one afterwards discards
 * the words. The storage tests save a tree to bytes, damage some of them and load the result
 * again.
 */
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/LogCapture.h"

#include "base/xRand.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceQueries.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoKDTreeNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// The KD-tree over a node's objects: the word layout, walks that reach the same objects
// as testing every one, and the stored tree.
namespace {

using nodetest::V3;

// An object with a fixed box that notes what reaches it and answers a query by its box.
class BoxNode : public zo::Node {
public:
    BoxNode(int id, x::Box_<float> box, std::vector<int>* reached) : id(id), box(box), reached(reached) {}
    x::Box_<float> GetWorldBox() override { return box; }
    void RenderPass() override { reached->push_back(id); }
    // The segment is tested by its bounds alone, so a test can work out the expected ids with the
    // same box comparison.
    bool IntersectSegment(ce::Segment* s, x::H<ce::Object>*) override { return Note(x::Intersects(box, s->bounds)); }
    bool CollideWith(ce::Object* other, zo::NodeIntersectInfo*) override
    {
        return Note(x::Intersects(box, other->GetSweptBounds(0)));
    }

    // Hands the result back as well as noting it, so the tree's own return value can be checked
    // against what was reached.
    bool Note(bool hit)
    {
        if (hit)
            reached->push_back(id);
        return hit;
    }

    int id;
    x::Box_<float> box;
    // Borrowed, not owned: the nodes of one tree write to a common list, which has to outlive
    // them.
    std::vector<int>* reached;
};

x::Box_<float> Cube(V3 at, float half) { return {at - V3{half, half, half}, at + V3{half, half, half}}; }

// A tree with its objects and the list they report to. An object's id is its index in boxes, so
// ids stay fixed even when a child is later removed from the tree.
struct Scene {
    x::H<zo::KDTreeNode> tree{new zo::KDTreeNode};
    std::vector<x::H<BoxNode>> boxes;
    std::vector<int> reached;

    // Leaves the tree unbuilt; the caller builds once the last object is in.
    void Add(x::Box_<float> box)
    {
        boxes.emplace_back(new BoxNode(int(boxes.size()), box, &reached));
        tree->AddChild(boxes.back().GetPtr());
    }
    // Empties the list as it returns it, so that one walk's ids don't run into the next. A set
    // would hide duplicates, hence the comparison of sizes first.
    std::set<int> Take()
    {
        std::set<int> out(reached.begin(), reached.end());
        EXPECT_EQ(out.size(), reached.size()) << "an object reached twice";
        reached.clear();
        return out;
    }
};

// Seeded: objects scattered over a 100-unit field, with a few sharing a place.
Scene Scattered(uint32_t seed, int count)
{
    x::Rand rand(seed);
    auto unit = [&] { return float(rand.Next()) / 32767.0f; };
    Scene s;
    for (int i = 0; i < count; ++i) {
        const V3 at{unit() * 100 - 50, unit() * 20 - 10, unit() * 100 - 50};
        // Objects 3, 10, 17 and so on take the box of the one before them, which gives the build
        // pairs that no plane can separate.
        s.Add(i % 7 == 3 && i > 0 ? s.boxes[size_t(i - 1)]->box : Cube(at, 0.2f + unit() * 3));
    }
    // The qualified name calls the build of the KDTree base directly, whatever KDTreeNode may
    // declare under that name.
    s.tree->KDTree::Build();
    return s;
}

x::H<zo::Camera> LookingFrom(V3 eye, V3 target, float far = 60)
{
    x::H<zo::Camera> camera(new zo::Camera);
    x::Matrix4x4 view, projection;
    view.SetLookAt(eye, target, {0, 1, 0});
    projection.SetPerspectiveFov(0.8f, 0.75f, 0.5f, far);
    camera->SetViewProjection(view, projection);
    return camera;
}

class KDTreeTest : public ::testing::Test {
protected:
    // The current camera is global, so one set by a test would otherwise still be there for the
    // next.
    void TearDown() override { zo::Camera::current = nullptr; }
};

TEST(KDTreeWords, CountOfTheLayout)
{
    // Words are numbered like a heap, with the root at 1 and the children of a at 2a and 2a + 1.
    // Five objects put four under word 2, whose leaves are words 8 to 11, and one in word 3. The
    // highest index is 11, so 12 words are needed, counting word 0.
    struct Case { uint32_t n, words; } cases[] = {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 12}, {8, 16}, {9, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(zo::KDTree::WordCount(c.n), c.words);
    }
}

TEST(KDTreeWords, EveryLayoutUsesItsLastWordAndNothingBeyond)
{
    for (uint32_t n : {1u, 2u, 3u, 5u, 6u, 7u, 11u, 100u, 1000u, 4097u}) {
        SCOPED_TRACE(n);
        std::vector<int> reached;
        x::H<zo::KDTreeNode> tree(new zo::KDTreeNode);
        for (uint32_t i = 0; i < n; ++i)
            tree->AddChild(x::H<BoxNode>(new BoxNode(int(i), Cube({float(i % 13), float(i % 5), float(i)}, 0.5f), &reached)).GetPtr());
        tree->KDTree::Build();
        ASSERT_EQ(tree->words.size(), zo::KDTree::WordCount(n));
        EXPECT_TRUE(tree->IsValid());
        // The highest word the leaves and splits reach is the last one.
        uint32_t highest = 0;
        // Walks the words from the root without the tree's own code. Leaves end a branch, so what
        // is visited is exactly what the layout uses.
        std::vector<uint32_t> pending{1};
        while (!pending.empty()) {
            const uint32_t a = pending.back();
            pending.pop_back();
            highest = std::max(highest, a);
            if (!zo::KDTree::IsLeaf(tree->words[a]))
                pending.insert(pending.end(), {2 * a, 2 * a + 1});
        }
        // A larger array would hold words that nothing reaches, and a smaller one would have been
        // read past its end.
        EXPECT_EQ(highest + 1, tree->words.size());
    }
}

TEST_F(KDTreeTest, LayoutsOfOneTwoAndFiveObjects)
{
    Scene one;
    one.Add(Cube({0, 0, 0}, 1));
    one.tree->KDTree::Build();
    ASSERT_EQ(one.tree->words.size(), 2u);
    // A leaf has both low bits set and the object's index above them: object 0 gives 0 * 4 + 3 =
    // 3, and object 1 gives 7.
    EXPECT_EQ(one.tree->words[1], 3u);

    Scene two;
    two.Add(Cube({0, 0, 0}, 1));
    two.Add(Cube({10, 0, 0}, 1));
    two.tree->KDTree::Build();
    ASSERT_EQ(two.tree->words.size(), 4u);
    EXPECT_EQ(two.tree->words[1] & 3, 0u);   // split along x, the longest axis
    // Compared as a set, because which of the two objects goes to which side is not part of the
    // layout.
    EXPECT_EQ(std::set<uint32_t>({two.tree->words[2], two.tree->words[3]}), std::set<uint32_t>({3u, 7u}));

    Scene five;
    for (int i = 0; i < 5; ++i)
        five.Add(Cube({float(i) * 10, 0, 0}, 1));
    five.tree->KDTree::Build();
    ASSERT_EQ(five.tree->words.size(), 12u);
    // The four objects at x = 0 to 30 go left and the one at 40 goes right, so word 3 is already a
    // leaf, for object 4, while the left side splits twice more.
    EXPECT_TRUE(zo::KDTree::IsLeaf(five.tree->words[3]));
    for (uint32_t a : {4u, 5u})
        EXPECT_FALSE(zo::KDTree::IsLeaf(five.tree->words[a])) << a;
    std::set<uint32_t> left;
    for (uint32_t a = 8; a <= 11; ++a) {
        ASSERT_TRUE(zo::KDTree::IsLeaf(five.tree->words[a])) << a;
        left.insert(five.tree->words[a] >> 2);
    }
    EXPECT_EQ(left, std::set<uint32_t>({0, 1, 2, 3}));
    EXPECT_EQ(five.tree->words[3] >> 2, 4u);
}

TEST_F(KDTreeTest, CoincidentObjectsAreAllDrawnAndHit)
{
    Scene s;
    for (int i = 0; i < 3; ++i)
        s.Add(Cube({4, 0, 0}, 1));
    s.tree->KDTree::Build();
    x::H<zo::Camera> camera = LookingFrom({4, 0, -10}, {4, 0, 0});
    // With three equal boxes a split can go by count only, so the walk has to enter both sides or
    // it would lose some of them.
    s.tree->RenderVisible(*camera->GetFrustum());
    EXPECT_EQ(s.Take(), std::set<int>({0, 1, 2}));
    ce::Segment segment;
    segment.start = {4, 5, 0}, segment.end = {4, -5, 0};
    // Follows the setting of the ends, since the objects compare against the segment's bounds.
    segment.Update();
    EXPECT_TRUE(s.tree->IntersectSegment(&segment, nullptr));
    EXPECT_EQ(s.Take(), std::set<int>({0, 1, 2}));
}

TEST_F(KDTreeTest, WalksReachWhatTestingEveryObjectReaches)
{
    for (uint32_t seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        Scene s = Scattered(seed, 200);
        // The reference answer: applies one box test to the whole list of objects, without the
        // tree.
        auto everyObject = [&](auto passes) {
            std::set<int> out;
            for (const x::H<BoxNode>& b : s.boxes)
                if (passes(b->box))
                    out.insert(b->id);
            return out;
        };
        // Views that take in some of the field, and one that takes in all of it, so that
        // whole subtrees lie in view.
        struct View {
            V3 eye, target;
            float far;
        };
        // The field reaches 50 units from the origin in z, and a box adds at most 3.2. From z =
        // -60 a far plane at 60 therefore stops at the middle of the field, while one at 120
        // reaches z = 60, beyond its far edge.
        for (const View& v : {View{{0, 0, -60}, {0, 0, 0}, 60}, View{{30, 5, 30}, {-10, 0, 0}, 60},
                              View{{0, 0, -60}, {0, 0, 0}, 120}, View{{0, 30, -200}, {0, 0, 0}, 400}}) {
            x::H<zo::Camera> camera = LookingFrom(v.eye, v.target, v.far);
            const zo::Frustum& frustum = *camera->GetFrustum();
            s.tree->RenderVisible(frustum);
            EXPECT_EQ(s.Take(), everyObject([&](const x::Box_<float>& b) { return frustum.TestBox(b); }));
        }
        ce::Segment segment;
        segment.radius = 0.5f;
        segment.start = {-40, 0, -30}, segment.end = {45, 2, 35};
        segment.Update();
        const bool hit = s.tree->IntersectSegment(&segment, nullptr);
        const std::set<int> expected = everyObject([&](const x::Box_<float>& b) { return x::Intersects(b, segment.bounds); });
        EXPECT_EQ(s.Take(), expected);
        // The walk's answer must be true exactly when at least one object said yes.
        EXPECT_EQ(hit, !expected.empty());

        x::H<ce::Box> probe(new ce::Box);
        probe->center = {10, 0, 10};
        probe->halfSize = {8, 8, 8};
        probe->UpdateData();
        // Taken with the same argument, 0, that the objects pass when they are asked, so both
        // sides compare the same box.
        const x::Box_<float> swept = probe->GetSweptBounds(0);
        s.tree->CollideWith(probe.GetPtr(), nullptr);
        EXPECT_EQ(s.Take(), everyObject([&](const x::Box_<float>& b) { return x::Intersects(b, swept); }));
    }
}

TEST_F(KDTreeTest, WithoutATreeEveryObjectIsTestedByItsOwnBox)
{
    Scene s = Scattered(3, 40);
    // Removing a child makes the leaves' indices stale, so the words are dropped and 39 objects
    // remain without a tree.
    s.tree->RemoveChild(s.boxes[0].GetPtr());
    EXPECT_TRUE(s.tree->words.empty());
    ASSERT_EQ(s.tree->objects.size(), 39u);
    x::H<zo::Camera> camera = LookingFrom({0, 0, -60}, {0, 0, 0});
    // RenderPass takes no frustum and reads the current camera's instead.
    zo::Camera::current = camera;
    s.tree->RenderPass();
    std::set<int> expected;
    // Starts at 1 because object 0 was removed; the others keep their ids.
    for (size_t i = 1; i < s.boxes.size(); ++i)
        if (camera->GetFrustum()->TestBox(s.boxes[i]->box))
            expected.insert(int(i));
    // Keeps the comparison below from passing on two empty sets.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(s.Take(), expected);
}

TEST_F(KDTreeTest, NodeEdges)
{
    x::H<zo::KDTreeNode> empty(new zo::KDTreeNode);
    // An inverted box, minimum above maximum, is the neutral start for a union: growing it by a
    // box yields that box.
    EXPECT_EQ(empty->GetWorldBox(), (x::Box_<float>{{1e38f, 1e38f, 1e38f}, {-1e38f, -1e38f, -1e38f}}));
    try {
        empty->RenderPass();
        ADD_FAILURE() << "drawn without a camera";
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"No current frustrum! KDTreeNode not built!");
    }

    // Only the node and its objects are visited, not what lies below them.
    x::H<zo::KDTreeNode> tree(new zo::KDTreeNode);
    x::H<zo::Node> object(new zo::Node), below(new zo::Node);
    object->AddChild(below.GetPtr());
    tree->AddChild(object.GetPtr());
    struct Visits : x::Enumerator<zo::Node> {
        void Visit(zo::Node* node) override { seen.push_back(node); }
        std::vector<zo::Node*> seen;
    } visits;
    tree->Enumerate(&visits);
    // The order counts too: the tree node comes before its objects.
    EXPECT_EQ(visits.seen, (std::vector<zo::Node*>{tree.GetPtr(), object.GetPtr()}));
    EXPECT_EQ(zo::KDTreeNode::GetStaticClass()->GetName(), u"KDTreeNode");
}

// The KD tree node chunk of a tree over plain nodes placed by their controllers.
x::H<zo::KDTreeNode> PlacedTree(int count)
{
    x::H<zo::KDTreeNode> tree(new zo::KDTreeNode);
    tree->name = u"trees";
    for (int i = 0; i < count; ++i) {
        x::H<zo::Node> node(new zo::Node);
        node->name = u"n" + x::IntToStr(i);
        x::H<zo::MatrixC> control(new zo::MatrixC);
        // Places lie at x = 0, 1, 4, 9, 16 with y alternating between 0 and 1, so the spacing is
        // uneven and no two nodes coincide.
        control->SetMatrix(nodetest::Translate(float(i * i), float(i % 2), 0));
        node->SetControl(control.GetPtr());
        // Done after the controller is set and before the build below, so the tree is not laid out
        // over nodes that have yet to take up their places.
        node->Update();
        tree->AddChild(node.GetPtr());
    }
    tree->KDTree::Build();
    return tree;
}

sfftest::Bytes Saved(zo::KDTreeNode& tree)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        // The inner scope destroys the writer before the bytes are taken from the stream, so
        // anything it still does on the way out is included.
        zo::SffWriter writer(stream.GetPtr(), u"a.sff");
        tree.Save(writer);
    }
    return sfftest::Written(*stream);
}

x::H<zo::KDTreeNode> LoadedTree(const sfftest::Bytes& bytes)
{
    auto reader = sfftest::ReaderOver(bytes);
    // LoadChunks expects the reader to stand just behind the node's own chunk id, so that is read
    // first.
    reader->ReadChunkId();
    EXPECT_EQ(reader->GetChunkId(), zo::KDTreeNodeID);
    x::H<zo::KDTreeNode> tree(new zo::KDTreeNode);
    tree->LoadChunks(*reader);
    return tree;
}

TEST_F(KDTreeTest, StoredTreeComesBackWordForWord)
{
    x::H<zo::KDTreeNode> tree = PlacedTree(5);
    test::LogCapture log;
    x::H<zo::KDTreeNode> loaded = LoadedTree(Saved(*tree));
    EXPECT_EQ(loaded->words, tree->words);
    EXPECT_EQ(loaded->name, u"trees");
    ASSERT_EQ(loaded->objects.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(loaded->objects[i]->name, tree->objects[i]->name);
    EXPECT_EQ(loaded->GetChildren().size(), 5u);
    // An undamaged tree must load without the warning, which would mean the words had been built
    // again instead of read.
    EXPECT_TRUE(log.Lines().empty()) << log.Text();
}

TEST_F(KDTreeTest, DamagedStoredWordsAreBuiltAgainWithAWarning)
{
    x::H<zo::KDTreeNode> tree = PlacedTree(5);
    const sfftest::Bytes good = Saved(*tree);
    // The payload follows the header and the id: the count, then words 1 onward.
    const uint8_t start[] = {uint8_t(zo::KDTreeNodeID), 0, 12, 0, 0, 0};
    // Searches for the two id bytes followed by the count 12 in little-endian order, then steps
    // over the id so that payload points at the count.
    const size_t payload = size_t(std::search(good.begin(), good.end(), std::begin(start), std::end(start)) - good.begin()) + 2;
    // A failed search returns the end, which puts payload two past the size and stops the test
    // here.
    ASSERT_LT(payload, good.size());
    // Overwrites one 32-bit value, lowest byte first. Index 0 is the count and index i is word i,
    // since the count takes the slot of word 0.
    auto word = [&](sfftest::Bytes& b, size_t index, uint32_t value) {
        const size_t at = payload + 4 * index;
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(value >> (8 * k));
    };
    // The first value, 39, names object 9 of a tree with five. The second copies the leaf in word
    // 8 over word 3, so one object appears twice and object 4 not at all. The third counts 11
    // where five objects need 12.
    struct Case { const char* what; size_t index; uint32_t value; } cases[] = {
        {"leaf past the objects", 3, 9 * 4 + 3},
        {"an object twice", 3, tree->words[8]},
        {"count of another layout", 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sfftest::Bytes bad = good;
        word(bad, c.index, c.value);
        test::LogCapture log;
        x::H<zo::KDTreeNode> loaded;
        // Removes bytes 44 to 47 of the payload, the last word, so that 11 are both counted and
        // stored and the chunks behind them still line up.
        if (c.index == 0) {
            // Fewer words stored than counted leave the rest of the chunk misread: the
            // reader refuses it instead.
            bad.erase(bad.begin() + std::ptrdiff_t(payload + 4 * 11), bad.begin() + std::ptrdiff_t(payload + 4 * 12));
        }
        loaded = LoadedTree(bad);
        ASSERT_EQ(loaded->objects.size(), 5u);
        // The objects themselves loaded, so a usable tree can be built from them in place of the
        // stored one.
        EXPECT_TRUE(loaded->IsValid());
        EXPECT_NE(log.Text().find("^3Warning: KDTreeNode trees holds a damaged tree"), std::string::npos) << log.Text();
    }
}

} // namespace
