// Textures, occlusion queries and screenshots over the OpenGL backend under Xvfb.
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoGfxOcclusionQuery.h"
#include "engine/devices/zoScreenshotMaker.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/fx/pfImage.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/RecordingSceneServices.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/EngineGl.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace pf;

// Draws known shapes through the engine's device on a small OpenGL window and checks what comes
// back, as pixel counts from occlusion queries or as the pixels of a saved screenshot. The fixture
// builds the program with its window, then the environment, then the device, and takes them down
// in the opposite order. Shapes given in pixels use already transformed vertices, while shapes for
// the tiled screenshot go through the projection, because that is what changes from tile to tile.
// Edges are kept between pixel centres, so the expected numbers are exact.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

class TexturesOnOpenGL : public ::testing::Test {
protected:
    // Side of the square window in pixels. The occlusion quads reach up to 15 and depend on it
    // being at least that large.
    static constexpr int kSize = 16;

    void SetUp() override
    {
        std::string error;
        // Without a display the tests are skipped, not failed. TearDown still runs after a skip,
        // with the program, environment and device all unset.
        if (!test::StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        program_ = test::MakeGlProgram(kSize, kSize);
        ASSERT_NE((*program_)->GetMainWindow(), nullptr);
        environment_ = new zo::Environment;
        zo::SetEnvironment(environment_.GetPtr());
        environment_->Init();
        device_ = test::CreateEngineDevice();
    }
    void TearDown() override
    {
        test::ReleaseEngineDevice();
        // The global pointer is cleared before the handle lets go of the environment, so it is not
        // left pointing at a released object.
        zo::SetEnvironment(nullptr);
        environment_ = nullptr;
        program_.reset();
    }
    IDirect3DDevice9* D3D() { return device_->GetInterface(); }

    // A rectangle of pixels from (left, top), right and bottom exclusive, at depth z.
    void Quad(float left, float top, float right, float bottom, float z, D3DCOLOR colour)
    {
        // Direct3D 9 puts pixel centres at whole coordinates, so half a pixel is taken off.
        // Quad(3, 3, 13, 13) spans 2.5 to 12.5 and covers pixels 3 to 12, ten a side.
        const ScreenVertex quad[4] = {{left - 0.5f, top - 0.5f, z, 1, colour},
                                      {right - 0.5f, top - 0.5f, z, 1, colour},
                                      {right - 0.5f, bottom - 0.5f, z, 1, colour},
                                      {left - 0.5f, bottom - 0.5f, z, 1, colour}};
        // The format has to match ScreenVertex field by field: position with rhw, then the colour.
        device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
    }

    // A quad in clip space (before the projection), from (x0, y0) to (x1, y1), moved half
    // a pixel of an enlarged tile to the left and up, so that its edges run between the
    // pixel centres of every tile and no rasteriser's tie rule decides a row.
    void ClipQuad(float x0, float y0, float x1, float y1, D3DCOLOR colour)
    {
        // Clip space is 2 units wide and the 2 by 2 shot is 2 * kSize = 32 pixels wide, so a pixel
        // is 1/16 and half of one 1/32. Clip y points up, so moving up adds to y.
        constexpr float kHalfTilePixel = 1.0f / (2 * kSize);
        x0 -= kHalfTilePixel;
        x1 -= kHalfTilePixel;
        y0 += kHalfTilePixel;
        y1 += kHalfTilePixel;
        struct Vertex {
            float x, y, z;
            D3DCOLOR colour;
        };
        const Vertex quad[4] = {{x0, y0, 0.5f, colour}, {x1, y0, 0.5f, colour}, {x1, y1, 0.5f, colour},
                                {x0, y1, 0.5f, colour}};
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
    }

    std::unique_ptr<test::ScopedProgram<>> program_;
    x::H<zo::Environment> environment_;
    zo::GfxDevice* device_ = nullptr;
};

TEST_F(TexturesOnOpenGL, OcclusionQueryCountsTheDrawnPixels)
{
    // With culling off the winding of the quads does not matter.
    D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3D()->SetRenderState(D3DRS_ZENABLE, 1);
    D3D()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    zo::GfxOcclusionQuery query(*device_);
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    query.Begin();
    // 10 by 10 pixels at depth 0.5, nearer than the cleared depth of 1, so all 100 pass.
    Quad(3, 3, 13, 13, 0.5f, 0xFFFF0000);
    query.End();
    EXPECT_EQ(query.GetPixelCount(), 100u);
    // Behind the first one, a larger quad passes the depth test only outside it.
    query.Begin();
    // 14 by 14 is 196 pixels. At depth 0.75 the 100 already holding 0.5 reject it, which leaves
    // 96.
    Quad(1, 1, 15, 15, 0.75f, 0xFF00FF00);
    query.End();
    EXPECT_EQ(query.GetPixelCount(), 14u * 14u - 100u);
    device_->EndScene();
}

// Four coloured quadrants with a yellow square over the middle, shot as 2 by 2 tiles:
// each tile of the saved picture is its quarter of the view, enlarged, in its place.
TEST_F(TexturesOnOpenGL, TiledScreenshotPutsEveryTileInPlace)
{
    test::TempFolder shots;
    test::RecordingCamera camera;
    environment_->FindVar<x::script::IntVar>(u"gfx:hugeScreenshot")->Set(2);
    environment_->FindVar<x::script::StringVar>(u"gfx:screenshotFormat")->Set(u"png");
    D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // All quads lie at the same depth. With the depth test off, drawing order decides, and the
    // yellow square drawn last stays on top.
    D3D()->SetRenderState(D3DRS_ZENABLE, 0);
    D3D()->SetRenderState(D3DRS_LIGHTING, 0);
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1;
    D3D()->SetTransform(D3DTS_WORLD, &identity);
    D3D()->SetTransform(D3DTS_VIEW, &identity);

    // The call sets the shot going; the tiles are taken from the frames presented afterwards.
    ASSERT_TRUE(device_->MakeScreenshot(shots.Path()));
    std::vector<float> frameTimes;
    // Four tiles and one frame more. The file must still be absent just before the fifth Present.
    for (int frame = 0; frame < 2 * 2 + 1; ++frame) {
        (*program_)->UpdateTime();
        frameTimes.push_back(zo::FrameTime);
        D3DMATRIX projection;
        // The projection is read again every frame, since it is what selects the tile to draw.
        std::memcpy(projection.m, camera.projection.m, sizeof projection.m);
        D3D()->SetTransform(D3DTS_PROJECTION, &projection);
        device_->BeginScene();
        device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
        ClipQuad(-1, 0, 0, 1, 0xFFFF0000);
        ClipQuad(0, 0, 1, 1, 0xFF00FF00);
        ClipQuad(-1, -1, 0, 0, 0xFF0000FF);
        ClipQuad(0, -1, 1, 0, 0xFFFFFFFF);
        ClipQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFF00);
        device_->EndScene();
        EXPECT_FALSE(shots.Exists("shot0000.png")) << frame;
        device_->Present();
    }
    // Time stands still in the four frames after the first, so that all tiles show the same
    // moment. The first frame's time is left out of the check.
    EXPECT_EQ(std::vector<float>(frameTimes.begin() + 1, frameTimes.end()), std::vector<float>(4, 0.0f));
    EXPECT_FALSE((*program_)->frameMeter.frozen);
    // The camera has its former projection back once the shot is done.
    EXPECT_EQ(camera.projection, x::Matrix4x4::Identity);

    const std::vector<uint8_t> file = shots.Read("shot0000.png");
    ASSERT_FALSE(file.empty());
    pf::ImageInfo info;
    IDirect3DTexture9* image = nullptr;
    ASSERT_EQ(pf::CreateScratchTextureFromFileInMemory(D3D(), file.data(), uint32_t(file.size()), &info, &image),
              D3D_OK);
    ASSERT_EQ(info.Width, 2u * kSize);
    ASSERT_EQ(info.Height, 2u * kSize);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(image->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < info.Height; ++y)
        for (uint32_t x = 0; x < info.Width; ++x) {
            // Three bytes a texel, stored blue, green, red. Rows are stepped by Pitch, which may
            // be more than width * 3.
            const uint8_t* p = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 3;
            pixels.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    image->UnlockRect(0);
    image->Release();
    std::vector<std::string> picture;
    for (int y = 0; y < 2 * kSize; ++y) {
        std::string row;
        for (int x = 0; x < 2 * kSize; ++x) {
            // The yellow square runs from -0.5 to 0.5 in clip space, a quarter to three quarters
            // of 32 pixels: 8 to 23 both ways.
            const bool middle = x >= kSize / 2 && x < 3 * kSize / 2 && y >= kSize / 2 && y < 3 * kSize / 2;
            row += middle ? 'y' : y < kSize ? (x < kSize ? 'r' : 'g') : (x < kSize ? 'b' : 'w');
        }
        picture.push_back(row);
    }
    EXPECT_TRUE(test::FrameMatches(pixels, picture,
                                   {{'r', 0xFF0000}, {'g', 0x00FF00}, {'b', 0x0000FF}, {'w', 0xFFFFFF}, {'y', 0xFFFF00}}));
}

} // namespace
