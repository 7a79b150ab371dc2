#include "updater/install_file.h"

#include "base/xPath.h"
#include "platform/os/pfFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

InstallFile::InstallFile(const std::u16string& target) : target_(x::file::NativePath(target))
{
    std::string pattern = target_ + ".part-XXXXXX";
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
