#pragma once
#include "platform/gfx/pfGfx.h"
#include "tests/support/GlStage.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Frames of the graphics layer as a person sees them: a private X server with Mesa's
// software renderer, read-back pixels, and small pictures written as rows of letters.
namespace test {

// Starts one Xvfb for the test program and points SDL and Mesa at it; false (with the
// reason) when there is none.
inline bool StartGraphicsDisplay(std::string& error)
{
    static std::unique_ptr<XvfbDisplay> display;
    if (!display) {
        display = std::make_unique<XvfbDisplay>(320, 240);
        if (display->Running()) {
            setenv("DISPLAY", display->Name().c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            // llvmpipe rasterises on the calling thread: the frames are tiny, and the
            // suites run side by side on few cores.
            setenv("LP_NUM_THREADS", "0", 1);
        }
    }
    if (display->Running()) {
        // Other suites of the same program may have chosen the headless driver.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("VK_GRAPHICS");
        // Held to the end, so Mesa stays loaded and what it keeps until exit is
        // reported under its own name.
        static const bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        (void)held;
    }
    error = display->Error();
    return display->Running();
}

// The pixels of a render target as 0xRRGGBB, row 0 on top.
inline std::vector<uint32_t> ReadTarget(pf::IDirect3DDevice9* device, pf::IDirect3DSurface9* target)
{
    pf::D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    pf::IDirect3DSurface9* copy = nullptr;
    std::vector<uint32_t> pixels;
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_SYSTEMMEM, &copy,
                                            nullptr) != pf::D3D_OK)
        return pixels;
    pf::D3DLOCKED_RECT locked{};
    if (device->GetRenderTargetData(target, copy) == pf::D3D_OK && copy->LockRect(&locked, nullptr, 0) == pf::D3D_OK) {
        for (uint32_t y = 0; y < desc.Height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (uint32_t x = 0; x < desc.Width; ++x)
                pixels.push_back(row[x] & 0xFFFFFF);
        }
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}

inline std::vector<uint32_t> ReadBackBuffer(pf::IDirect3DDevice9* device)
{
    pf::IDirect3DSurface9* back = nullptr;
    if (device->GetBackBuffer(0, 0, 0, &back) != pf::D3D_OK)
        return {};
    std::vector<uint32_t> pixels = ReadTarget(device, back);
    back->Release();
    return pixels;
}

// Compares a frame with a picture: one string a row, one letter a pixel, each letter
// standing for a colour (0xRRGGBB), each channel within `tolerance`.
inline ::testing::AssertionResult FrameMatches(const std::vector<uint32_t>& pixels,
                                               const std::vector<std::string>& picture,
                                               const std::map<char, uint32_t>& colours, int tolerance = 2)
{
    const size_t height = picture.size();
    const size_t width = height ? picture[0].size() : 0;
    if (pixels.size() != width * height)
        return ::testing::AssertionFailure() << "frame has " << pixels.size() << " pixels, picture " << width * height;
    std::string seen;
    bool same = true;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const uint32_t got = pixels[y * width + x];
            const uint32_t want = colours.at(picture[y][x]);
            bool close = true;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int((got >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
                close = close && std::abs(a - b) <= tolerance;
            }
            char letter = '?';
            for (const auto& [l, c] : colours)
                if (c == got)
                    letter = l;
            seen += close ? picture[y][x] : letter;
            same = same && close;
        }
        seen += '\n';
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame differs from the picture; seen ('?' = other colour):\n" << seen;
}

// A hidden OpenGL window on the test display with a Direct3D device of size by size
// pixels on it, released at the end (every reference given back); the test is skipped
// where there is no display.
class GlDeviceTest : public ::testing::Test {
protected:
    explicit GlDeviceTest(uint32_t size, bool depthStencil = false) : size_(size), depthStencil_(depthStencil) {}

    void SetUp() override
    {
        std::string error;
        if (!StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        stage_ = std::make_unique<GlStage>(size_, depthStencil_);
        ASSERT_NE(stage_->device, nullptr) << SDL_GetError();
        d3d_ = stage_->d3d;
        device_ = stage_->device;
        window_ = stage_->window;
        device_->SetRenderState(pf::D3DRS_LIGHTING, 0);
    }
    void TearDown() override
    {
        if (stage_) {
            EXPECT_EQ(stage_->ReleaseDevice(), 0u);
        }
        stage_.reset();
    }
    // Whether SetUp made the device: a derived SetUp goes on only then.
    bool Ready() const { return device_ != nullptr && !IsSkipped() && !HasFatalFailure(); }

    pf::IDirect3D9* d3d_ = nullptr;
    pf::IDirect3DDevice9* device_ = nullptr;
    SDL_Window* window_ = nullptr;

private:
    uint32_t size_;
    bool depthStencil_;
    std::unique_ptr<GlStage> stage_;
};

} // namespace test
