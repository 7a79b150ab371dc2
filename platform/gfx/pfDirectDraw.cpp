#include "platform/gfx/pfDirectDraw.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace pf::ddraw {

const GUID IID_IDirectDraw7{0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

namespace {

const Backend kSystem{&CreateSystemDirectDraw, "DirectDrawCreateEx"};
std::atomic<const Backend*> g_backend{nullptr};

} // namespace

void SetBackend(const Backend* backend)
{
    g_backend.store(backend);
}

bool LoadLibrary(const char16_t* /*name*/, Library& library, int32_t& error)
{
    const Backend* backend = g_backend.load();
    if (backend == nullptr)
        backend = &kSystem;
    if (backend->create == nullptr) {
        error = ENOENT;
        library.backend = nullptr;
        return false;
    }
    library.backend = backend;
    error = 0;
    return true;
}

CreateFunc GetProcAddress(const Library& library, const char* name)
{
    if (library.backend == nullptr || name == nullptr || library.backend->entryName == nullptr)
        return nullptr;
    if (std::strcmp(library.backend->entryName, name) != 0) {
        errno = ENOSYS;
        return nullptr;
    }
    return library.backend->create;
}

void FreeLibrary(Library& library)
{
    library.backend = nullptr;
}

HResult CreateSystemDirectDraw(const GUID*, void** out, const GUID&, IUnknown*)
{
    if (out)
        *out = nullptr;
    return DDERR_NODIRECTDRAWHW;
}

} // namespace pf::ddraw
