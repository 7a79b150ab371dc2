// The generated room drawn on the OpenGL device as the table screen draws it: every
// surface shows its own picture, so the walls are the walls' green and not the floor's
// wood, which a texture named by the room's effect itself would give every surface.
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "tests/support/GfxFrames.h"
#include "tests/tools/datagen/DataRootFixture.h"

#include <gtest/gtest.h>

#include <cmath>

// Named, so that its helpers meet no other suite's in a batch.
namespace roomview {

constexpr int kViewWidth = 64, kViewHeight = 48;
using RoomView = datatest::DataEngine<datatest::DataDevice::OpenGL, kViewWidth, kViewHeight>;

struct Rgb8 {
    int r, g, b;
};

// The middle pixel of the room seen from the eye towards the target.
Rgb8 MiddleSeen(zo::Scene& scene, const x::Vector3_<float>& eye, const x::Vector3_<float>& target)
{
    x::Matrix4x4 view, projection;
    view.SetLookAt(eye, target, {0, 1, 0});
    projection.SetPerspectiveFov(0.75f, 0.75f, 0.1f, 100.0f);
    zo::Camera::current = new zo::Camera;
    zo::Camera::current->SetViewProjection(view, projection);
    scene.UpdateVisibility(false);
    const std::vector<uint32_t> frame = datatest::DrawFrame([&] { scene.BuildBatch(); });
    zo::Camera::current = static_cast<zo::Camera*>(nullptr);
    if (frame.size() != size_t(kViewWidth * kViewHeight))
        return {-1, -1, -1};
    const uint32_t p = frame[size_t(kViewHeight / 2 * kViewWidth + kViewWidth / 2)];
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

TEST_F(RoomView, TheWallsShowTheirGreenAndTheFloorItsWood)
{
    x::H<zo::Scene> room = zo::LoadSceneFile(u"scene\\room\\scene.sff");
    ASSERT_NE(room, nullptr);
    room->Update();
    // Above the table, level, at the middle of an end wall (below its banner); then down
    // at the floor beside the table.
    const Rgb8 wall = MiddleSeen(*room, {0, 1.5f, 0}, {0, 1.5f, -10});
    EXPECT_GT(wall.g, wall.r) << wall.r << " " << wall.g << " " << wall.b;
    EXPECT_GT(wall.g, 0);
    const Rgb8 floor = MiddleSeen(*room, {0, 1.5f, -4.5f}, {0, -0.8f, -5.5f});
    EXPECT_GT(floor.r, floor.g) << floor.r << " " << floor.g << " " << floor.b;
    EXPECT_GT(floor.g, floor.b);
}

} // namespace roomview
