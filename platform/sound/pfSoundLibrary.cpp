#include "platform/sound/pfSound.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace pf::sound {

namespace {

const Backend kOpenAl{&CreateOpenAlDevice, "DirectSoundCreate8"};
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
        backend = &kOpenAl;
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

} // namespace pf::sound
