/*
 * Checks with a live OpenGL context that textures loaded from files can be uploaded, drawn and
 * bound. The tests share one picture of four solid quadrants: it is written to a file in memory,
 * loaded through the image layer, drawn one texel to a pixel and compared with the same picture
 * spelled in letters. Another test sends the drawn frame through a PNG and a scratch texture
 * instead of reading it directly. The rest ask OpenGL for errors after volume and cube loads, and
 * query video memory through DirectDraw.
 */
#include "platform/fx/pfImage.h"
#include "platform/gfx/pfDirectDraw.h"
#include "tests/support/GfxFrames.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

// The image layer on the OpenGL backend under Xvfb: a compressed texture made from a
// file and drawn, the back buffer saved as a file and read back on the processor, and
// the video memory of the context.
namespace {

using namespace pf;

constexpr uint32_t kSize = 8;
// 0xRRGGBB without alpha, as the frame comparison takes them; the letters below name them in the
// expected picture.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
const std::map<char, uint32_t> kColours = {{'r', kRed}, {'g', kGreen}, {'b', kBlue}, {'#', kWhite}};

// Four quadrants of 4 by 4: each one DXT block of one colour, so the encoding is exact.
uint32_t Quadrant(uint32_t x, uint32_t y)
{
    static const uint32_t kQuadrants[4] = {kRed, kGreen, kBlue, kWhite};
    // Integer division picks the quadrant: x 5, y 2 gives 0 * 2 + 1, green. x and y must stay
    // below 8 to stay inside the table.
    return 0xFF000000 | kQuadrants[(y / 4) * 2 + x / 4];
}
// Must spell the same picture as Quadrant(), row by row from the top.
const std::vector<std::string> kQuadrants = {"rrrrgggg", "rrrrgggg", "rrrrgggg", "rrrrgggg",
                                             "bbbb####", "bbbb####", "bbbb####", "bbbb####"};

class GlImages : public test::GlDeviceTest {
protected:
    GlImages() : GlDeviceTest(kSize) {}

    // A file of the quadrants, written from a memory texture of the scratch pool.
    std::vector<uint8_t> QuadrantFile(D3DXIMAGE_FILEFORMAT format)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const uint32_t texel = Quadrant(x, y);
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
            }
        texture->UnlockRect(0);
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        std::vector<uint8_t> file;
        EXPECT_EQ(SaveSurfaceToFileInMemory(&file, format, surface, nullptr, nullptr), D3D_OK);
        surface->Release();
        texture->Release();
        return file;
    }

    // Covers the back buffer with the texture, one texel to each pixel, over a black clear. The
    // texture stays the caller's to release.
    void DrawScreenQuad(IDirect3DBaseTexture9* texture)
    {
        struct QuadVertex {
            float x, y, z, nx, ny, nz, u, v;
        };
        // Clip space is 2 wide for 8 pixels, so 1/8 is half a pixel. Direct3D 9 puts pixel centres
        // on whole coordinates, and moving the quad half a pixel left and up, from -1.125 to 0.875
        // across, puts each texel centre on a pixel centre.
        const float w = 1.0f / kSize, h = 1.0f / kSize;
        const QuadVertex quad[4] = {{-1 - w, 1 + h, 0, 0, 0, 0, 0, 0},
                                    {1 - w, 1 + h, 0, 0, 0, 0, 1, 0},
                                    {1 - w, -1 + h, 0, 0, 0, 0, 1, 1},
                                    {-1 - w, -1 + h, 0, 0, 0, 0, 0, 1}};
        device_->SetTexture(0, texture);
        // Point sampling takes one texel as it is, so colours do not mix where quadrants meet.
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // The order position, normal, texture coordinate must match the fields of QuadVertex.
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(QuadVertex));
        // A bound texture is held by the device in Direct3D 9, so it is unbound before the caller
        // releases it.
        device_->SetTexture(0, nullptr);
    }

};

TEST_F(GlImages, ACompressedTextureFromAFileIsDrawnAsItsPicture)
{
    const std::vector<uint8_t> file = QuadrantFile(D3DXIFF_PNG);
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT5}) {
        SCOPED_TRACE(testing::Message() << format);
        IDirect3DTexture9* texture = nullptr;
        std::string error;
        ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture, &error),
                  D3D_OK)
            << error;
        // 8, 4, 2 and 1: the default level count gives the whole chain.
        EXPECT_EQ(texture->GetLevelCount(), 4u);
        DrawScreenQuad(texture);
        EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), kQuadrants, kColours));
        texture->Release();
    }
}

TEST_F(GlImages, TheBackBufferIsSavedAndReadBackOnTheProcessor)
{
    const std::vector<uint8_t> source = QuadrantFile(D3DXIFF_BMP);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_, source.data(), uint32_t(source.size()), kSize, kSize, 1, 0,
                                              D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                              nullptr, &texture),
              D3D_OK);
    DrawScreenQuad(texture);
    texture->Release();

    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
    std::vector<uint8_t> shot;
    ASSERT_EQ(SaveSurfaceToFileInMemory(&shot, D3DXIFF_PNG, back, nullptr, nullptr), D3D_OK);
    back->Release();

    IDirect3DTexture9* scratch = nullptr;
    ImageInfo info;
    ASSERT_EQ(CreateScratchTextureFromFileInMemory(device_, shot.data(), uint32_t(shot.size()), &info, &scratch),
              D3D_OK);
    EXPECT_EQ(info.Width, kSize);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(scratch->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // The scratch texture has three bytes a texel, blue first, which the next line puts
            // together as 0xRRGGBB.
            const uint8_t* t = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 3;
            pixels.push_back(uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16);
        }
    scratch->UnlockRect(0);
    scratch->Release();
    EXPECT_TRUE(test::FrameMatches(pixels, kQuadrants, kColours, 0));
}

TEST_F(GlImages, VolumeAndCubeTexturesAreMadeAndBound)
{
    // The uploads of every level and face must be calls OpenGL accepts.
    using GetError = unsigned (*)();
    auto getError = reinterpret_cast<GetError>(SDL_GL_GetProcAddress("glGetError"));
    ASSERT_NE(getError, nullptr);
    // glGetError returns one recorded error and clears it, so the loop empties what earlier work
    // left behind and later checks see only errors raised from here on.
    while (getError() != 0) {
    }
    const std::vector<uint8_t> file = QuadrantFile(D3DXIFF_DDS);
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_DXT1}) {
        SCOPED_TRACE(testing::Message() << format);
        // DXT has no volumes in OpenGL: refused, and the format check says so first.
        const bool volumes = format == D3DFMT_A8R8G8B8;
        EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_VOLUMETEXTURE, format),
                  volumes ? D3D_OK : D3DERR_NOTAVAILABLE);
        // Starts as null in each round, so the block below is skipped when the volume was refused.
        IDirect3DVolumeTexture9* volume = nullptr;
        ASSERT_EQ(CreateVolumeTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                        D3DX_DEFAULT, 4, D3DX_DEFAULT, 0, format, D3DPOOL_MANAGED,
                                                        D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &volume),
                  volumes ? D3D_OK : D3DERR_INVALIDCALL);
        if (volume) {
            // 8 by 8 by 4, then 4 by 4 by 2, 2 by 2 by 1 and 1 by 1 by 1: each side stops at 1 by
            // itself.
            EXPECT_EQ(volume->GetLevelCount(), 4u);
            EXPECT_EQ(device_->SetTexture(1, volume), D3D_OK);
            device_->SetTexture(1, nullptr);
            volume->Release();
        }
        // Asked after the release, so the check covers the upload, the binding and the freeing.
        EXPECT_EQ(getError(), 0u);
        IDirect3DCubeTexture9* cube = nullptr;
        ASSERT_EQ(CreateCubeTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, nullptr, nullptr, &cube),
                  D3D_OK);
        EXPECT_EQ(device_->SetTexture(1, cube), D3D_OK);
        device_->SetTexture(1, nullptr);
        cube->Release();
        EXPECT_EQ(getError(), 0u);
    }
}

TEST_F(GlImages, TheSystemDirectDrawReportsTheContextsMemory)
{
    ddraw::Library library;
    int32_t code = -1;
    ASSERT_TRUE(ddraw::LoadLibrary(u"ddraw.dll", library, code));
    ddraw::CreateFunc create = ddraw::GetProcAddress(library, "DirectDrawCreateEx");
    ASSERT_NE(create, nullptr);
    void* object = nullptr;
    ASSERT_EQ(create(nullptr, &object, ddraw::IID_IDirectDraw7, nullptr), ddraw::DD_OK);
    auto* draw = static_cast<ddraw::IDirectDraw7*>(object);
    ddraw::DDCAPS driver, emulation;
    // DirectDraw callers state the size of each caps structure before GetCaps.
    driver.dwSize = emulation.dwSize = 380;
    ASSERT_EQ(draw->GetCaps(&driver, &emulation), ddraw::DD_OK);
    // Mesa's GLX offers the renderer query: llvmpipe reports the memory it may use.
    EXPECT_GT(driver.dwVidMemTotal, 0u);
    EXPECT_EQ(driver.dwVidMemFree, 0u);
    // The object goes first, since its code belongs to the library, and a count of 0 shows no
    // reference is left.
    EXPECT_EQ(draw->Release(), 0u);
    ddraw::FreeLibrary(library);
}

} // namespace
