/*
 * Checks the order, number and place of sample points against short lists worked out by hand.
 * Sources are emptied by Drain, which asks for points until the finished flag is set; filters go
 * through Filtered, which begins with one candidate and takes points until Next returns false.
 * ExpectNear then compares both results in order. The marked-node source is given no scene, so its
 * fixture installs one as the current scene before the source is made.
 */
#include "tests/engine/scene/NodeFixtures.h"

#include "engine/scene/collision/ceBox.h"
#include "engine/scene/zoPointSources.h"
#include "engine/scene/zoScene.h"
#include "engine/spline/zoSpline.h"

#include <gtest/gtest.h>

// Where a visibility build samples: points along splines and across them, the positions
// of marked nodes, and the heights above the floor under a candidate.
namespace {

using nodetest::V3;

x::H<zo::Spline> Line(V3 from, V3 to)
{
    x::H<zo::Spline> spline(new zo::Spline);
    spline->SetPoints({from, to});
    // The length is set by hand as the straight distance between the two points.
    spline->m_fLength = (to - from).Length();
    return spline;
}

// Every point until the source is finished, with a bound should it never be.
std::vector<V3> Drain(zo::pvs::SpaceAdvised& source)
{
    std::vector<V3> out;
    // The flag is read before each call, so the call that sets it still delivers its point.
    while (!source.finished && out.size() < 1000)
        out.push_back(source.NextPoint());
    return out;
}

void ExpectNear(const std::vector<V3>& got, const std::vector<V3>& expected)
{
    // A difference in size ends the comparison here, before the loop could index past the shorter
    // list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-4f);
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-4f);
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-4f);
    }
}

TEST(SplineAdvised, PointsAlongThenTheEndOfTheLastSpline)
{
    std::deque<x::H<zo::Spline>> splines{Line({0, 1, 0}, {10, 1, 0})};
    zo::pvs::SplineAdvised source(&splines, 3, 0, 5);
    EXPECT_EQ(source.halfWidth, 0);
    // Length 10 at step 3 gives 10 / 3 = 3 whole steps and so 4 points. The closing end point is
    // not counted, which is why five are drained.
    EXPECT_EQ(source.GetPointCount(), 4);
    EXPECT_EQ(source.GetStep(), (V3{3, 5, 3}));
    ExpectNear(Drain(source), {{0, 1, 0}, {3, 1, 0}, {6, 1, 0}, {9, 1, 0}, {10, 1, 0}});
    // The source takes the splines out of the caller's deque, so the deque must outlive it and
    // cannot be used for a second source.
    EXPECT_TRUE(splines.empty());
}

TEST(SplineAdvised, FivePointsAcrossForWidthTenAndStepTwo)
{
    // Along x the lateral direction is +z; two splines are walked one after the other.
    std::deque<x::H<zo::Spline>> splines{Line({0, 0, 0}, {3, 0, 0}), Line({0, 0, 20}, {0, 0, 21})};
    zo::pvs::SplineAdvised source(&splines, 2, 10, 5);
    // Width 10 over step 2 is 5, and half of that rounds down to 2. Two points on each side and
    // the middle one make five across, from -4 to 4.
    EXPECT_EQ(source.halfWidth, 2);
    // The first spline, of length 3, has one whole step and two rows; the second, of length 1, has
    // only its starting row. That makes 10 + 5 = 15 points.
    EXPECT_EQ(source.GetPointCount(), (1 + 1) * 5 + (0 + 1) * 5);
    const std::vector<V3> points = Drain(source);
    std::vector<V3> expected;
    for (float d : {0.0f, 2.0f})
        for (float z : {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f})
            expected.push_back({d, 0, z});
    // Along +z the lateral direction is -x.
    for (float x : {4.0f, 2.0f, 0.0f, -2.0f, -4.0f})
        expected.push_back({x, 0, 20});
    // Only the last spline's end is added, as a single point on the line itself; the first
    // spline's end at x = 3 is absent.
    expected.push_back({0, 0, 21});
    ExpectNear(points, expected);
}

TEST(SplineAdvised, NoStepGivesNothing)
{
    std::deque<x::H<zo::Spline>> splines{Line({0, 0, 0}, {3, 0, 0})};
    zo::pvs::SplineAdvised source(&splines, 0, 10, 5);
    // A zero step finishes the source at construction, so Drain never asks it for a point.
    EXPECT_TRUE(source.finished);
    EXPECT_EQ(source.GetPointCount(), 0);
}

class ListPointAdvised : public ::testing::Test {
protected:
    void SetUp() override { zo::Scene::current = scene; }
    // Keeps the next test from finding this test's scene.
    void TearDown() override { zo::Scene::current = nullptr; }

    void Mark(V3 at, const char16_t* type)
    {
        x::H<zo::Node> node(new zo::Node);
        node->type = type;
        x::H<zo::MatrixC> control(new zo::MatrixC);
        control->SetMatrix(nodetest::Translate(at.x, at.y, at.z));
        node->SetControl(control.GetPtr());
        scene->GetRoot()->AddChild(node.GetPtr());
    }

    x::H<zo::Scene> scene{new zo::Scene};
};

TEST_F(ListPointAdvised, TheMarkedNodesThenTheLastOnceMore)
{
    Mark({1, 2, 3}, u"pvsPoint");
    Mark({9, 9, 9}, u"other");
    Mark({4, 5, 6}, u"pvsPoint");
    Mark({7, 8, 9}, u"pvsPoint");
    // Runs after the last Mark and before the source is made, so that the nodes stand where their
    // controllers put them.
    scene->Update();
    zo::pvs::ListPointAdvised source(u"pvsPoint", 2.5f);
    // The repeated last point is left out of the count: 3 counted, 4 drained.
    EXPECT_EQ(source.GetPointCount(), 3);
    EXPECT_EQ(source.GetStep(), (V3{2.5f, 2.5f, 2.5f}));
    ExpectNear(Drain(source), {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {7, 8, 9}});
}

TEST_F(ListPointAdvised, NoMarkedNodeGivesTheOriginOnceAndEnds)
{
    zo::pvs::ListPointAdvised source(u"pvsPoint", 1);
    // Unlike the spline source without a step, this one is not finished at the start, so a count
    // of zero still yields one point.
    EXPECT_EQ(source.GetPointCount(), 0);
    ExpectNear(Drain(source), {{0, 0, 0}});
}

std::vector<V3> Filtered(zo::pvs::PointFilter& filter, V3 candidate)
{
    std::vector<V3> out;
    filter.Begin(candidate);
    V3 p;
    while (out.size() < 100 && filter.Next(p))
        out.push_back(p);
    return out;
}

TEST(PointFilters, DefaultGivesTheCandidateOnce)
{
    zo::pvs::DefaultPointFilter filter;
    EXPECT_EQ(filter.GetPointsPerCandidate(), 1);
    ExpectNear(Filtered(filter, {1, 2, 3}), {{1, 2, 3}});
    // A second Begin on the same filter starts afresh.
    ExpectNear(Filtered(filter, {4, 5, 6}), {{4, 5, 6}});
}

TEST(PointFilters, HeightsAboveTheFloorUnderTheCandidate)
{
    zo::pvs::PointFilter2D filter(2, 6, 5);
    EXPECT_EQ(filter.GetPointsPerCandidate(), 2);
    EXPECT_TRUE(Filtered(filter, {1, 1, 1}).empty());   // no node: no point

    // A floor whose top lies at y = -3.
    x::H<zo::Node> world(new zo::Node);
    x::H<zo::Node> floor(new zo::Node);
    x::H<ce::Box> box(new ce::Box);
    box->SetCenter({0, -4, 0});
    // The floor reaches 50 to each side: the candidate at x = 2 is above it, the one at x = 100 is
    // past its edge.
    box->SetHalfSize({50, 1, 50});
    floor->SetCollider(box.GetPtr());
    world->AddChild(floor.GetPtr());
    world->Update();
    filter.SetNode(world.GetPtr());
    // Only x and z of the candidate are kept. Its y of 10 gives way to the floor's height plus 2
    // and plus 2 + 5 = 7, so -1 and 4.
    const std::vector<V3> points = Filtered(filter, {2, 10, 5});
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].y, -3 + 2, 0.02f);
    EXPECT_NEAR(points[1].y, -3 + 7, 0.02f);
    EXPECT_EQ(points[0].x, 2);
    EXPECT_EQ(points[0].z, 5);

    // Nothing within reach below: the heights count from 500 below the candidate.
    ExpectNear(Filtered(filter, {100, 10, 5}), {{100, -490 + 2, 5}, {100, -490 + 7, 5}});
}

} // namespace
