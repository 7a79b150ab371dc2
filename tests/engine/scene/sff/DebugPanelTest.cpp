/*
 * Checks the line segments that the debug drawing functions send out for circles and boxes. The
 * draw calls take no panel argument, so a test::RecordingDebugPanel has to be alive before them to
 * receive their lines, and once it is gone no panel is current. This is why the drawings are split
 * into scopes, each with a fresh list. The first tests look at radius, closure and count; the
 * later ones compare the segments in order with lists built by hand.
 */
#include "engine/scene/sff/zoDebugDraw.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

namespace {

float DistanceFrom(const x::Vector3_<float>& point, const x::Vector3_<float>& centre)
{
    x::Vector3_<float> d = point;
    d -= centre;
    return d.Length();
}

// An axis other than 0 or 1 reads z, so callers have to stay within 0 to 2 for the answer to mean
// anything.
float Component(const x::Vector3_<float>& v, int32_t axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// A circle is a closed ring of pieces at its radius, in the plane across its axis.
TEST(DebugCircle, PiecesCloseTheRingAcrossItsAxis)
{
    const x::Vector3_<float> centre(1, 2, 3);
    const x::Color4_<float> colour(1, 0, 0, 1);
    for (int32_t axis = 0; axis < 3; ++axis) {
        test::RecordingDebugPanel panel;
        zo::DebugDrawCircle(centre, 2.0f, 6, axis, colour, false);
        ASSERT_EQ(panel.lines.size(), 6u) << axis;
        for (size_t i = 0; i < panel.lines.size(); ++i) {
            const auto& line = panel.lines[i];
            EXPECT_NEAR(DistanceFrom(line.from, centre), 2.0f, 1e-5f);
            EXPECT_NEAR(DistanceFrom(line.to, centre), 2.0f, 1e-5f);
            // Compared without a tolerance: along its axis the ring has to keep the centre's own
            // coordinate, with no rounding added.
            EXPECT_EQ(Component(line.from, axis), Component(centre, axis)) << "axis " << axis;
            EXPECT_EQ(line.colour, colour);
            // The index wraps round, so the end of piece 5 is compared with the start of piece 0
            // and a gap there shows too.
            const auto& next = panel.lines[(i + 1) % panel.lines.size()];
            EXPECT_NEAR(DistanceFrom(line.to, next.from), 0.0f, 1e-5f);
        }
    }
}

TEST(DebugCircle, DiameterAndWhatDrawsNothing)
{
    const x::Vector3_<float> centre(0, 0, 0);
    {
        test::RecordingDebugPanel panel;
        zo::DebugDrawCircle(centre, 5.0f, 4, 1, {1, 1, 1, 1}, true);
        // Four pieces and then the diameter, which comes last and is 10 long for a radius of 5.
        ASSERT_EQ(panel.lines.size(), 5u);
        EXPECT_NEAR(DistanceFrom(panel.lines[4].from, panel.lines[4].to), 10.0f, 1e-5f);
    }
    struct Case {
        int32_t segments, axis;
    };
    // No segments, a negative number of them, or an axis outside 0 to 2 has to draw nothing at
    // all, not even the diameter asked for here.
    for (const Case c : {Case{0, 0}, Case{-3, 1}, Case{8, 3}, Case{8, -1}}) {
        test::RecordingDebugPanel panel;
        zo::DebugDrawCircle(centre, 1.0f, c.segments, c.axis, {1, 1, 1, 1}, true);
        EXPECT_TRUE(panel.lines.empty()) << c.segments << " " << c.axis;
    }
    // The recorders above have ended with their scopes. If one were still current, the call below
    // would not try the case it is meant for.
    ASSERT_EQ(zo::GetDebugPanel(), nullptr);
    zo::DebugDrawCircle(centre, 1.0f, 8, 0, {1, 1, 1, 1}, true);   // no panel: nothing to crash on
}

} // namespace

namespace {

using V3 = x::Vector3_<float>;

struct PanelSegment {
    V3 from, to;
};

void ExpectPanelSegments(const test::RecordingDebugPanel& panel, const std::vector<PanelSegment>& expected)
{
    // A wrong number of lines leaves this helper at once, so the loop cannot read past the
    // recorded ones; the calling test itself goes on. Order and direction both count: a segment
    // drawn from its far end fails.
    ASSERT_EQ(panel.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        for (const auto& [got, want] : {std::pair{panel.lines[i].from, expected[i].from},
                                        std::pair{panel.lines[i].to, expected[i].to}}) {
            EXPECT_NEAR(got.x, want.x, 1e-5f);
            EXPECT_NEAR(got.y, want.y, 1e-5f);
            EXPECT_NEAR(got.z, want.z, 1e-5f);
        }
    }
}

// Corner i has x from bit 0, y from bit 1, z from bit 2: the lines name the corners by
// their coordinates, so a wrong pair shows as a wrong point.
TEST(DebugBoxCorners, EdgesThenOneDiagonalAFace)
{
    V3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = V3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
    // Corners on one edge have numbers that differ in a single bit: four pairs along x, four along
    // y, four along z.
    const std::vector<std::pair<int, int>> edges = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // Across a face two bits differ and the third one names the face: 0 and 5 differ in x and z
    // and share y = 0. The faces come in the order y = 0, y = 1, x = 1, x = 0, z = 1, z = 0.
    const std::vector<std::pair<int, int>> diagonals = {{0, 5}, {6, 3}, {1, 7}, {4, 2}, {4, 7}, {1, 2}};
    for (bool withDiagonals : {false, true}) {
        SCOPED_TRACE(withDiagonals);
        std::vector<PanelSegment> expected;
        for (const auto& [a, b] : edges)
            expected.push_back({corners[a], corners[b]});
        if (withDiagonals)
            for (const auto& [a, b] : diagonals)
                expected.push_back({corners[a], corners[b]});
        test::RecordingDebugPanel panel;
        zo::DebugDrawBoxCorners(corners, {0, 1, 0, 1}, withDiagonals);
        ExpectPanelSegments(panel, expected);
        for (const auto& line : panel.lines)
            EXPECT_EQ(line.colour, (x::Color4_<float>{0, 1, 0, 1}));
    }
}

// Four pieces about each axis: the first point lies on axis (k + 2) mod 3 (cosine 1),
// the second on axis (k + 1) mod 3 (sine 1); the diameter runs along (k + 1) mod 3, the
// transformed circle's second diameter along (k + 2) mod 3.
TEST(DebugCircle, FourPiecesAboutEachAxis)
{
    const V3 c(1, 2, 3);
    const float r = 2;
    // The conditional gives the coordinate itself and not a copy, so the addition changes p while
    // the centre stays as it is.
    auto at = [&](int axis, float value) {
        V3 p = c;
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) += value;
        return p;
    };
    for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int32_t s = (k + 1) % 3, co = (k + 2) % 3;
        // For k = 0 the ring starts on z at (1, 2, 5) and goes on to y at (1, 4, 3). The first
        // point is repeated at the end, so that neighbours in the list give all four pieces.
        const V3 ring[5] = {at(co, r), at(s, r), at(co, -r), at(s, -r), at(co, r)};
        std::vector<PanelSegment> expected;
        for (int i = 0; i < 4; ++i)
            expected.push_back({ring[i], ring[i + 1]});
        {
            test::RecordingDebugPanel panel;
            zo::DebugDrawCircle(c, r, 4, k, {1, 1, 1, 1}, false);
            ExpectPanelSegments(panel, expected);
        }
        {
            test::RecordingDebugPanel panel;
            zo::DebugDrawCircle(c, r, 0, k, {1, 1, 1, 1}, true);
            EXPECT_TRUE(panel.lines.empty());
        }
        std::vector<PanelSegment> withDiameters = expected;
        withDiameters.push_back({at(s, -r), at(s, r)});
        {
            test::RecordingDebugPanel panel;
            zo::DebugDrawCircle(c, r, 4, k, {1, 1, 1, 1}, true);
            ExpectPanelSegments(panel, withDiameters);
        }
        // Added only after the plain circle has been checked, because that one draws a single
        // diameter.
        withDiameters.push_back({at(co, -r), at(co, r)});
        // The last row holds the translation, 10 along x, so the expected points are moved by the
        // same amount.
        const x::Matrix4x4 shift(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1);
        for (PanelSegment& segment : withDiameters) {
            segment.from.x += 10;
            segment.to.x += 10;
        }
        test::RecordingDebugPanel panel;
        zo::DebugDrawCircleTransformed(c, r, 4, k, {1, 1, 1, 1}, true, shift);
        ExpectPanelSegments(panel, withDiameters);
    }
}

} // namespace
