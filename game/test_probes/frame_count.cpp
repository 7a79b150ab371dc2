#include "game/test_probes/frame_count.h"

#ifdef VK_TEST_HOOKS
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace g {

void CountFrame()
{
    static const int file = [] {
        const char* path = std::getenv("VK_FRAME_COUNT");
        return path && *path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    }();
    static uint64_t frames = 0;
    if (file < 0)
        return;
    // One fixed-width write in place: a reader never meets a shorter, older number's tail.
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%020llu\n", static_cast<unsigned long long>(++frames));
    if (pwrite(file, text, static_cast<size_t>(length), 0) != length)
        return;
}

} // namespace g
#endif
