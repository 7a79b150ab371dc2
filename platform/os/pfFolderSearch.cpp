/*
 * Walks a folder with opendir, readdir and closedir; while dir_ is null, Next answers false and
 * Close does nothing.
 */
#include "platform/os/pfFolderSearch.h"

#include <cerrno>
#include <dirent.h>

namespace pf {

FolderSearch::~FolderSearch()
{
    Close();
}

int FolderSearch::Open(const std::string& folder)
{
    // Releases a search still open, whose DIR would leak when dir_ is overwritten.
    Close();
    dir_ = ::opendir(folder.empty() ? "." : folder.c_str());
    return dir_ ? 0 : errno;
}

bool FolderSearch::Next(std::string& name)
{
    if (!dir_)
        return false;
    const dirent* entry = ::readdir(static_cast<DIR*>(dir_));
    if (!entry)
        return false;
    name = entry->d_name;
    return true;
}

int FolderSearch::Close()
{
    if (!dir_)
        return 0;
    const int result = ::closedir(static_cast<DIR*>(dir_));
    dir_ = nullptr;
    return result == 0 ? 0 : errno;
}

} // namespace pf
