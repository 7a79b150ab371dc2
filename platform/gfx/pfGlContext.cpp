/*
 * Prepares OpenGL contexts through SDL and tests whether one can be opened. The attributes have to
 * be set before a window is made. The two process-wide adjustments each take effect once, guarded
 * by a static flag.
 */
#include "platform/gfx/pfGlContext.h"

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>

namespace pf::gl {

void SetContextAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

void KeepDriverLoaded()
{
    static bool done = false;
    if (done)
        return;
    // The flag is set whatever the search finds, so the first call has to come while a context
    // exists and the driver is loaded.
    done = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // NOLOAD finds a library already in memory without loading another, and NODELETE pins
            // it there.
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos)
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

void KeepFreedMemory()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The threshold is 64 MiB of free memory at the top of the heap.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

bool ProbeContext(std::string* renderer)
{
    SetContextAttributes();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    bool ok = context != nullptr;
    if (ok)
        KeepDriverLoaded();
    if (ok && renderer) {
        auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(SDL_GL_GetProcAddress("glGetString"));
        const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
        *renderer = name ? reinterpret_cast<const char*>(name) : "OpenGL";
    }
    // The context goes before the window it was made for.
    if (context)
        SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return ok;
}

} // namespace pf::gl
