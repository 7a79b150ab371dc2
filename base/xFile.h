#pragma once
#include <atomic>
#include <string>

namespace x::file {

// Files on disk. The calls that change something throw x::WinException with the
// system's message when the system refuses; the questions answer false instead.

// Whether the file opens for reading; a folder is no file.
bool ExistsOnDisk(const std::u16string& name);
// Why something that stands at the name does not open as a file to read (a folder, a
// loop of links, no right to read), in the system's words; empty when it opens or when
// nothing is there. A settings file of this kind is the player's and is never written over.
std::u16string WhyUnreadable(const std::u16string& name);
// Fails when the new file exists and overwrite is false: "x::file::Copy() -".
void Copy(const std::u16string& existing, const std::u16string& newName, bool overwrite);
void DeleteFile(const std::u16string& name);   // "x::file::DeleteFile()"
void SetCurDir(const std::u16string& folder);  // "x::file::SetCurDir() - "

// Creates a folder; one that exists already is no failure. With all levels every
// folder on the way is made too, and it succeeds only when the folder is there after.
// A cancel that turns true stops the walk between two levels, without an error: the
// caller that gave it looks at it after.
void CreateDir(const std::u16string& path, bool allLevels,
               const std::atomic<bool>* cancel = nullptr);   // "x::file::CreateDir() - "
std::u16string GetCurDir();                                    // "x::file::GetCurDir() - "

// Whether the file is there: in the packs when a pack manager answers, else on disk.
bool Exists(const std::u16string& name);
using HasFileFunc = bool (*)(const std::u16string& name);
extern HasFileFunc PackHasFile;   // set by the pack manager while it lives

// Whether the first file was last written strictly before the second: true when the
// first is missing, false when the second is. Serves to tell a file made from a source
// that is older than its source.
bool IsOlder(const std::u16string& first, const std::u16string& second);

} // namespace x::file
