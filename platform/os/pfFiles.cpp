/*
 * Wraps the POSIX file calls so that a failure comes back as a value instead of staying in errno.
 * LastError is called right after the call that failed, before a close or unlink can change errno.
 * CopyFile has the most steps: it opens both ends, moves the contents through CopyContents and
 * WriteAll, sets the times, and removes a target it made when a step reported an error.
 */
#include "platform/os/pfFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pf {

namespace {

// Never answers 0, which callers take for success.
int LastError() { return errno ? errno : EIO; }

int WriteAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        // write may take fewer bytes than offered; the next round offers the rest.
        data += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

int CopyContents(int in, int out)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t r = ::read(in, buffer.data(), buffer.size());
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        if (r == 0)
            return 0;
        if (const int error = WriteAll(out, buffer.data(), static_cast<size_t>(r)))
            return error;
    }
}

} // namespace

FileInfo GetFileInfo(const std::string& path)
{
    FileInfo info;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return info;
    info.exists = true;
    info.isFolder = S_ISDIR(st.st_mode);
    info.size = static_cast<uint64_t>(st.st_size);
    info.lastWrite = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return info;
}

int CheckReadable(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = LastError();
        struct stat st;
        // lstat does not follow links, so a link to nothing is found here and keeps its ENOENT
        // instead of becoming -1.
        return ::lstat(path.c_str(), &st) != 0 ? -1 : error;
    }
    struct stat st;
    // A folder can be opened for reading too, so it takes fstat to tell it from a file.
    const int error = ::fstat(fd, &st) != 0 ? LastError() : S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    return error;
}

int CopyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return LastError();
    struct stat st;
    int error = ::fstat(in, &st) != 0 ? LastError() : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error) {
        ::close(in);
        return error;
    }
    // Only a file this copy made is removed again when it fails: never a device, never
    // somebody's file that stood there before.
    struct stat before;
    // Has to be asked before the open, since O_CREAT may make the target.
    const bool existed = ::stat(to.c_str(), &before) == 0;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    // The source's permission bits count only when the target is made here, and the umask still
    // applies to them.
    const int out = ::open(to.c_str(), flags, st.st_mode & 0777);
    if (out < 0) {
        error = LastError();
        ::close(in);
        return error;
    }
    error = CopyContents(in, out);
    if (!error) {
        // Set after the last write, which would move the time again; a failure here does not fail
        // the copy.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    // close can report a write error that came late, so its result counts unless an earlier error
    // is held.
    if (::close(out) != 0 && !error)
        error = LastError();
    ::close(in);
    if (error && !existed)
        ::unlink(to.c_str());
    return error;
}

int DeleteFile(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return EISDIR;   // only files: folders are never removed through this call
    return ::unlink(path.c_str()) == 0 ? 0 : LastError();
}

int RenameFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
}

int CreateFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : LastError();
}

int SetCurrentFolder(const std::string& path)
{
    return ::chdir(path.c_str()) == 0 ? 0 : LastError();
}

int GetCurrentFolder(std::string& path)
{
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            path = buffer.data();
            return 0;
        }
        // ERANGE means the buffer was too short: it doubles from 4096, and the last try has
        // 2097152 bytes.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return LastError();
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace pf
