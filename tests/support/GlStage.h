#pragma once
#include "platform/gfx/pfGfx.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace test {

// A hidden OpenGL window with a Direct3D device of size by size pixels on it, on the
// display the caller chose; what could not be made stays null. Everything is given back
// at the end, the device last of the three to be made and first to go.
struct GlStage {
    GlStage(uint32_t size, bool depthStencil)
    {
        d3d = pf::Direct3DCreate9(pf::D3D_SDK_VERSION);
        window = SDL_CreateWindow("gl stage", 0, 0, int(size), int(size), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!d3d || !window)
            return;
        pf::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = p.BackBufferHeight = size;
        p.BackBufferFormat = pf::D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = pf::D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = window;
        p.Windowed = 1;
        if (depthStencil) {
            p.EnableAutoDepthStencil = 1;
            p.AutoDepthStencilFormat = pf::D3DFMT_D24S8;
        }
        p.PresentationInterval = pf::D3DPRESENT_INTERVAL_IMMEDIATE;
        if (d3d->CreateDevice(0, pf::D3DDEVTYPE_HAL, window, pf::D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device) !=
            pf::D3D_OK)
            device = nullptr;
    }
    ~GlStage()
    {
        if (device)
            device->Release();
        if (window)
            SDL_DestroyWindow(window);
        if (d3d)
            d3d->Release();
    }
    GlStage(const GlStage&) = delete;
    GlStage& operator=(const GlStage&) = delete;

    // The device's own count after giving back its last reference: 0 when nothing else
    // holds it. The device is gone afterwards.
    uint32_t ReleaseDevice()
    {
        const uint32_t left = device ? device->Release() : 0;
        device = nullptr;
        return left;
    }

    pf::IDirect3D9* d3d = nullptr;
    SDL_Window* window = nullptr;
    pf::IDirect3DDevice9* device = nullptr;
};

// A GL stage on a display of its own (Xvfb, Mesa's software renderer), for programs
// without the test suites' shared display: the benchmarks. The device is null where
// there is no display.
struct GlStageOnOwnDisplay {
    GlStageOnOwnDisplay(uint32_t size, bool depthStencil)
    {
        display = std::make_unique<XvfbDisplay>(int(size), int(size));
        if (!display->Running())
            return;
        setenv("DISPLAY", display->Name().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        gl = std::make_unique<GlStage>(size, depthStencil);
        device = gl->device;
    }

    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<GlStage> gl;   // goes before the display it is on
    pf::IDirect3DDevice9* device = nullptr;
};

} // namespace test
