#pragma once
#include <cstdio>
#include <string>

namespace updater {

// A file of the installation written anew: the bytes go to a file of a unique name
// beside the target, which Commit renames over the target, so neither a failure nor a
// cancel ever leaves the target half-written. Destroyed uncommitted, the new file goes.
// (x::file::Text does the same for UTF-16 text files; this one takes any bytes.)
class InstallFile {
public:
    explicit InstallFile(const std::u16string& target);   // the program's form of path
    ~InstallFile();
    InstallFile(const InstallFile&) = delete;
    InstallFile& operator=(const InstallFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    const std::string& TemporaryPath() const { return temporary_; }   // the system's form
    bool Write(const void* data, size_t size);
    // The file becomes a program: the rights to run it follow the rights to read it.
    void MarkExecutable() { executable_ = true; }
    // Puts the file in place, with the rights of the file it replaces when there is one.
    bool Commit();
    const std::string& Error() const { return error_; }

    // The name of the file beside `targetName` (a file name, no folder): the target's name
    // cut to leave room for ".part-" and six unique characters within the file system's
    // limit of 255 bytes, cut only between whole UTF-8 characters.
    static std::string TemporaryPrefix(const std::string& targetName);
    // Whether a file name has the form of the files written here (a killed run leaves them).
    static bool IsTemporaryName(const std::string& name);
    // Removes the files of that form below the folder (the system's form), never leaving
    // it through a link; the number removed.
    static int RemoveLeftovers(const std::string& folder);

private:
    std::string target_;      // the system's form
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool committed_ = false;
    bool executable_ = false;
    std::string error_;
};

} // namespace updater
