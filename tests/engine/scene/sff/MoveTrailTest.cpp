/*
 * Drives a trail point by point and checks what it retains and what it draws. Points come newest
 * first, each with the step length its caller passes, and the trail's length is the sum of those
 * steps, not a measured distance. The drawing test catches the lines in a recording panel, which
 * must exist before Draw runs.
 */
#include "engine/scene/sff/zoMoveTrail.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

namespace {

using V3 = x::Vector3_<float>;

// However short its limit, a trail keeps its newest 100 points; past them the oldest go
// while the steps add up beyond the limit.
TEST(MoveTrail, KeepsAHundredPointsWhateverItsLimit)
{
    zo::MoveTrail trail({1, 0, 0, 1}, 0.5f, false);
    for (int i = 0; i < 100; ++i)
        trail.AddPoint(V3(float(i), 0, 0), 1);
    ASSERT_EQ(trail.GetPoints().size(), 100u);
    EXPECT_EQ(trail.GetPoints().back().position.x, 0.0f);
    EXPECT_EQ(trail.GetLength(), 100.0f);
    // The 101st point pushes out x = 0, so the step added and the step dropped cancel and the
    // length stays 100.
    trail.AddPoint(V3(100, 0, 0), 1);
    ASSERT_EQ(trail.GetPoints().size(), 100u);
    EXPECT_EQ(trail.GetPoints().front().position.x, 100.0f);
    EXPECT_EQ(trail.GetPoints().back().position.x, 1.0f);
    EXPECT_EQ(trail.GetLength(), 100.0f);

    zo::MoveTrail longTrail({1, 0, 0, 1}, 150.0f, false);
    for (int i = 0; i < 200; ++i)
        longTrail.AddPoint(V3(float(i), 0, 0), 1);
    // Steps of 1 reach 150 at 150 points; a sum equal to the limit is allowed, so only the 151st
    // point makes the trail drop its oldest.
    EXPECT_EQ(longTrail.GetPoints().size(), 150u);
}

TEST(MoveTrail, DrawsFromEachPointToTheOlderOneWithMarkersThere)
{
    const x::Color4_<float> colour(0, 1, 1, 1);
    for (bool markers : {false, true}) {
        SCOPED_TRACE(markers);
        zo::MoveTrail trail(colour, 1000, markers);
        trail.AddPoint(V3(0, 0, 0), 1);
        trail.AddPoint(V3(10, 0, 0), 1);
        trail.AddPoint(V3(10, 10, 0), 1);
        test::RecordingDebugPanel panel;
        trail.Draw();
        const std::vector<std::pair<V3, V3>> plain = {{{10, 10, 0}, {10, 0, 0}}, {{10, 0, 0}, {0, 0, 0}}};
        std::vector<std::pair<V3, V3>> expected;
        for (const auto& [from, to] : plain) {
            expected.push_back({from, to});
            // A marker is two diagonals crossing at the older point, so the two segments give six
            // lines instead of two.
            if (markers) {
                expected.push_back({to - V3(5, 5, 5), to + V3(5, 5, 5)});
                expected.push_back({to + V3(5, -5, 5), to + V3(-5, 5, -5)});
            }
        }
        ASSERT_EQ(panel.lines.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(panel.lines[i].from, expected[i].first) << i;
            EXPECT_EQ(panel.lines[i].to, expected[i].second) << i;
            EXPECT_EQ(panel.lines[i].colour, colour);
        }
    }
}

} // namespace
