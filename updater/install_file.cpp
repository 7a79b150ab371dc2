#include "updater/install_file.h"

#include "base/xPath.h"
#include "platform/os/pfFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace updater {

namespace {

constexpr char kPartMark[] = ".part-";
constexpr size_t kUniqueLength = 6;   // mkstemp's XXXXXX
constexpr size_t kNameLimit = 255;    // bytes of one name on the file systems we run on

} // namespace

std::string InstallFile::TemporaryPrefix(const std::string& targetName)
{
    const size_t room = kNameLimit - (sizeof kPartMark - 1) - kUniqueLength;
    size_t keep = std::min(targetName.size(), room);
    // Back off over UTF-8 continuation bytes so that no character is cut in two.
    while (keep < targetName.size() && keep > 0 && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
        --keep;
    return targetName.substr(0, keep) + kPartMark;
}

bool InstallFile::IsTemporaryName(const std::string& name)
{
    const size_t mark = sizeof kPartMark - 1;
    if (name.size() < mark + kUniqueLength + 1)
        return false;
    const size_t at = name.size() - kUniqueLength - mark;
    if (name.compare(at, mark, kPartMark) != 0)
        return false;
    for (size_t i = name.size() - kUniqueLength; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int InstallFile::RemoveLeftovers(const std::string& folder)
{
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code error;
    // The iterator does not enter linked folders, and a link itself is never removed.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        if (it->is_symlink(ignored) || !it->is_regular_file(ignored))
            continue;
        if (IsTemporaryName(it->path().filename().string()) && pf::DeleteFile(it->path().string()) == 0)
            ++removed;
    }
    return removed;
}

InstallFile::InstallFile(const std::u16string& target) : target_(x::file::NativePath(target))
{
    const size_t slash = target_.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string pattern = target_.substr(0, nameAt) + TemporaryPrefix(target_.substr(nameAt)) + "XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error_ = "cannot create a file beside " + target_ + ": " + std::strerror(errno);
        return;
    }
    // mkstemp makes the file private; an installed file gets the usual rights.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    temporary_ = pattern;
    file_ = fdopen(fd, "wb");
    if (!file_) {
        close(fd);
        pf::DeleteFile(temporary_);
        error_ = "cannot open " + temporary_;
    }
}

InstallFile::~InstallFile()
{
    if (file_)
        std::fclose(file_);
    if (!committed_ && !temporary_.empty())
        pf::DeleteFile(temporary_);
}

bool InstallFile::Write(const void* data, size_t size)
{
    if (!file_ || failed_)
        return false;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
        failed_ = true;
        error_ = "cannot write " + temporary_ + ": " + std::strerror(errno);
    }
    return !failed_;
}

bool InstallFile::Commit()
{
    if (!file_ || failed_)
        return false;
    struct stat replaced;
    if (stat(target_.c_str(), &replaced) == 0) {
        fchmod(fileno(file_), replaced.st_mode & 07777);
    } else if (executable_) {
        struct stat own;
        if (fstat(fileno(file_), &own) == 0)
            fchmod(fileno(file_), (own.st_mode & 0777) | ((own.st_mode & 0444) >> 2));
    }
    // The rename is what keeps a cancel, a failure or a killed process from leaving half a
    // file. No fsync: it would cost more than the transfer, as curl's tool does not pay it.
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        error_ = "cannot write " + temporary_;
        return false;
    }
    if (const int error = pf::RenameFile(temporary_, target_)) {
        error_ = "cannot rename " + temporary_ + " to " + target_ + ": " + std::strerror(error);
        return false;
    }
    committed_ = true;
    return true;
}

} // namespace updater
