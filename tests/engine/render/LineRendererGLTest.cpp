// The line renderer over OpenGL under Xvfb: a world line through the current transforms
// and a screen line on the virtual screen land on their pixels in the read-back frame.
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoLineRenderer.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/EngineGl.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 32, kHeight = 24;

// The box around every pixel of one colour: left, top, right, bottom (inclusive), or
// -1s when there is none; and how many there are.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1, count = 0;
};
Box Around(const std::vector<uint32_t>& frame, uint32_t colour)
{
    Box box;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (frame[size_t(y * kWidth + x)] != colour)
                continue;
            if (box.count++ == 0)
                box = {x, y, x, y, 1};
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
    return box;
}

TEST(LineRendererOnOpenGL, AWorldLineAndAScreenLineLandOnTheirPixels)
{
    std::string error;
    if (!test::StartGraphicsDisplay(error))
        GTEST_SKIP() << error;
    auto program = test::MakeGlProgram(kWidth, kHeight);
    ASSERT_NE((*program)->GetMainWindow(), nullptr);
    x::H<zo::Environment> environment = new zo::Environment;
    zo::SetEnvironment(environment.GetPtr());
    environment->Init();
    zo::GfxDevice* device = test::CreateEngineDevice();
    ASSERT_NE(device, nullptr);
    {
        x::H<zo::LineRenderer> lines = new zo::LineRenderer;
        device->GetInterface()->SetRenderState(pf::D3DRS_LIGHTING, 0);
        device->GetInterface()->SetRenderState(pf::D3DRS_ZENABLE, 0);
        device->state.SetViewMatrix(x::Matrix4x4::Identity);
        device->state.SetProjectionMatrix(x::Matrix4x4::Identity);
        device->BeginScene();
        device->Clear(0xFF000000, 1.0f, 0, true, true, false);
        lines->Begin();
        // Clip space through identity transforms: x = 0.5 is three quarters across.
        lines->DrawLine({0.5f, -0.9f, 0.5f}, {0.5f, 0.9f, 0.5f}, {0, 1, 0, 1});
        // Virtual 640 by 480 onto 32 by 24: y 250 is 12.5 pixels down, x 40..600 is 2..30.
        lines->AddScreenLine({40, 250, 0.5f}, {600, 250, 0.5f}, {1, 0, 0, 1});
        lines->End();
        device->EndScene();
        const std::vector<uint32_t> frame = test::ReadBackBuffer(device->GetInterface());
        ASSERT_EQ(frame.size(), size_t(kWidth * kHeight));

        const Box world = Around(frame, 0x00FF00);
        EXPECT_GE(world.left, 23);
        EXPECT_LE(world.right, 24);
        EXPECT_EQ(world.left, world.right) << "one pixel wide";
        EXPECT_LE(world.top, 2);
        EXPECT_GE(world.bottom, 21);

        const Box screen = Around(frame, 0xFF0000);
        EXPECT_GE(screen.top, 12);
        EXPECT_LE(screen.bottom, 13);
        EXPECT_EQ(screen.top, screen.bottom) << "one pixel high";
        EXPECT_LE(screen.left, 2);
        EXPECT_GE(screen.right, 28);
        EXPECT_LE(screen.right, 30);
    }
    test::ReleaseEngineDevice();
    zo::SetEnvironment(nullptr);
}

} // namespace
