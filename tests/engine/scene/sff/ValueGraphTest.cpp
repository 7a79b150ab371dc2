// The tools' value graph: the range it plots against, raised to its floor.
#include "engine/scene/sff/zoValueGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a graph from each range and checks the reciprocal it gives. A range below the floor of
// 0.01, zero, negative or NaN is raised to it, so 0.001 yields 100, not 1000. A fresh graph holds
// no samples.
TEST(ValueGraph, RangeIsRaisedToTheFloorBeforeItsReciprocalIsTaken)
{
    struct Case {
        float range, reciprocal;
    } cases[] = {
        {0.1f, 10.0f},   {200000.0f, 5e-6f}, {0.01f, 100.0f}, {0.001f, 100.0f},
        {0.0f, 100.0f},  {-3.0f, 100.0f},    {std::numeric_limits<float>::quiet_NaN(), 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const zo::ValueGraph graph(c.range);
        EXPECT_FLOAT_EQ(graph.GetReciprocalRange(), c.reciprocal);
        EXPECT_TRUE(std::isfinite(graph.GetRange()));
        EXPECT_TRUE(graph.samples.empty());
    }
}

} // namespace
