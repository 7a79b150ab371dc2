#pragma once
// SEAM: stand-ins for base-library pieces that have not landed yet (the file layer,
// x::fStream, x::file::CreateDir, the case table, x::LoadObject / SaveToFile). Each
// function names the piece it stands for; when that piece lands, its callers switch
// to it and the function goes. Nothing else of the updater knows how these work.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace seam {

// x::ToUpper: upper case by the base library's table (here ASCII and Latin-1 only).
std::u16string ToUpper(const std::u16string& text);

// The file layer's edge: a path in the system's form ("textures\a.dds", relative to the
// current folder) as a native path, each existing component found without regard to case.
std::u16string NativePath(const std::u16string& systemPath);

// x::file::CreateDir with the recursive option: every missing folder of a system path.
// Throws x::Exception with "x::file::CreateDir() - " and the reason on a real failure.
void CreateDirs(const std::u16string& systemPath);
bool IsDirectory(const std::u16string& systemPath);
bool Exists(const std::u16string& systemPath);

// x::fStream reading a file from start to end through `buffer` (sized here once), handing
// each piece to `piece`. False when the file cannot be opened or read.
bool ReadFileInPieces(const std::u16string& systemPath, std::vector<uint8_t>& buffer,
                      const std::function<void(const uint8_t*, size_t)>& piece);

// A file written beside its target and renamed over it by Commit, so the target is never
// seen half-written; dropped again when it is destroyed uncommitted.
class FileBeside {
public:
    // `ownerOnly`: the file (and so the target) is readable by its owner alone.
    explicit FileBeside(const std::u16string& systemTarget, bool ownerOnly = false);
    ~FileBeside();
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    const std::u16string& TemporaryPath() const { return temporary_; }   // native
    bool Write(const void* data, size_t size);
    // The file becomes a program (the rights to run it follow the rights to read it).
    void MarkExecutable() { executable_ = true; }
    // Puts the file in place with the rights of the file it replaces, if there is one.
    bool Commit();
    const std::string& Error() const { return error_; }

private:
    std::u16string target_;      // native
    std::u16string temporary_;   // native
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool committed_ = false;
    bool executable_ = false;
    std::string error_;
};

// Renames a file over another (both system paths); false with errno's reason.
bool MoveOver(const std::u16string& from, const std::u16string& to, std::string& error);

// x::LoadObject / x::ManipulatedObject::SaveToFile for an object file of one tag without
// children: the tag name is the class name, the attributes are the properties.
enum class TagLoad { Loaded, Missing, Unreadable };
TagLoad LoadTag(const std::u16string& systemPath, std::u16string& className,
                std::map<std::u16string, std::u16string>& attributes);
// Throws x::Exception when the file cannot be written.
void SaveTag(const std::u16string& systemPath, const std::u16string& className,
             const std::vector<std::pair<std::u16string, std::u16string>>& attributes, bool ownerOnly);

} // namespace seam
