/*
 * Replaces a file in two steps, a full write to a temporary name and then a rename, so the old
 * file stays in place until the new bytes are complete.
 */
#include "game/table/file_aside.h"

#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xMemoryStream.h"
#include "base/xPath.h"
#include "platform/os/pfFiles.h"

namespace g {

bool SaveFileAside(const std::u16string& name, const x::mStream& bytes)
{
    if (name.empty())
        return false;
    const std::u16string temporary = name + u".tmp";
    {
        x::fStream file;
        if (!file.TryOpen(temporary, "wb"))
            return false;
        try {
            if (file.Write(bytes.buffer, bytes.size) != static_cast<int32_t>(bytes.size))
                throw x::fStreamException(x::fStreamException::writeError);
            // Closed inside the try, so an error on closing also removes the temporary file, and
            // before the rename, which needs the finished file.
            file.Close();
        } catch (...) {
            pf::DeleteFile(x::file::NativePath(temporary));
            throw;
        }
    }
    if (pf::RenameFile(x::file::NativePath(temporary), x::file::NativePath(name)) != 0) {
        pf::DeleteFile(x::file::NativePath(temporary));
        throw x::fStreamException(x::fStreamException::writeError);
    }
    return true;
}

} // namespace g
