#pragma once
#include "platform/gfx/pfGfx.h"

#include <SDL2/SDL.h>

#include <cstdint>

namespace pf::gl {

// The texture stages and samplers the device offers.
constexpr uint32_t kStages = 8;

// The Direct3D device over an OpenGL 4.5 context current on the window; the device
// owns the context from here on and deletes it when it dies.
IDirect3DDevice9* MakeGlDevice(SDL_Window* window, SDL_GLContext context, const D3DCAPS9& caps,
                               const D3DPRESENT_PARAMETERS& parameters);

} // namespace pf::gl
