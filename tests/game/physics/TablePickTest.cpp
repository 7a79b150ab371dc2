#include "game/physics/table_pick.h"

#include "base/xMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PickRay : testing::Test {
    PickRay()
    {
        // The table's projection: field of view 0.75, aspect factor 0.75.
        const float cot = 1.0f / std::tan(0.375f);
        projection.m[0][0] = 0.75f * cot;
        projection.m[1][1] = cot;
        // A camera whose right, up and viewing directions are the columns 0, 1 and 2.
        const float right[3] = {0, 0, -1}, up[3] = {0, 1, 0}, ahead[3] = {1, 0, 0};
        for (int r = 0; r < 3; ++r) {
            view.m[r][0] = right[r];
            view.m[r][1] = up[r];
            view.m[r][2] = ahead[r];
        }
    }
    void Expect(float sx, float sy, float dx, float dy, float dz)
    {
        const float point[2] = {sx, sy};
        float out[3];
        EXPECT_EQ(g::GetPickRayDirection(out, point, projection, view), out);
        const float n = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_NEAR(out[0], dx / n, 1e-5f) << sx << ", " << sy;
        EXPECT_NEAR(out[1], dy / n, 1e-5f) << sx << ", " << sy;
        EXPECT_NEAR(out[2], dz / n, 1e-5f) << sx << ", " << sy;
    }
    x::Matrix4x4 projection, view;
};

TEST_F(PickRay, ScreenCentreAndEdges)
{
    const float p00 = projection.m[0][0], p11 = projection.m[1][1];
    EXPECT_NEAR(p00, 1.9054f, 1e-4f);
    EXPECT_NEAR(p11, 2.5405f, 1e-4f);
    Expect(320, 240, 1, 0, 0);             // the viewing direction
    Expect(640, 240, 1, 0, -1 / p00);      // plus the right axis over P00
    Expect(0, 240, 1, 0, 1 / p00);
    Expect(320, 0, 1, 1 / p11, 0);         // the top edge points upwards
    Expect(320, 480, 1, -1 / p11, 0);
}

struct Ball : x::RefCount {};

TEST(GetBallAt, InsideTheListOnly)
{
    std::vector<x::H<Ball>> balls;
    EXPECT_EQ(g::GetBallAt(balls, 0), nullptr);
    balls.emplace_back(new Ball);
    balls.emplace_back(new Ball);
    EXPECT_EQ(g::GetBallAt(balls, 1), balls[1].GetPtr());
    EXPECT_EQ(balls[1]->GetRefCount(), 1);   // no reference added
    EXPECT_EQ(g::GetBallAt(balls, 2), nullptr);
    EXPECT_EQ(g::GetBallAt(balls, -1), nullptr);
}

} // namespace
