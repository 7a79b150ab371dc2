// The collider and marker figures: the box collider's lines from its world centre and
// half axes into the panel, and the diamond's immediate lines through the line renderer
// on the recording device.
#include "engine/devices/zoVertexTypes.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/zoDebugDrawColliders.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

// A line as two points in a fixed order, so that lines compare whichever way drawn.
std::array<float, 6> Undirected(const V3& a, const V3& b)
{
    std::array<float, 6> p{a.x, a.y, a.z, b.x, b.y, b.z}, q{b.x, b.y, b.z, a.x, a.y, a.z};
    return std::min(p, q);
}

class FiguresTest : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        lines = new zo::LineRenderer;
        zo::SetLineRenderer(lines.GetPtr());
    }
    void TearDown() override
    {
        zo::SetLineRenderer(nullptr);
        lines = nullptr;
        DeviceFixture::TearDown();
    }
    x::H<zo::LineRenderer> lines;
};

// Corner i is the centre plus or minus each half axis by bit i of the index: the twelve
// edges, then one diagonal on each face, in the panel's colour.
TEST_F(FiguresTest, AColliderBoxDrawsItsEdgesAndFaceDiagonalsFromItsHalfAxes)
{
    x::H<ce::Box> box(new ce::Box);
    box->worldCenter = {10, 20, 30};
    box->worldHalfAxis[0] = {1, 1, 0};
    box->worldHalfAxis[1] = {-2, 2, 0};
    box->worldHalfAxis[2] = {0, 0, 3};
    box->validData = true;
    auto corner = [&](int i) {
        V3 p = box->worldCenter;
        for (int axis = 0; axis < 3; ++axis)
            p += box->worldHalfAxis[axis] * ((i >> axis) & 1 ? 1.0f : -1.0f);
        return p;
    };
    const std::pair<int, int> expected[18] = {
        {0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4},
        {1, 5}, {2, 6}, {3, 7}, {0, 5}, {6, 3}, {1, 7}, {4, 2}, {4, 7}, {1, 2},
    };
    test::RecordingDebugPanel panel;
    const x::Color4_<float> colour{0.5f, 1, 0, 1};
    zo::DebugDrawCollider(*box, colour);
    ASSERT_EQ(panel.lines.size(), 18u);
    for (size_t i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel.lines[i].from, corner(expected[i].first));
        EXPECT_EQ(panel.lines[i].to, corner(expected[i].second));
        EXPECT_EQ(panel.lines[i].colour, colour);
    }

    // Without a line renderer the collider draws nothing.
    panel.lines.clear();
    zo::SetLineRenderer(nullptr);
    zo::DebugDrawCollider(*box, colour);
    EXPECT_TRUE(panel.lines.empty());
}

// The square of half size a across y and each of its corners to both apexes at
// y ± 1.4142 a: twelve lines, all in the colour.
TEST_F(FiguresTest, TheDiamondDrawsItsSquareAndEightLinesToItsApexes)
{
    const V3 c{1, 2, 3};
    const float a = 2;
    const x::Color4_<float> colour{1, 0, 0, 1};
    script->calls.clear();
    lines->Begin();
    zo::DebugDrawDiamond(c, a, colour);
    lines->End();
    ASSERT_EQ(script->Calls("DrawPrimitive(").size(), 12u);
    void* data = nullptr;
    lines->GetWorldBuffer()->GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0);
    const auto* v = static_cast<const zo::LineVertex*>(data);
    std::vector<std::array<float, 6>> drawn;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(v[2 * i].colour, zo::ColorToARGB(colour));
        drawn.push_back(Undirected({v[2 * i].x, v[2 * i].y, v[2 * i].z}, {v[2 * i + 1].x, v[2 * i + 1].y, v[2 * i + 1].z}));
    }
    const V3 square[4] = {{-1, 2, 1}, {3, 2, 1}, {3, 2, 5}, {-1, 2, 5}};
    const V3 apexes[2] = {{1, 2 + 1.4142f * a, 3}, {1, 2 - 1.4142f * a, 3}};
    std::vector<std::array<float, 6>> expected;
    for (int i = 0; i < 4; ++i) {
        expected.push_back(Undirected(square[i], square[(i + 1) % 4]));
        for (const V3& apex : apexes)
            expected.push_back(Undirected(square[i], apex));
    }
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
}

} // namespace
