/*
 * Keeps one inotify descriptor for all its folders and reads it only to learn whether anything
 * happened. A negative fd_ means inactive: Add ends there when a folder cannot be watched, and
 * Restart is the way back.
 */
#include "platform/os/pfFolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace pf {

namespace {

constexpr uint32_t kEntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderWatch::FolderWatch()
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FolderWatch::~FolderWatch()
{
    Stop();
}

void FolderWatch::Stop()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void FolderWatch::Restart()
{
    Stop();
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

void FolderWatch::Add(const std::string& folder)
{
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.empty() ? "." : folder.c_str(), kEntryEvents) < 0)
        Stop();
}

bool FolderWatch::TakeChanges()
{
    // Without a watch nothing is known, so the answer is that something may have changed.
    if (fd_ < 0)
        return true;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    // Empties the queue, so that events answered for now do not count again at the next call.
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            changed = true;   // any event, an overflow of the queue included
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return changed;
    }
}

} // namespace pf
