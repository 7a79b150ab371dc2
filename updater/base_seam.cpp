/*
 * Lets callers work with UTF-16 paths on a POSIX system: NativePath fits a path to the spelling
 * found on disk, and the other functions pass their paths through it before a system call.
 * FileBeside writes under a temporary name in the target's folder, then Commit renames that file
 * over the target, so the target is not seen half written. Its order is constructor, Write,
 * Commit; a failed write sticks, and without a successful Commit the destructor deletes the
 * temporary file. SaveTag builds on it to store one XML element, which LoadTag reads back.
 */
#include "updater/base_seam.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "platform/os/pfUtf8.h"

#include <pugixml.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace seam {

namespace {

std::string Narrow(const std::u16string& text) { return pf::Utf16ToUtf8(text); }

// Covers ASCII and Latin-1 only: 0xE9 becomes 0xC9. 0xF7 is the division sign, not a letter, and
// 0xFF stays because its capital lies outside Latin-1.
char16_t Upper(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return ToUpper(pf::Utf8ToUtf16(a)) == ToUpper(pf::Utf8ToUtf16(b));
}

} // namespace

std::u16string ToUpper(const std::u16string& text)
{
    std::u16string upper = text;
    for (char16_t& c : upper)
        c = Upper(c);
    return upper;
}

// Resolves one component at a time, each inside the folder already resolved: with data/ui on disk,
// "Data\UI\new.xml" gives "data/ui/new.xml". A name with no match keeps its given spelling, so
// paths still to be created work too. Repeated and trailing slashes vanish.
std::u16string NativePath(const std::u16string& systemPath)
{
    std::string path = Narrow(systemPath);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::string resolved = !path.empty() && path[0] == '/' ? "/" : "";
    size_t start = resolved.size();
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        const std::string folder = resolved.empty() ? "." : resolved;
        struct stat info;
        // An exact match wins; the folder is scanned only when there is none, and the first entry
        // equal but for case is taken.
        if (stat((folder + "/" + part).c_str(), &info) != 0) {
            if (DIR* dir = opendir(folder.c_str())) {
                while (dirent* entry = readdir(dir)) {
                    if (SameIgnoringCase(entry->d_name, part)) {
                        part = entry->d_name;
                        break;
                    }
                }
                closedir(dir);
            }
        }
        if (!resolved.empty() && resolved.back() != '/')
            resolved += '/';
        resolved += part;
    }
    return pf::Utf8ToUtf16(resolved);
}

bool IsDirectory(const std::u16string& systemPath)
{
    struct stat info;
    return stat(Narrow(NativePath(systemPath)).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::u16string& systemPath)
{
    struct stat info;
    return stat(Narrow(NativePath(systemPath)).c_str(), &info) == 0;
}

void CreateDirs(const std::u16string& systemPath)
{
    if (systemPath.empty())
        return;
    // Runs one past the last character so that the final component is made as well: "a/b" creates
    // "a" at i = 1 and "a/b" at i = 3.
    for (size_t i = 0; i <= systemPath.size(); ++i) {
        if (i < systemPath.size() && systemPath[i] != u'\\' && systemPath[i] != u'/')
            continue;
        if (i == 0)
            continue;
        const std::string folder = Narrow(NativePath(systemPath.substr(0, i)));
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            throw x::Exception(u"x::file::CreateDir() - " + pf::Utf8ToUtf16(folder + ": " + std::strerror(errno)));
    }
}

// The buffer grows to at least 1 MiB and keeps its size, so a caller can reuse it between files.
// An empty file returns true without a call to piece; a read error returns false after earlier
// pieces were already delivered.
bool ReadFileInPieces(const std::u16string& systemPath, std::vector<uint8_t>& buffer,
                      const std::function<void(const uint8_t*, size_t)>& piece)
{
    std::FILE* file = std::fopen(Narrow(NativePath(systemPath)).c_str(), "rb");
    if (!file)
        return false;
    if (buffer.size() < (1u << 20))
        buffer.resize(1u << 20);
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        piece(buffer.data(), read);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

FileBeside::FileBeside(const std::u16string& systemTarget, bool ownerOnly) : target_(NativePath(systemTarget))
{
    std::string pattern = Narrow(target_) + ".part-XXXXXX";
    // Replaces the X's in pattern in place, so the real name is known only afterwards.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error_ = "cannot create a file beside " + Narrow(target_) + ": " + std::strerror(errno);
        return;
    }
    // mkstemp makes the file private; a plain file gets the usual rights.
    if (!ownerOnly) {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0644.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    temporary_ = pf::Utf8ToUtf16(pattern);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        close(fd);
        unlink(pattern.c_str());
        error_ = "cannot open " + pattern;
    }
}

FileBeside::~FileBeside()
{
    if (file_)
        std::fclose(file_);
    if (!committed_ && !temporary_.empty())
        unlink(Narrow(temporary_).c_str());
}

// Output is buffered, so a full disk may show up only when Commit flushes.
bool FileBeside::Write(const void* data, size_t size)
{
    if (!file_ || failed_)
        return false;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
        failed_ = true;
        error_ = "cannot write " + Narrow(temporary_) + ": " + std::strerror(errno);
    }
    return !failed_;
}

// Works once: the file is closed here whatever the outcome, and a second call returns false.
bool FileBeside::Commit()
{
    if (!file_ || failed_)
        return false;
    struct stat replaced;
    if (stat(Narrow(target_).c_str(), &replaced) == 0) {
        fchmod(fileno(file_), replaced.st_mode & 07777);
    } else if (executable_) {
        struct stat own;
        // Copies each read bit to the matching execute bit: 0644 becomes 0755, 0600 becomes 0700.
        if (fstat(fileno(file_), &own) == 0)
            fchmod(fileno(file_), (own.st_mode & 0777) | ((own.st_mode & 0444) >> 2));
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    const bool flushed = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        error_ = "cannot write " + Narrow(temporary_);
        return false;
    }
    if (std::rename(Narrow(temporary_).c_str(), Narrow(target_).c_str()) != 0) {
        error_ = "cannot rename " + Narrow(temporary_) + " to " + Narrow(target_) + ": " + std::strerror(errno);
        return false;
    }
    committed_ = true;
    return true;
}

bool MoveOver(const std::u16string& from, const std::u16string& to, std::string& error)
{
    if (std::rename(Narrow(NativePath(from)).c_str(), Narrow(NativePath(to)).c_str()) == 0)
        return true;
    error = std::strerror(errno);
    return false;
}

// The outputs change only on Loaded. Attributes are merged into the map, so entries the file lacks
// keep their values.
TagLoad LoadTag(const std::u16string& systemPath, std::u16string& className,
                std::map<std::u16string, std::u16string>& attributes)
{
    x::LogOutput(u"\nLoading " + systemPath);
    const std::string path = Narrow(NativePath(systemPath));
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return TagLoad::Missing;
    pugi::xml_document document;
    if (!document.load_file(path.c_str()))
        return TagLoad::Unreadable;
    pugi::xml_node root = document.document_element();
    if (!root)
        return TagLoad::Unreadable;
    className = pf::Utf8ToUtf16(root.name());
    for (pugi::xml_attribute attribute : root.attributes())
        attributes[pf::Utf8ToUtf16(attribute.name())] = pf::Utf8ToUtf16(attribute.value());
    return TagLoad::Loaded;
}

void SaveTag(const std::u16string& systemPath, const std::u16string& className,
             const std::vector<std::pair<std::u16string, std::u16string>>& attributes, bool ownerOnly)
{
    x::LogOutput(u"\nSaving " + systemPath);
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(Narrow(className).c_str());
    for (const auto& [name, value] : attributes)
        root.append_attribute(Narrow(name).c_str()) = Narrow(value).c_str();
    struct Writer : pugi::xml_writer {
        FileBeside* file;
        void write(const void* data, size_t size) override { file->Write(data, size); }
    } writer;
    FileBeside file(systemPath, ownerOnly);
    writer.file = &file;
    if (file.IsOpen())
        document.save(writer, "  ");
    // Writer cannot return an error, so failures to open, write or rename all surface here.
    if (!file.Commit())
        throw x::Exception(u"Failed to open file " + systemPath);
}

} // namespace seam
