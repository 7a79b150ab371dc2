/*
 * Reports the graphics card's video memory through a DirectDraw-shaped capability call. A caller
 * loads the library, asks it for the entry point, creates the object and calls GetCaps, which puts
 * the figure OpenGL gives into the driver record. The backend chosen with SetBackend is looked at
 * when the library is loaded, so it has to be set before that; the entry point is then looked up
 * in the backend the Library holds.
 */
#include "platform/gfx/pfDirectDraw.h"

#include "platform/os/pfLibraryStandIn.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>

namespace pf::ddraw {

const GUID IID_IDirectDraw7{0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

namespace {

const Backend kSystem{&CreateSystemDirectDraw, "DirectDrawCreateEx"};
// Null means that kSystem applies.
std::atomic<const Backend*> g_backend{nullptr};

} // namespace

void SetBackend(const Backend* backend)
{
    g_backend.store(backend);
}

bool LoadLibrary(const char16_t* /*name*/, Library& library, int32_t& error)
{
    return LoadStandIn(g_backend, kSystem, library.backend, error);
}

CreateFunc GetProcAddress(const Library& library, const char* name)
{
    return FindStandInEntry(library.backend, name);
}

void FreeLibrary(Library& library)
{
    library.backend = nullptr;
}

namespace {

constexpr uint32_t GLX_RENDERER_VIDEO_MEMORY_MESA = 0x8187;                  // megabytes
constexpr uint32_t GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX = 0x9047;         // kilobytes
constexpr uint32_t GL_TEXTURE_FREE_MEMORY_ATI = 0x87FC;                      // kilobytes, four values

uint32_t ClampedBytes(uint64_t kilobytes)
{
    // The product is made in 64 bits and then capped, because the record holds 32-bit byte counts:
    // 6291456 kilobytes (6 GB) would be 6442450944 bytes and comes out as 0xFFFFFFFF.
    const uint64_t bytes = kilobytes * 1024;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes);
}

// Only a GLX context answers the GLX query; another platform's lookup may hand out an
// entry for any name, so the extension string is asked first.
uint32_t MesaVideoMemory()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return 0;
    using GetDisplay = void* (*)();
    using QueryExtensions = const char* (*)(void*, int);
    using QueryRenderer = int (*)(int, unsigned int*);
    auto getDisplay = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto queryExtensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (!getDisplay || !queryExtensions)
        return 0;
    // Null when no GLX context is current; the extension string can only be asked of a real
    // display.
    void* display = getDisplay();
    const char* extensions = display ? queryExtensions(display, 0) : nullptr;
    if (!extensions || !std::strstr(extensions, "GLX_MESA_query_renderer"))
        return 0;
    auto query = reinterpret_cast<QueryRenderer>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned int megabytes = 0;
    if (!query || !query(int(GLX_RENDERER_VIDEO_MEMORY_MESA), &megabytes))
        return 0;
    return ClampedBytes(uint64_t(megabytes) * 1024);
}

uint32_t GlVideoMemory()
{
    // OpenGL can be queried only with a current context, so without one the answer is 0 before an
    // entry is looked up.
    if (!SDL_GL_GetCurrentContext())
        return 0;
    if (const uint32_t mesa = MesaVideoMemory())
        return mesa;
    using GetIntegers = void (*)(uint32_t, int*);
    auto getIntegers = reinterpret_cast<GetIntegers>(SDL_GL_GetProcAddress("glGetIntegerv"));
    if (!getIntegers)
        return 0;
    // The ATI query writes four integers, so the array needs room for four although only the first
    // is used.
    int values[4] = {};
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info")) {
        getIntegers(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, values);
        return values[0] > 0 ? ClampedBytes(uint64_t(values[0])) : 0;
    }
    if (SDL_GL_ExtensionSupported("GL_ATI_meminfo")) {
        // The only figure this one gives: what the texture pool has free.
        getIntegers(GL_TEXTURE_FREE_MEMORY_ATI, values);
        return values[0] > 0 ? ClampedBytes(uint64_t(values[0])) : 0;
    }
    return 0;
}

class SystemDirectDraw : public Counted<IDirectDraw7> {
public:
    HResult GetCaps(DDCAPS* driver, DDCAPS* emulation) override
    {
        // Both sizes are checked before a field is written, so a refused call leaves both records
        // as they were.
        if ((driver && driver->dwSize != sizeof(DDCAPS)) || (emulation && emulation->dwSize != sizeof(DDCAPS)))
            return DDERR_INVALIDPARAMS;
        if (driver) {
            driver->dwVidMemTotal = GlVideoMemory();
            driver->dwVidMemFree = 0;
        }
        return DD_OK;
    }
};

} // namespace

HResult CreateSystemDirectDraw(const GUID*, void** out, const GUID& iid, IUnknown* outer)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The out pointer is already null here, so a refusal from this point on never leaves the
    // caller with an old pointer.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (std::memcmp(&iid, &IID_IDirectDraw7, sizeof iid) != 0)
        return E_NOINTERFACE;
    *out = static_cast<IDirectDraw7*>(new SystemDirectDraw());
    return DD_OK;
}

} // namespace pf::ddraw
