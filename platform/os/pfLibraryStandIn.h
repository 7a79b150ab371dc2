#pragma once
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pf {

// What LoadLibraryW and GetProcAddress do for a system library that a backend of ours
// stands in for. A backend has `create` (its one entry point) and `entryName`. Loading
// takes the backend a test installed, else the system's; a null create function is a
// missing library (ENOENT), an entry under another name a missing entry point (ENOSYS).
template <class Backend>
bool LoadStandIn(const std::atomic<const Backend*>& installed, const Backend& system, const Backend*& library,
                 int32_t& error)
{
    const Backend* backend = installed.load();
    if (backend == nullptr)
        backend = &system;
    if (backend->create == nullptr) {
        error = ENOENT;
        library = nullptr;
        return false;
    }
    library = backend;
    error = 0;
    return true;
}

template <class Backend>
auto FindStandInEntry(const Backend* library, const char* name) -> decltype(library->create)
{
    if (library == nullptr || name == nullptr || library->entryName == nullptr)
        return nullptr;
    if (std::strcmp(library->entryName, name) != 0) {
        errno = ENOSYS;
        return nullptr;
    }
    return library->create;
}

} // namespace pf
