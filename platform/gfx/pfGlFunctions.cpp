/*
 * Turns the header's list of entry points into the actual pointers, null until LoadFunctions fills
 * them, so nothing may be called through them before that.
 */
#include "platform/gfx/pfGlFunctions.h"

#include <SDL2/SDL.h>

namespace pf::gl {

#define PF_GL_DEFINE(type, name) type name = nullptr;
PF_GL_FUNCTIONS(PF_GL_DEFINE)
#undef PF_GL_DEFINE

bool LoadFunctions()
{
    bool all = true;
// The assignment stands outside the && test, so one missing entry point does not stop the later
// ones from being looked up.
#define PF_GL_LOAD(type, name)                                                                                         \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                                  \
    all = all && name != nullptr;
    PF_GL_FUNCTIONS(PF_GL_LOAD)
#undef PF_GL_LOAD
    return all;
}

} // namespace pf::gl
