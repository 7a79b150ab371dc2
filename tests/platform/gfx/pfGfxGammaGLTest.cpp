// The gamma table of the OpenGL backend as a person sees it: applied in the pass that puts
// the back buffer on the window, captured from the X server with ImageMagick's import.
#include "tests/support/GfxFrames.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace pf;

constexpr int kFrameSize = 16;

// The screen's pixels at the window's corner, 0xRRGGBB, row by row.
std::vector<uint32_t> CaptureScreen(int x, int y)
{
    const std::string command = "import -window root -crop " + std::to_string(kFrameSize) + "x" + std::to_string(kFrameSize) +
                                "+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 rgb:- 2>/dev/null";
    std::vector<uint32_t> pixels;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return pixels;
    unsigned char rgb[3];
    while (std::fread(rgb, 1, 3, pipe) == 3)
        pixels.push_back(uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
    pclose(pipe);
    return pixels;
}

TEST(GammaOnOpenGL, AnInvertingRampInvertsThePresentedWindowButNotTheBackBuffer)
{
    std::string error;
    if (!test::StartGraphicsDisplay(error))
        GTEST_SKIP() << error;
    if (std::system("command -v import >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's import is not installed";
    SDL_Window* window =
        SDL_CreateWindow("gamma", 0, 0, kFrameSize, kFrameSize, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = p.BackBufferHeight = kFrameSize;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window;
    p.Windowed = 1;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device), D3D_OK);

    D3DGAMMARAMP inverting{};
    for (int i = 0; i < 256; ++i)
        inverting.red[i] = inverting.green[i] = inverting.blue[i] = uint16_t((255 - i) * 256);
    int x = 0, y = 0;
    std::vector<uint32_t> seen;
    // The window manager-less server maps the window at once, but the first frames may
    // still meet an unmapped window: a few presents settle it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0);
        const bool inverted = attempt % 2 == 0;
        device->SetGammaRamp(0, inverted ? D3DSGR_CALIBRATE : D3DSGR_NO_CALIBRATION, &inverting);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        SDL_PumpEvents();
        SDL_GetWindowPosition(window, &x, &y);
        seen = CaptureScreen(x, y);
        if (!seen.empty() && seen[0] == 0xDFBF7F)
            break;
        SDL_Delay(50);
    }
    ASSERT_EQ(seen.size(), size_t(kFrameSize * kFrameSize));
    EXPECT_TRUE(test::FrameMatches(seen, std::vector<std::string>(kFrameSize, std::string(kFrameSize, 'i')), {{'i', 0xDFBF7F}}, 1));
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device), std::vector<std::string>(kFrameSize, std::string(kFrameSize, 'o')),
                                   {{'o', 0x204080}}, 1));

    // The identity puts the picture back as it was drawn.
    D3DGAMMARAMP identity{};
    for (int i = 0; i < 256; ++i)
        identity.red[i] = identity.green[i] = identity.blue[i] = uint16_t(i * 256);
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &identity);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    SDL_Delay(50);
    seen = CaptureScreen(x, y);
    EXPECT_TRUE(test::FrameMatches(seen, std::vector<std::string>(kFrameSize, std::string(kFrameSize, 'o')), {{'o', 0x204080}}, 1));

    EXPECT_EQ(device->Release(), 0u);
    SDL_DestroyWindow(window);
    d3d->Release();
}

} // namespace
