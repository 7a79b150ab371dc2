// The image renderer over the OpenGL backend under Xvfb: frames read back and compared
// with small pictures.
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoTexture.h"
#include "platform/window/pfMainWindow.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/EngineGl.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TestProgram.h"
#include "ui/2d/zoImageRenderer.h"

#include <gtest/gtest.h>

namespace {

using namespace pf;

class ImageRendererOnOpenGL : public ::testing::Test {
protected:
    void Open(int width, int height)
    {
        std::string error;
        if (!test::StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        program_ = test::MakeGlProgram(width, height);
        ASSERT_NE((*program_)->GetMainWindow(), nullptr);
        environment_ = new zo::Environment;
        zo::SetEnvironment(environment_.GetPtr());
        environment_->Init();
        device_ = test::CreateEngineDevice();
        renderer_ = new zo::ImageRenderer;
        D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        D3D()->SetRenderState(D3DRS_ZENABLE, 0);
        width_ = width;
    }
    void TearDown() override
    {
        renderer_ = nullptr;
        test::ReleaseEngineDevice();
        zo::SetEnvironment(nullptr);
        environment_ = nullptr;
        program_.reset();
    }
    IDirect3DDevice9* D3D() { return device_->GetInterface(); }

    // A texture of the given texels, row by row, as 0xAARRGGBB.
    x::H<zo::Texture> MakeTexture(uint32_t size, const std::vector<uint32_t>& texels)
    {
        IDirect3DTexture9* made = nullptr;
        EXPECT_EQ(D3D()->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(made->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    texels[y * size + x];
        made->UnlockRect(0);
        x::H<zo::Texture> texture(new zo::Texture(made));
        made->Release();
        return texture;
    }
    // The pixels of the back buffer's rectangle from (left, top), width by height.
    std::vector<uint32_t> Cut(const std::vector<uint32_t>& frame, int left, int top, int width, int height) const
    {
        std::vector<uint32_t> out;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                out.push_back(frame[size_t(y) * size_t(width_) + size_t(x)]);
        return out;
    }

    std::unique_ptr<test::ScopedProgram<>> program_;
    x::H<zo::Environment> environment_;
    zo::GfxDevice* device_ = nullptr;
    x::H<zo::ImageRenderer> renderer_;
    int width_ = 0;
};

TEST_F(ImageRendererOnOpenGL, CheckerTextureLandsTexelForPixelAt640By480)
{
    Open(640, 480);
    if (IsSkipped())
        return;
    std::vector<uint32_t> texels;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            texels.push_back((x + y) % 2 ? 0xFFFFFFFF : 0xFFFF0000);
    x::H<zo::Texture> checker = MakeTexture(4, texels);
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
    renderer_->Begin();
    renderer_->DrawQuad(2, 1, 6, 5, 0, 0, 1, 1, checker.GetPtr());
    renderer_->End();
    device_->EndScene();
    EXPECT_TRUE(test::FrameMatches(Cut(test::ReadBackBuffer(D3D()), 0, 0, 8, 6),
                                   {"........",
                                    "..RWRW..",
                                    "..WRWR..",
                                    "..RWRW..",
                                    "..WRWR..",
                                    "........"},
                                   {{'.', 0x000000}, {'R', 0xFF0000}, {'W', 0xFFFFFF}}));
}

TEST_F(ImageRendererOnOpenGL, RectanglesAndAPolygonAt960By720)
{
    Open(960, 720);
    if (IsSkipped())
        return;
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
    renderer_->Begin();
    renderer_->color = {0, 1, 0, 1};
    renderer_->DrawQuad(2, 2, 6, 4, 0, 0, 1, 1, nullptr);   // pixels 3..9 by 3..6
    renderer_->color = {0, 0, 1, 1};
    renderer_->DrawPolygon({{0, 6, 0, 0}, {4, 6, 0, 0}, {0, 8, 0, 0}}, nullptr);   // a right triangle below
    renderer_->End();
    device_->EndScene();
    EXPECT_TRUE(test::FrameMatches(Cut(test::ReadBackBuffer(D3D()), 0, 0, 10, 12),
                                   {"..........",
                                    "..........",
                                    "..........",
                                    "...GGGGGG.",
                                    "...GGGGGG.",
                                    "...GGGGGG.",
                                    "..........",
                                    "..........",
                                    "..........",
                                    "BBBBB.....",   // the long edge passes 4.5, 2.5, 0.5
                                    "BBB.......",
                                    "B........."},
                                   {{'.', 0x000000}, {'G', 0x00FF00}, {'B', 0x0000FF}}));
}

} // namespace
