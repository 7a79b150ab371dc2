#pragma once
#include <string>

namespace pf {

// The entries of one folder in the order the system lists them, "." and ".." included.
// Paths and names are the system's own (UTF-8).
class FolderSearch {
public:
    FolderSearch() = default;
    ~FolderSearch();
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    int Open(const std::string& folder);   // 0 or the errno value
    bool Next(std::string& name);          // false at the end
    int Close();                           // 0 or the errno value; nothing when not open
    bool IsOpen() const { return dir_ != nullptr; }

private:
    void* dir_ = nullptr;   // the system's DIR
};

} // namespace pf
