#include "base/xFile.h"

#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xPath.h"
#include "platform/os/pfFiles.h"

namespace x::file {

bool ExistsOnDisk(const std::u16string& name)
{
    fStream stream;
    return stream.TryOpen(name, "rb");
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

} // namespace x::file
