// The table's mapping between the world and the 640 × 480 mouse space, under a camera
// above the baulk end looking down the table.
#include "game/table/snooker_table.h"
#include "tests/game/table/TableFixture.h"

#include <gtest/gtest.h>

namespace {

using tabletest::V3;

// The tests project world points to the mouse space with WorldToScreen, then go back with
// ScreenToWorld or cast a ray with GetPickRay, and compare the results. Both directions depend on
// the projection set in the constructor and on the camera in place, so each test gets a new pair.
class TableMapping : public ::testing::Test {
protected:
    TableMapping() { table->SetUpProjection(); }

    // Eye first, then target. Declared before the table, so it exists before the table is made and
    // outlives it.
    tabletest::ScopedTableCamera camera{{0.2f, 1.5f, -2.5f}, {0.0f, 0.0f, 0.3f}};
    x::H<g::SnookerTable> table{new g::SnookerTable};
};

TEST_F(TableMapping, TheProjectionIsTheMouseSpacePerspective)
{
    x::Matrix4x4 expected;
    expected.SetPerspectiveFov(0.75f, 0.75f, 0.1f, 100.0f);
    EXPECT_EQ(table->projection, expected);
}

TEST_F(TableMapping, ScreenToWorldUndoesWorldToScreen)
{
    // Points on the cloth, above it and well outside it. The depth and rw from the first call must
    // go into the second, as a screen position alone fixes only a ray.
    const V3 points[] = {{0, 0, 0.3f}, {0.8f, 0.02625f, 1.7f}, {-0.87f, 0, -1.7f}, {0.3f, 0.5f, -1.0f}, {-2, 1, 5}};
    for (const V3& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
        float sx = 0, sy = 0, depth = 0, rw = 0;
        ASSERT_TRUE(table->WorldToScreen(p, sx, sy, depth, rw));
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(depth, 1.0f);
        const V3 back = table->ScreenToWorld(sx, sy, depth, rw);
        EXPECT_NEAR(back.x, p.x, 2e-4f);
        EXPECT_NEAR(back.y, p.y, 2e-4f);
        EXPECT_NEAR(back.z, p.z, 2e-4f);
    }
}

TEST_F(TableMapping, TheScreenCentreIsTheViewAxis)
{
    float sx = 0, sy = 0, depth = 0, rw = 0;
    ASSERT_TRUE(table->WorldToScreen({0, 0, 0.3f}, sx, sy, depth, rw)) << "the camera's target";
    EXPECT_NEAR(sx, 320.0f, 1e-3f);
    EXPECT_NEAR(sy, 240.0f, 1e-3f);

    const x::Matrix4x4 view = camera.camera->GetView();
    // The view matrix's third column is the camera's forward axis in world space.
    const V3 forward{view.m[0][2], view.m[1][2], view.m[2][2]};
    const V3 ray = table->GetPickRay(320, 240);
    EXPECT_NEAR(ray.x, forward.x, 1e-6f);
    EXPECT_NEAR(ray.y, forward.y, 1e-6f);
    EXPECT_NEAR(ray.z, forward.z, 1e-6f);

    // Any other mouse point: the ray from the eye passes through its world point.
    ASSERT_TRUE(table->WorldToScreen({0.6f, 0, 1.2f}, sx, sy, depth, rw));
    const V3 off = table->GetPickRay(sx, sy);
    V3 toPoint = V3{0.6f, 0, 1.2f} - camera.camera->GetEye();
    toPoint.Normalize();
    // For unit vectors the dot product is the cosine of the angle, so 1e-5 allows about 0.0045
    // radians.
    EXPECT_NEAR(x::Dot(off, toPoint), 1.0f, 1e-5f);
}

TEST_F(TableMapping, APointBehindTheCameraIsRefusedAndNothingIsWritten)
{
    // The view direction is along (-0.2, -1.5, 2.8). The second point is (4.8, 0, 0) from the eye,
    // giving a dot product of -0.96, so it is behind despite sharing the eye's z.
    struct Case {
        const char* what;
        V3 point;
    } cases[] = {
        {"behind the eye", {0.2f, 1.5f, -4.0f}},
        {"to the side, behind the eye plane", {5.0f, 1.5f, -2.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Distinct start values show which output was written on a refusal.
        float sx = -7, sy = -8, depth = -9, rw = -10;
        EXPECT_FALSE(table->WorldToScreen(c.point, sx, sy, depth, rw));
        EXPECT_EQ(sx, -7);
        EXPECT_EQ(sy, -8);
        EXPECT_EQ(depth, -9);
        EXPECT_EQ(rw, -10);
    }
}

TEST(TableMappingWithoutCamera, NothingIsInFront)
{
    x::H<g::SnookerTable> table(new g::SnookerTable);
    table->SetUpProjection();
    float sx = 1, sy = 2, depth = 3, rw = 4;
    EXPECT_FALSE(table->WorldToScreen({0, 0, 0}, sx, sy, depth, rw));
    // 1 + 2 + 3 + 4, the outputs as they started.
    EXPECT_EQ(sx + sy + depth + rw, 10);
}

} // namespace
