/*
 * Builds small scenes of box-shaped cells joined by portals, runs the visibility pass on them and
 * compares which cells and portals it lists, and in what order. The pass starts from the cells
 * that hold the eye and goes on through portals in sight, so the depth of a box or square along +z
 * decides what a test expects. The fixture's camera must be current before a pass, and each pass
 * replaces the result of the one before. Further tests follow the frustum through drawing, the
 * queries through a cell's box into its two node trees, and a cell read from a built file.
 */
#include "SceneFixtures.h"

#include "engine/frame/zoProgram.h"
#include "engine/scene/collision/ceQueries.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/zoFrustum.h"
#include "engine/scene/zoVisibleArea.h"
#include "tests/support/SffBuilder.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

namespace {

using namespace scenetest;
using nodetest::MakeBox;
using nodetest::MakeNode;
using nodetest::ScopedFrameCamera;

// The eye at the origin looking along +z.
class Cells : public ::testing::Test {
protected:
    // The local handle is gone on return, so the raw pointer stays good only because the scene
    // holds the cell.
    zo::Cell* Add(const std::u16string& name, const x::Box_<float>& box)
    {
        x::H<zo::Cell> cell = MakeCell(name, box);
        scene.AddCell(cell.GetPtr());
        return cell.GetPtr();
    }
    // Names come in the order the visible area lists its cells, so a comparison checks the flood's
    // order as well as its extent.
    std::vector<std::u16string> Reached() const
    {
        std::vector<std::u16string> names;
        for (const zo::Cell* cell : scene.GetVisibleArea().GetCells())
            names.push_back(cell->GetInnerNode()->name);
        return names;
    }
    size_t Passed() const { return scene.GetVisibleArea().GetPortals().size(); }

    ScopedFrameCamera camera;
    zo::Scene scene;
};

TEST_F(Cells, TheEyeCountsAsInsideWithinATenThousandth)
{
    const struct {
        float minX;
        bool inside;
    } cases[] = {{0, true}, {0.00005f, true}, {0.001f, false}, {-1, true}};
    // The eye is at x = 0 and the box begins at minX. At 0.00005 the eye is outside by less than
    // the tolerance and still counts; at 0.001 it does not. A fresh scene per case keeps earlier
    // cells out.
    for (const auto& c : cases) {
        zo::Scene one;
        x::H<zo::Cell> cell = MakeCell(u"c", {{c.minX, -1, -1}, {c.minX + 2, 1, 1}});
        one.AddCell(cell.GetPtr());
        one.UpdateVisibility(false);
        EXPECT_EQ(one.GetVisibleArea().HasCell(cell.GetPtr()), c.inside) << c.minX;
    }
}

TEST_F(Cells, OverlappingCellsBothStartTheFloodInListOrder)
{
    Add(u"outside", {{10, 10, 10}, {11, 11, 11}});
    Add(u"b", {{-1, -1, -1}, {1, 1, 1}});
    // The eye sits exactly on this cell's corner, which counts as inside. The names run against
    // the order of adding, so a sorted result would fail.
    Add(u"a", {{-2, -2, -2}, {0, 0, 0}});
    scene.UpdateVisibility(false);
    EXPECT_EQ(Reached(), (std::vector<std::u16string>{u"b", u"a"}));
}

TEST_F(Cells, APortalOutOfSightIsNeitherPassedNorRecorded)
{
    zo::Cell* here = Add(u"here", {{-5, -5, -5}, {5, 5, 5}});
    zo::Cell* behind = Add(u"behind", {{-5, -5, -15}, {5, 5, -5}});
    zo::Cell* ahead = Add(u"ahead", {{-5, -5, 5}, {5, 5, 15}});
    Join(scene, here, behind, Square(-5));
    Join(scene, here, ahead, Square(5));
    scene.UpdateVisibility(false);
    EXPECT_EQ(Reached(), (std::vector<std::u16string>{u"here", u"ahead"}));
    EXPECT_EQ(Passed(), 1u);
    // Portals keep the order in which they were joined, so index 1 is the one towards the cell
    // ahead.
    EXPECT_EQ(scene.GetVisibleArea().GetPortals()[0], scene.GetPortals()[1].GetPtr());

    // Without a camera no portal passes anything.
    zo::Camera::current = nullptr;
    // Not even the cell around the origin is listed now, and nothing is left from the pass before.
    scene.UpdateVisibility(false);
    EXPECT_TRUE(Reached().empty());
}

TEST_F(Cells, ACycleOfThreeCellsPassesEachPortalOnce)
{
    zo::Cell* a = Add(u"a", {{-5, -5, -5}, {5, 5, 5}});
    zo::Cell* b = Add(u"b", {{-5, -5, 5}, {5, 5, 15}});
    zo::Cell* c = Add(u"c", {{-5, -5, 15}, {5, 5, 25}});
    // The squares lie at 5, 6 and 7, not on the cells' shared walls, so that each is in sight
    // through the one before. The third leads back to the first cell: it is passed, but that cell
    // is not listed again.
    Join(scene, a, b, Square(5));
    Join(scene, b, c, Square(6));
    Join(scene, c, a, Square(7));
    scene.UpdateVisibility(false);
    EXPECT_EQ(Reached(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(Passed(), 3u);
    // The next pass starts afresh.
    scene.UpdateVisibility(false);
    EXPECT_EQ(Passed(), 3u);
}

TEST_F(Cells, AChainOfPortalsIsFollowedOnlySoDeep)
{
    zo::Cell* previous = Add(u"0", {{-5, -5, -5}, {5, 5, 5}});
    // The walls lie at z = 5, 15, 25 and so on. The chain's length must not fall below the depth
    // limit, or the flood would run out of cells first.
    for (int i = 1; i <= 300; ++i) {
        zo::Cell* next = Add(u"n", {{-5, -5, float(i) * 10 - 5}, {5, 5, float(i) * 10 + 5}});
        Join(scene, previous, next, Square(float(i) * 10 - 5));
        previous = next;
    }
    scene.UpdateVisibility(false);
    // The extra one is the starting cell, reached through no portal.
    EXPECT_EQ(Reached().size(), size_t(zo::VisibleArea::kMaxPortalDepth) + 1);
}

TEST_F(Cells, AllCellsModeTakesEveryCellInListOrderAndNoPortal)
{
    // Added first and away from the eye, this cell shows that the list order alone counts in this
    // mode.
    zo::Cell* far = Add(u"far", {{50, 50, 50}, {60, 60, 60}});
    zo::Cell* here = Add(u"here", {{-5, -5, -5}, {5, 5, 5}});
    Join(scene, here, far, Square(5));
    scene.UpdateVisibility(true);
    EXPECT_EQ(Reached(), (std::vector<std::u16string>{u"far", u"here"}));
    EXPECT_EQ(Passed(), 0u);
}

// Notes the frustum the camera culls with when it draws.
class FrustumProbe : public zo::Node {
public:
    // Pointers are kept, not copies, so that a test can tell whose frustum was in use.
    void RenderSelf() override { seen.push_back(zo::Camera::current->GetFrustum()); }
    std::vector<zo::Frustum*> seen;
};

TEST_F(Cells, EachCellDrawsWithItsFrustumAndTheNextFrameWithTheCamerasOwn)
{
    zo::Cell* here = Add(u"here", {{-5, -5, -5}, {5, 5, 5}});
    zo::Cell* ahead = Add(u"ahead", {{-5, -5, 5}, {5, 5, 15}});
    Join(scene, here, ahead, Square(5));
    x::H<FrustumProbe> root(new FrustumProbe);
    x::H<FrustumProbe> inAhead(new FrustumProbe);
    scene.GetRoot()->AddChild(root.GetPtr());
    ahead->GetInnerNode()->AddChild(inAhead.GetPtr());
    inAhead->SetLocalBox({{-1, -1, 9}, {1, 1, 11}});
    root->SetLocalBox({{-1, -1, 9}, {1, 1, 11}});

    // Two frames are needed: a cell's frustum left on the camera after the first would show up in
    // what the root's probe notes in the second.
    for (int frame = 0; frame < 2; ++frame) {
        scene.UpdateVisibility(false);
        scene.BuildBatch();
        EXPECT_EQ(camera->GetFrustum(), &camera->GetOwnFrustum());
    }
    ASSERT_EQ(inAhead->seen.size(), 2u);
    EXPECT_EQ(inAhead->seen[0], &ahead->GetFrustum());
    // The portal narrowed what the far cell sees.
    EXPECT_FALSE(ahead->GetFrustum().GetSidePlanes().empty());
    EXPECT_EQ(root->seen, (std::vector<zo::Frustum*>{&camera->GetOwnFrustum(), &camera->GetOwnFrustum()}));
}

// Answers every query with a hit and counts the queries that reach it.
class QueryProbe : public zo::Node {
public:
    // A hit is returned on purpose: a caller that stopped at the first hit would leave the other
    // probe's count short.
    bool IntersectsLine(const ce::LineSegment&, zo::Node*) override { return ++calls, true; }
    bool IntersectSegment(ce::Segment*, x::H<ce::Object>*) override { return ++calls, true; }
    bool CollideWith(ce::Object*, zo::NodeIntersectInfo*) override { return ++calls, true; }
    bool FindClosestPoint(const V3&, float&, V3&) override { return ++calls, true; }
    bool ResolveAgainst(ce::Object*, ce::ResolveParams*) override { return ++calls, true; }
    int calls = 0;
};

TEST_F(Cells, AQueryOutsideTheBoxNeverReachesTheNodes)
{
    // Every query touches the box around (1, 0, 0) with a reach of 0.5 or so.
    const struct {
        // The queries reach from x = 0.5 to x = 1.5. A box that starts at 1.5 is just touched and
        // lets them in; one that starts at 1.6 is missed by 0.1.
        x::Box_<float> box;
        bool reached;
    } cases[] = {{{{10, 10, 10}, {20, 20, 20}}, false}, {{{-1, -1, -1}, {1, 1, 1}}, true}, {{{1.5f, 0, 0}, {3, 1, 1}}, true},
                 {{{1.6f, 0, 0}, {3, 1, 1}}, false}};
    for (const auto& c : cases) {
        x::H<zo::Cell> cell = MakeCell(u"c", c.box);
        x::H<QueryProbe> inner(new QueryProbe);
        x::H<QueryProbe> fixed(new QueryProbe);
        cell->GetInnerNode()->AddChild(inner.GetPtr());
        cell->SetStaticNode(new zo::Node(cell.GetPtr()));
        cell->GetStaticNode()->AddChild(fixed.GetPtr());

        // The distance is passed by reference, so each case starts again from the same reach.
        float distance = 0.5f;
        V3 closest;
        EXPECT_EQ(cell->FindClosestPoint({1, 0, 0}, distance, closest), c.reached);
        EXPECT_EQ(cell->IntersectsLine({{0.5f, 0, 0}, {1.5f, 0, 0}}, nullptr), c.reached);
        ce::Segment segment;
        segment.start = {0.5f, 0, 0};
        segment.end = {1.5f, 0, 0};
        segment.Update();
        EXPECT_EQ(cell->IntersectSegment(&segment, nullptr), c.reached);
        x::H<ce::Box> probe = MakeBox(0.5f);
        probe->matrix = nodetest::Translate(1, 0, 0);
        zo::NodeIntersectInfo info;
        EXPECT_EQ(cell->CollideWith(probe.GetPtr(), &info), c.reached);
        EXPECT_EQ(cell->ResolveAgainst(probe.GetPtr(), nullptr), c.reached);
        // Both trees are asked, without stopping at the first answer.
        EXPECT_EQ(inner->calls, c.reached ? 5 : 0);
        EXPECT_EQ(fixed->calls, c.reached ? 5 : 0);
    }
}

class LoggingProgram : public zo::Program {
public:
    using zo::Program::Program;
    using zo::Program::Log;
    void Log(const char16_t* text, bool withTime) override
    {
        // Only lines logged without a time are kept, which is how the tree sizes arrive.
        if (!withTime)
            lines.push_back(text);
    }
    std::vector<std::u16string> lines;
};

TEST(CellFile, ACellWithStaticNodesLogsBothTreeSizes)
{
    test::ScopedProgram<LoggingProgram> program;
    test::SffBuilder b;
    b.Id(zo::SceneID).Id(zo::CellID).Id(zo::NameID).WideString(u"hall").Close();
    // The static tree is its root with these two nodes, which makes 3. The other tree is the
    // cell's inner node with a node and the node nested in that, again 3.
    b.Id(zo::StaticNodesID).Id(zo::NodeID).Close().Id(zo::NodeID).Close().Close();
    b.Id(zo::NodeID).Id(zo::NodeID).Close().Close();
    b.Close().Close();
    x::H<zo::Scene> scene = Loaded(b.Build());
    ASSERT_EQ(scene->GetCells().size(), 1u);
    EXPECT_EQ(scene->GetCells()[0]->GetInnerNode()->name, u"hall");
    EXPECT_EQ(program->lines.back(), u"hall: 3 + 3\n");
}

} // namespace
