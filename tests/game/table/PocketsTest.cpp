// The pockets of a table scene handing their geometry to the real solver: which spline
// child is the drop, the records the solver keeps, and the bindings that fail.
#include "tests/game/table/TableFixture.h"

#include "engine/scene/zoSplineNode.h"

#include <gtest/gtest.h>

namespace {

using tabletest::TableScene;
using tabletest::ThrownText;

// The Russian text says that the pocket has no splines. It is also the error when there are some
// but fewer than the three that a pocket needs.
const std::u16string kNoSplines = u"Отсутствуют сплайны в лузе";

// The index counts the pocket's children in scene order, and at() throws when there is no such
// child.
zo::SplineNode* SplineChild(g::SnookerPocket* pocket, size_t i)
{
    return x::DynamicCast<zo::SplineNode>(pocket->GetNode()->GetChildren().at(i).GetPtr());
}

// Converts the scene's points one by one with FloatToFixed, so the solver's jaws can be compared
// exactly, without a tolerance.
std::vector<g::FixedVector> FixedPoints(const zo::Spline* line)
{
    std::vector<g::FixedVector> out;
    for (const zo::Spline::Point& p : line->GetPoints())
        out.push_back({g::FloatToFixed(p.x), g::FloatToFixed(p.y), g::FloatToFixed(p.z)});
    return out;
}

// With the default scene, children 0 and 1 are the jaws and child 2 is the drop. Jaws are compared
// as fixed-point values, while the drop must be the very line object of the scene node.
TEST(Pockets, EachPocketGivesTheSolverItsJawsAndItsDrop)
{
    TableScene t;
    ASSERT_EQ(t.pockets.size(), 6u);
    t.BindPockets();
    ASSERT_EQ(t.solver->GetPocketCount(), 6);
    const std::vector<test::PocketShape> shapes = test::TablePocketShapes();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        g::SnookerPocket* pocket = t.pockets[size_t(i)];
        const test::PocketShape& shape = shapes[size_t(i)];
        g::FixedVector position;
        g::Fixed in, out;
        std::vector<g::FixedVector> left, right;
        x::H<zo::Spline> fall;
        t.solver->GetPocket(i, position, in, out, left, right, fall);
        EXPECT_EQ(position.x, g::FloatToFixed(shape.cx));
        EXPECT_EQ(position.y, g::Fixed(0));
        EXPECT_EQ(position.z, g::FloatToFixed(shape.cz));
        EXPECT_EQ(in, g::FloatToFixed(shape.capture)) << "InRadius from the props";
        EXPECT_EQ(out, g::FloatToFixed(shape.outer)) << "OutRadius";
        EXPECT_EQ(left, FixedPoints(SplineChild(pocket, 0)->GetBrokenLine()));
        EXPECT_EQ(right, FixedPoints(SplineChild(pocket, 1)->GetBrokenLine()));
        EXPECT_EQ(fall.GetPtr(), SplineChild(pocket, 2)->GetBrokenLine()) << "the drop, in the world";
        ASSERT_FALSE(left.empty());
        // Checked against the shape table as well, since the comparisons above would still pass if
        // the scene's splines were misplaced. The tolerance covers the rounding to fixed point.
        EXPECT_NEAR(g::FixedToFloat(left.front().x), shape.leftJaw.front().x, 1e-4f);
        EXPECT_NEAR(g::FixedToFloat(left.front().z), shape.leftJaw.front().z, 1e-4f);
        EXPECT_NEAR(fall->GetPoints().front().y, -0.05f, 1e-5f);

        // The aiming queries' outlines: the jaws and the arc laid flat on the cloth.
        const g::SnookerSolver::Pocket* record = t.solver->GetPocketRecord(i);
        ASSERT_NE(record, nullptr);
        // Slots 3 and 4 are the flat jaws and slot 5 the flat arc, compared with slots 0 to 2.
        // They must be separate lines: setting y to 0 on a shared one would also flatten the line
        // the solver uses, such as a drop that starts at -0.05.
        for (int k = 3; k < 6; ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(record->splines[k]);
            EXPECT_NE(record->splines[k].GetPtr(), record->splines[k - 3].GetPtr()) << "a line of its own";
            for (const zo::Spline::Point& p : record->splines[k]->GetPoints())
                EXPECT_EQ(p.y, 0.0f);
        }
    }
}

// The lowest start wins and a tie goes to the later child. With {2, 2, 0} children 0 and 1 start
// equally low, so child 1 is the drop and children 0 and 2 are the jaws. With {0, 1, 0} all are
// level and child 2 wins.
TEST(Pockets, TheDropIsTheSplineThatStartsLowest)
{
    struct Case {
        const char* what;
        // These are kinds of spline, whereas the fields below are child indices: {2, 0, 1} has its
        // drop at index 0 and its jaws at 1 and 2. In {0, 1, 0, 2} child 3 takes the place of
        // child 2, which then appears nowhere in the record.
        std::vector<int> children;   // 0 and 1 the jaws, 2 the drop
        size_t drop;                  // which child the solver falls along
        size_t first, second;         // the jaws, in child order
    } cases[] = {
        {"the drop last", {0, 1, 2}, 2, 0, 1},
        {"the drop first", {2, 0, 1}, 0, 1, 2},
        {"the drop between", {0, 2, 1}, 1, 0, 2},
        {"two equal drops: the earlier is not strictly lower", {2, 2, 0}, 1, 0, 2},
        {"all level: the last", {0, 1, 0}, 2, 0, 1},
        {"a fourth spline replaces the third", {0, 1, 0, 2}, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TableSceneOptions o;
        o.pocketSplines = c.children;
        TableScene t(o);
        t.BindPockets();
        g::SnookerPocket* pocket = t.pockets[0];
        const g::SnookerSolver::Pocket* record = t.solver->GetPocketRecord(0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->splines[2].GetPtr(), SplineChild(pocket, c.drop)->GetBrokenLine());
        EXPECT_EQ(record->splines[0].GetPtr(), SplineChild(pocket, c.first)->GetBrokenLine());
        EXPECT_EQ(record->splines[1].GetPtr(), SplineChild(pocket, c.second)->GetBrokenLine());
        EXPECT_EQ(record->leftJaw, FixedPoints(SplineChild(pocket, c.first)->GetBrokenLine()));
    }
}

// The arc is optional, unlike the splines: the binding succeeds, slot 5 stays null and the two
// flat jaws are still made. Code that reads slot 5 has to allow for null.
TEST(Pockets, WithoutAnArcTheOutlineIsNull)
{
    test::TableSceneOptions o;
    o.arcs = false;
    TableScene t(o);
    t.BindPockets();
    const g::SnookerSolver::Pocket* record = t.solver->GetPocketRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->splines[5]);
    EXPECT_TRUE(record->splines[3] && record->splines[4]);
}

TEST(Pockets, AMissingPartFailsTheBinding)
{
    struct Case {
        const char* what;
        // Alters fresh default options before the scene is built from them. Two splines are tried
        // with and without the arc, which shows that an arc does not count as the third spline.
        std::function<void(test::TableSceneOptions&)> change;
        std::u16string text;
    } cases[] = {
        {"two splines", [](test::TableSceneOptions& o) { o.pocketSplines = {0, 1}; }, kNoSplines},
        {"two splines and no arc", [](test::TableSceneOptions& o) { o.pocketSplines = {0, 1}, o.arcs = false; }, kNoSplines},
        {"no children", [](test::TableSceneOptions& o) { o.pocketSplines = {}, o.arcs = false; }, kNoSplines},
        {"a third child typed arc",
         [](test::TableSceneOptions& o) {
             // The node is still a spline, but its type now says arc, so only two count. The
             // scene's own arcs are off, which leaves this as the pocket's only arc.
             o.arcs = false;
             o.edit = [](zo::Scene& scene) { scene.GetRoot()->GetChildren().front()->GetChildren()[2]->type = u"arc"; };
         },
         kNoSplines},
        {"a spline child without a curve",
         [](test::TableSceneOptions& o) {
             // Swaps the second spline for a plain node. The number of children stays the same, so
             // a check of the count alone would not catch it.
             o.edit = [](zo::Scene& scene) {
                 zo::Node* pocket = scene.GetRoot()->GetChildren().front().GetPtr();
                 x::H<zo::Node> plain = test::TableNode(u"Pocket1\\Plain", x::Matrix4x4::Identity);
                 pocket->RemoveChild(pocket->GetChildren()[1].GetPtr());
                 pocket->AddChild(plain.GetPtr());
             };
         },
         kNoSplines},
        {"no matrix controller", [](test::TableSceneOptions& o) { o.pocketControls = false; },
         u"SnookerPocket node has not matrix control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TableSceneOptions o;
        c.change(o);
        TableScene t(o);
        ASSERT_FALSE(t.pockets.empty());
        // Building the scene succeeds even with a part missing; the error comes from Bind.
        EXPECT_EQ(ThrownText([&] { t.pockets[0]->Bind(t.solver.GetPtr()); }), c.text);
        // A failed binding leaves no half-filled pocket behind in the solver.
        EXPECT_EQ(t.solver->GetPocketCount(), 0);
    }
}

} // namespace
