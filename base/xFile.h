#pragma once
#include <string>

namespace x::file {

// Files on disk. The calls that change something throw x::WinException with the
// system's message when the system refuses; the questions answer false instead.

// Whether the file opens for reading; a folder is no file.
bool ExistsOnDisk(const std::u16string& name);
// Fails when the new file exists and overwrite is false: "x::file::Copy() -".
void Copy(const std::u16string& existing, const std::u16string& newName, bool overwrite);
void DeleteFile(const std::u16string& name);   // "x::file::DeleteFile()"
void SetCurDir(const std::u16string& folder);  // "x::file::SetCurDir() - "

} // namespace x::file
