// Textures, occlusion queries and screenshots over the OpenGL backend under Xvfb.
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoGfxOcclusionQuery.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

namespace {

using namespace pf;

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

class TexturesOnOpenGL : public ::testing::Test {
protected:
    static constexpr int kSize = 16;

    void SetUp() override
    {
        std::string error;
        if (!test::StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        program_ = std::make_unique<test::ScopedProgram<>>();
        (*program_)->windowed = true;
        pf::SetMainWindowOpenGL(true);
        (*program_)->CreateMainWindow(u"Test", 0, kSize, kSize);
        pf::SetMainWindowOpenGL(false);
        ASSERT_NE((*program_)->GetMainWindow(), nullptr);
        zo::SetGfx(new zo::Gfx());
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
        device_ = zo::GetGfxDevice();
    }
    void TearDown() override
    {
        zo::SetGfxDevice(nullptr);
        zo::SetGfx(nullptr);
        program_.reset();
    }
    IDirect3DDevice9* D3D() { return device_->GetInterface(); }

    // A rectangle of pixels from (left, top), right and bottom exclusive, at depth z.
    void Quad(float left, float top, float right, float bottom, float z, D3DCOLOR colour)
    {
        const ScreenVertex quad[4] = {{left - 0.5f, top - 0.5f, z, 1, colour},
                                      {right - 0.5f, top - 0.5f, z, 1, colour},
                                      {right - 0.5f, bottom - 0.5f, z, 1, colour},
                                      {left - 0.5f, bottom - 0.5f, z, 1, colour}};
        device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
    }

    std::unique_ptr<test::ScopedProgram<>> program_;
    zo::GfxDevice* device_ = nullptr;
};

TEST_F(TexturesOnOpenGL, OcclusionQueryCountsTheDrawnPixels)
{
    D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3D()->SetRenderState(D3DRS_ZENABLE, 1);
    D3D()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    zo::GfxOcclusionQuery query(*device_);
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    query.Begin();
    Quad(3, 3, 13, 13, 0.5f, 0xFFFF0000);
    query.End();
    EXPECT_EQ(query.GetPixelCount(), 100u);
    // Behind the first one, a larger quad passes the depth test only outside it.
    query.Begin();
    Quad(1, 1, 15, 15, 0.75f, 0xFF00FF00);
    query.End();
    EXPECT_EQ(query.GetPixelCount(), 14u * 14u - 100u);
    device_->EndScene();
}

} // namespace
