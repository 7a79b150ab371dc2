#pragma once
#include "platform/gfx/pfGfxTypes.h"
#include "platform/os/pfUnknown.h"

#include <cstdint>

// The DirectDraw-7-shaped stand-in, kept for its capability records: the engine reads
// the total and free video memory from them. The library and its entry point are looked
// up as they were loaded at run time, so that a missing library or entry can be shown.
namespace pf::ddraw {

constexpr HResult DD_OK = S_OK;
constexpr HResult DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HResult DDERR_NODIRECTDRAWHW = MakeResult(0x887601FF);

// The capability record in its full size (the engine sets dwSize to 380); the fields the
// engine reads are named, the rest stays zero.
struct DDCAPS {
    uint32_t dwSize = 0;
    uint32_t dwCaps = 0, dwCaps2 = 0;
    uint32_t dwVidMemTotal = 0;   // bytes
    uint32_t dwVidMemFree = 0;    // bytes
    uint8_t reserved[380 - 20] = {};
};
static_assert(sizeof(DDCAPS) == 380);

class IDirectDraw7 : public IUnknown {
public:
    // Both records must carry dwSize 380; either may be null.
    virtual HResult GetCaps(DDCAPS* driver, DDCAPS* emulation) = 0;
};

extern const GUID IID_IDirectDraw7;

// The entry point, shaped as DirectDrawCreateEx: no driver GUID means the primary display.
using CreateFunc = HResult (*)(const GUID* driver, void** out, const GUID& iid, IUnknown* outer);

struct Backend {
    CreateFunc create = nullptr;   // null: the library is missing (error ENOENT)
    const char* entryName = "DirectDrawCreateEx";
};

struct Library {
    const Backend* backend = nullptr;
};

// LoadLibraryW / GetProcAddress / FreeLibrary for "ddraw.dll": false and an errno-style
// code when it is missing. The backend is the system's (OpenGL's memory figures) unless
// a test put another one in place.
bool LoadLibrary(const char16_t* name, Library& library, int32_t& error);
CreateFunc GetProcAddress(const Library& library, const char* name);
void FreeLibrary(Library& library);

// Null puts the system backend back.
void SetBackend(const Backend* backend);

// The system backend: the total video memory of the current OpenGL context's renderer
// (GLX_MESA_query_renderer, GL_NVX_gpu_memory_info or GL_ATI_meminfo when offered), 0
// without a context or a query; the free memory is always 0.
HResult CreateSystemDirectDraw(const GUID* driver, void** out, const GUID& iid, IUnknown* outer);

} // namespace pf::ddraw
