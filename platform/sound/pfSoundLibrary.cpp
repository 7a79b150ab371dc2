/*
 * Lends callers a sound backend by pointer: LoadLibrary fills the Library, GetProcAddress looks up
 * its entry point, FreeLibrary empties it.
 */
#include "platform/sound/pfSound.h"

#include "platform/os/pfLibraryStandIn.h"

#include <atomic>

namespace pf::sound {

namespace {

const Backend kOpenAl{&CreateOpenAlDevice, "DirectSoundCreate8"};
std::atomic<const Backend*> g_backend{nullptr};

} // namespace

void SetBackend(const Backend* backend)
{
    // Only the pointer is kept, so the backend must stay alive while set.
    g_backend.store(backend);
}

bool LoadLibrary(const char16_t* /*name*/, Library& library, int32_t& error)
{
    return LoadStandIn(g_backend, kOpenAl, library.backend, error);
}

CreateFunc GetProcAddress(const Library& library, const char* name)
{
    return FindStandInEntry(library.backend, name);
}

void FreeLibrary(Library& library)
{
    library.backend = nullptr;
}

} // namespace pf::sound
