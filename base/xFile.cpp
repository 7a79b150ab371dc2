/*
 * Asks about and changes files and folders by mapping the program's names to system paths and
 * handing them to the pf layer. Calls there that change something answer an error number, zero for
 * success, which becomes a WinException naming the function. Exists prefers the PackHasFile hook
 * over the disk.
 */
#include "base/xFile.h"

#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xPath.h"
#include "base/xWinError.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"

#include <cerrno>

namespace x::file {

bool ExistsOnDisk(const std::u16string& name)
{
    fStream stream;
    return stream.TryOpen(name, "rb");
}

std::u16string WhyUnreadable(const std::u16string& name)
{
    const int error = pf::CheckReadable(NativePath(name));
    return error > 0 ? GetErrorText(error) : std::u16string();
}

void Copy(const std::u16string& existing, const std::u16string& newName, bool overwrite)
{
    if (const int error = pf::CopyFile(NativePath(existing), NativePath(newName), !overwrite))
        throw WinException(u"x::file::Copy() -", error);
}

void DeleteFile(const std::u16string& name)
{
    if (const int error = pf::DeleteFile(NativePath(name)))
        throw WinException(u"x::file::DeleteFile()", error);
}

void SetCurDir(const std::u16string& folder)
{
    if (const int error = pf::SetCurrentFolder(NativePath(folder)))
        throw WinException(u"x::file::SetCurDir() - ", error);
}

void CreateDir(const std::u16string& path, bool allLevels, const std::atomic<bool>* cancel)
{
    if (!allLevels) {
        const int error = pf::CreateFolder(NativePath(path));
        if (error && error != EEXIST)
            throw WinException(u"x::file::CreateDir() - ", error);
        return;
    }
    if (path.empty())
        return;
    // Errors on the way are kept, not thrown, since a level that exists already may answer one
    // too. The path a/b/c is tried as a/, a/b/ and a/b/c, and the check after the loop decides.
    int last = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != u'\\' && path[i] != u'/' && i + 1 != path.size())
            continue;
        if (cancel && cancel->load())
            return;
        last = pf::CreateFolder(NativePath(path.substr(0, i + 1)));
    }
    // The last attempt's answer alone can hide a file standing in the way.
    if (!pf::GetFileInfo(NativePath(path)).isFolder)
        throw WinException(u"x::file::CreateDir() - ", last ? last : ENOENT);
}

std::u16string GetCurDir()
{
    std::string folder;
    if (const int error = pf::GetCurrentFolder(folder))
        throw WinException(u"x::file::GetCurDir() - ", error);
    return pf::Utf8ToUtf16(folder);
}

HasFileFunc PackHasFile = nullptr;

// An installed hook decides alone: when it answers false, the disk is not tried.
bool Exists(const std::u16string& name)
{
    return PackHasFile ? PackHasFile(name) : ExistsOnDisk(name);
}

bool IsOlder(const std::u16string& first, const std::u16string& second)
{
    // The first file is looked at first, so two missing files answer true. Equal times answer
    // false.
    const pf::FileInfo a = pf::GetFileInfo(NativePath(first));
    if (!a.exists || a.isFolder)
        return true;
    const pf::FileInfo b = pf::GetFileInfo(NativePath(second));
    if (!b.exists || b.isFolder)
        return false;
    return a.lastWrite < b.lastWrite;
}

} // namespace x::file
