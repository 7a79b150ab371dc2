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
        zo::DrawDebugCircle(centre, 2.0f, 6, axis, colour, false);
        ASSERT_EQ(panel.lines.size(), 6u) << axis;
        for (size_t i = 0; i < panel.lines.size(); ++i) {
            const auto& line = panel.lines[i];
            EXPECT_NEAR(DistanceFrom(line.from, centre), 2.0f, 1e-5f);
            EXPECT_NEAR(DistanceFrom(line.to, centre), 2.0f, 1e-5f);
            EXPECT_EQ(Component(line.from, axis), Component(centre, axis)) << "axis " << axis;
            EXPECT_EQ(line.colour, colour);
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
        zo::DrawDebugCircle(centre, 5.0f, 4, 1, {1, 1, 1, 1}, true);
        ASSERT_EQ(panel.lines.size(), 5u);
        EXPECT_NEAR(DistanceFrom(panel.lines[4].from, panel.lines[4].to), 10.0f, 1e-5f);
    }
    struct Case {
        int32_t segments, axis;
    };
    for (const Case c : {Case{0, 0}, Case{-3, 1}, Case{8, 3}, Case{8, -1}}) {
        test::RecordingDebugPanel panel;
        zo::DrawDebugCircle(centre, 1.0f, c.segments, c.axis, {1, 1, 1, 1}, true);
        EXPECT_TRUE(panel.lines.empty()) << c.segments << " " << c.axis;
    }
    ASSERT_EQ(zo::GetDebugPanel(), nullptr);
    zo::DrawDebugCircle(centre, 1.0f, 8, 0, {1, 1, 1, 1}, true);   // no panel: nothing to crash on
}

} // namespace
