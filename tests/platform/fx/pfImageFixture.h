/*
 * Builds a scripted recording device for each test and gives helpers that turn texels into a
 * texture, a texture into a file in memory, a file into a texture and a texture back into texels.
 * Tests chain them in that order and compare the two ends. Textures returned by the helpers belong
 * to the test, which must release them before the teardown counts the objects left. A separate
 * builder writes DDS headers by hand, followed by the texel bytes the test supplies.
 */
#pragma once
#include "platform/fx/pfImage.h"
#include "platform/gfx/pfGfxRecording.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A recording device for the image layer's tests, with small textures made and read
// texel by texel as 0xAARRGGBB.
namespace test {

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test keeps its share of the script, so entries it puts into failures later still
        // reach the device made here.
        script_ = pf::MakeDefaultRecordingScript();
        d3d_ = pf::MakeRecordingDirect3D(script_);
        pf::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 32;
        p.BackBufferFormat = pf::D3DFMT_X8R8G8B8;
        p.Windowed = 1;
        ASSERT_EQ(d3d_->CreateDevice(0, pf::D3DDEVTYPE_HAL, nullptr, pf::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                     &device_),
                  pf::D3D_OK);
    }
    void TearDown() override
    {
        // The device goes before the object that made it. A count of 0 from each shows that
        // nothing else holds them, and objectsAlive catches a texture or surface a test forgot.
        EXPECT_EQ(device_->Release(), 0u);
        EXPECT_EQ(d3d_->Release(), 0u);
        EXPECT_EQ(script_->objectsAlive, 0);
    }

    // A one-level A8R8G8B8 texture whose texels the function gives.
    pf::IDirect3DTexture9* MakeTexture(uint32_t width, uint32_t height,
                                       const std::function<uint32_t(uint32_t, uint32_t)>& texel)
    {
        pf::IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_MANAGED, &texture,
                                         nullptr),
                  pf::D3D_OK);
        pf::D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t v = texel(x, y);
                // Rows are Pitch bytes apart, which may be more than width times 4, so the offset
                // goes by Pitch.
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &v, 4);
            }
        texture->UnlockRect(0);
        return texture;
    }

    // The file of level 0 of a texture.
    std::vector<uint8_t> Save(pf::IDirect3DTexture9* texture, pf::D3DXIMAGE_FILEFORMAT format, uint32_t level = 0)
    {
        pf::IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(texture->GetSurfaceLevel(level, &surface), pf::D3D_OK);
        std::vector<uint8_t> file;
        EXPECT_EQ(pf::SaveSurfaceToFileInMemory(&file, format, surface, nullptr, nullptr), pf::D3D_OK);
        surface->Release();
        return file;
    }

    // A texture of the file at its own size in A8R8G8B8, one level.
    pf::IDirect3DTexture9* Load(const std::vector<uint8_t>& file, pf::D3DFORMAT format = pf::D3DFMT_A8R8G8B8)
    {
        pf::IDirect3DTexture9* texture = nullptr;
        std::string error;
        // The NONPOW2 sizes keep the file's width and height, where the plain default would round
        // 12 by 10 up to 16 by 16.
        EXPECT_EQ(pf::CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()),
                                                      pf::D3DX_DEFAULT_NONPOW2, pf::D3DX_DEFAULT_NONPOW2, 1, 0, format,
                                                      pf::D3DPOOL_MANAGED, pf::D3DX_DEFAULT, pf::D3DX_DEFAULT, 0,
                                                      nullptr, nullptr, &texture, &error),
                  pf::D3D_OK)
            << error;
        return texture;
    }

    // The texels of an A8R8G8B8 level, rows from the top.
    static std::vector<uint32_t> Texels(pf::IDirect3DTexture9* texture, uint32_t level = 0)
    {
        pf::D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        pf::D3DLOCKED_RECT locked{};
        std::vector<uint32_t> out;
        // A failed lock gives an empty list, so a comparison with the expected texels fails on the
        // length.
        if (texture->LockRect(level, &locked, nullptr, pf::D3DLOCK_READONLY) != pf::D3D_OK)
            return out;
        for (uint32_t y = 0; y < desc.Height; ++y)
            for (uint32_t x = 0; x < desc.Width; ++x) {
                uint32_t v;
                std::memcpy(&v, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                out.push_back(v);
            }
        texture->UnlockRect(level);
        return out;
    }

    // The largest difference of one channel between two lists of 0xAARRGGBB texels.
    static int Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool alpha = true)
    {
        // One more than a channel can differ, so lists of unequal length fail any tolerance up to
        // 255.
        if (a.size() != b.size())
            return 256;
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < (alpha ? 32 : 24); shift += 8) {
                const int d = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
                worst = std::max(worst, d < 0 ? -d : d);
            }
        return worst;
    }

    std::shared_ptr<pf::RecordingScript> script_;
    pf::IDirect3D9* d3d_ = nullptr;
    pf::IDirect3DDevice9* device_ = nullptr;
};

// A test pattern: gradients in every channel, alpha by the row.
inline uint32_t Pattern(uint32_t x, uint32_t y)
{
    // Red and green wrap within their byte, as at x 7 where 279 becomes 23. Blue is not masked and
    // fits only while 48 + 12x + 9y stays below 256, so the pattern is for small textures.
    const uint32_t r = (x * 37 + 20) & 0xFF, g = (y * 53 + 10) & 0xFF, b = 0x30 + x * 12 + y * 9;
    const uint32_t a = 0xFF - ((y * 40) & 0xFF);
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace test

namespace test {

// A DDS file built field by field, for files the writer never makes.
struct DdsBuilder {
    uint32_t flags = 0x1007, height = 4, width = 4, pitch = 0, depth = 0, mips = 1;
    uint32_t pixelFlags = 0x41, fourCC = 0, bits = 32;
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    uint32_t caps = 0x1000, caps2 = 0;
    uint32_t headerSize = 124;
    // Copied after the header as they are: the caller supplies the bytes of every level, face and
    // slice in file order.
    std::vector<uint8_t> texels;

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> out(128, 0);
        // Writes the low byte first on any machine: 0x1007 becomes 07 10 00 00.
        auto put = [&out](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out[at + i] = uint8_t(v >> (8 * i));
        };
        std::memcpy(out.data(), "DDS ", 4);
        put(4, headerSize);
        put(8, flags);
        put(12, height);
        put(16, width);
        put(20, pitch);
        put(24, depth);
        put(28, mips);
        // The pixel format block gives its own size: 32 bytes from 76 end at 108, where caps
        // begins.
        put(76, 32);
        put(80, pixelFlags);
        put(84, fourCC);
        put(88, bits);
        for (int i = 0; i < 4; ++i)
            put(92 + 4 * i, masks[i]);
        put(108, caps);
        put(112, caps2);
        out.insert(out.end(), texels.begin(), texels.end());
        return out;
    }
};

} // namespace test
