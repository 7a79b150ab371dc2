/*
 * Draws through the device layer on a real OpenGL backend and compares the pixels read back with
 * small text pictures. One test sends a checkerboard through the screen quad, the other fills a
 * half-size render target and copies it into a corner of the back buffer. The back buffer is 8 by
 * 8, so a picture is eight strings of eight characters, and a shift of one texel shows.
 */
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoRenderTarget.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/EngineGl.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

// The device layer over the OpenGL backend, under Xvfb: what it draws, read back.
namespace {

using namespace pf;

constexpr int kSize = 8;

class DeviceOnOpenGL : public test::EngineGlTest<kSize> {};

TEST_F(DeviceOnOpenGL, CheckerThroughTheScreenQuadTexelForPixel)
{
    EXPECT_EQ(device_->presentParameters.BackBufferWidth, uint32_t(kSize));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D()->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The expected picture grows in the same loop as the texels, so the two cannot drift apart.
    std::vector<std::string> picture;
    for (int y = 0; y < kSize; ++y) {
        picture.emplace_back();
        for (int x = 0; x < kSize; ++x) {
            const bool white = (x + y) % 2 == 0;
            // Rows lie Pitch bytes apart, which may be more than the 32 bytes of eight texels.
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                white ? 0xFFFFFFFF : 0xFF000000;
            picture.back() += white ? '#' : '.';
        }
    }
    texture->UnlockRect(0);
    // Bilinear filtering: half a texel off would blend every pixel to grey.
    D3D()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    D3D()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Without culling, the winding of the quad's triangles does not matter.
    D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3D()->SetTexture(0, texture);
    device_->BeginScene();
    // Blue is in neither legend entry, so a pixel the quad fails to cover breaks the match.
    device_->Clear(0xFF0000FF, 1.0f, 0, true, true, true);
    zo::DrawScreenQuad();
    device_->EndScene();
    // Read before Present, after which Direct3D need not keep the back buffer's content.
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(D3D()), picture, {{'#', 0xFFFFFF}, {'.', 0x000000}}));
    EXPECT_EQ(device_->Present(), D3D_OK);
    D3D()->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceOnOpenGL, RenderTargetAndSwitcher)
{
    x::H<zo::RenderTarget> target = new zo::RenderTarget(0.5f, 0.5f, D3DFMT_A8R8G8B8);
    EXPECT_EQ(target->GetWidth(), kSize / 2);
    device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
    {
        // The inner block bounds the switch: at its end the back buffer is the render target
        // again, as GetRenderTarget below relies on.
        zo::RenderTargetSwitcher to(target.GetPtr());
        D3D()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    }
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(static_cast<IDirect3DTexture9*>(target->GetTexture())->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D()->GetRenderTarget(0, &back), D3D_OK);
    // Left 0, top 4, right 4, bottom 8: the lower left quarter, as large as the target, so nothing
    // is scaled. A picture upside down would show red in the upper rows.
    const RECT into{0, 4, 4, 8};
    ASSERT_EQ(D3D()->StretchRect(surface, nullptr, back, &into, D3DTEXF_POINT), D3D_OK);
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(D3D()),
                                   {"........", "........", "........", "........", "rrrr....", "rrrr....", "rrrr....",
                                    "rrrr...."},
                                   {{'.', 0x000000}, {'r', 0xFF0000}}));
    // GetRenderTarget and GetSurfaceLevel each handed out a reference that has to be given back.
    back->Release();
    surface->Release();
}

} // namespace
