#pragma once
#include <cstdint>
#include <string>

namespace pf {

// Files and folders at the system's edge. Paths are the system's own (UTF-8, '/'), as
// pf::ResolvePath gives them; every call answers 0 or the errno value of its failure.

struct FileInfo {
    bool exists = false;
    bool isFolder = false;
    uint64_t size = 0;
    int64_t lastWrite = 0;   // nanoseconds since 1970
};

FileInfo GetFileInfo(const std::string& path);

// Whether the path opens as a file to read: 0 when it does, -1 when nothing stands there
// (not even a link), else the reason it does not (EISDIR for a folder, ELOOP, EACCES, or
// ENOENT for a link to nothing).
int CheckReadable(const std::string& path);

// Copies contents and last-write time; with failIfExists an existing target is an error
// (EEXIST). A copy that fails halfway is removed when it made the target.
int CopyFile(const std::string& from, const std::string& to, bool failIfExists);
int DeleteFile(const std::string& path);
int RenameFile(const std::string& from, const std::string& to);   // replaces the target
int CreateFolder(const std::string& path);
int SetCurrentFolder(const std::string& path);
int GetCurrentFolder(std::string& path);

} // namespace pf
