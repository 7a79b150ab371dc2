#pragma once
#include <string>

namespace pf {

// Learns whether entries were made, removed or renamed in a set of folders (inotify).
// A change of a file's contents is no change here. When the system gives no watch
// (its limits are reached), the watch is inactive and its users look at the disk
// themselves.
class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool IsActive() const { return fd_ >= 0; }
    // Adds a folder (the system's path); one that cannot be watched makes the watch
    // inactive, since a change there would go unseen.
    void Add(const std::string& folder);
    // True when something changed since the last call (or since the folders were added).
    bool TakeChanges();
    // Forgets every folder and starts again, active if the system allows.
    void Restart();

private:
    void Stop();

    int fd_ = -1;
};

} // namespace pf
