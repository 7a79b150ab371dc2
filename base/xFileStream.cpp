/*
 * Reads and writes files through the C runtime's buffered FILE, which the object owns from a
 * successful TryOpen until Close or the destructor. Open goes through TryOpen and turns its false
 * into an exception. For a regular file opened only for reading, readSize_ and position_ hold the
 * size and place, and Read and Seek keep the place current. For other files both stay -1, and the
 * runtime or the system is asked instead.
 */
#include "base/xFileStream.h"

#include "base/xException.h"
#include "base/xPath.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace x {

fStream::fStream(const std::u16string& name, const char* mode)
{
    Open(name, mode);
}

// A failure to write out the buffered rest goes unreported here, so a writer that must know calls
// Close first.
fStream::~fStream()
{
    if (file_)
        std::fclose(file_);
}

void fStream::Open(const std::u16string& name, const char* mode)
{
    if (!TryOpen(name, mode))
        throw LightException(u"Failed to open file " + name);
}

bool fStream::TryOpen(const std::u16string& name, const char* mode)
{
    if (name.empty() || !mode)
        return false;
    std::FILE* file = std::fopen(file::NativePath(name).c_str(), mode);
    if (!file)
        return false;
    struct stat st {};
    const bool known = ::fstat(::fileno(file), &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        std::fclose(file);   // a folder opens here, but is no file to read
        return false;
    }
    // The members change only after every check has passed, so a failed attempt leaves the stream
    // as it was.
    file_ = file;
    name_ = name;
    // A file opened only for reading keeps the size it had when opened: the readers ask
    // what remains before every value, and asking the system each time costs a call.
    const bool readOnly = std::strchr(mode, 'r') && !std::strchr(mode, '+');
    readSize_ = readOnly && known && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
    position_ = readSize_ >= 0 ? 0 : -1;
    return true;
}

void fStream::Close()
{
    if (!file_)
        return;
    const int result = std::fclose(file_);
    // The FILE is gone even when fclose fails. Clearing the pointer before the throw keeps the
    // destructor from closing it twice.
    file_ = nullptr;
    readSize_ = -1;
    position_ = -1;
    // What was buffered reaches the disk only here, so a full disk shows here too.
    if (result != 0)
        throw fStreamException(fStreamException::writeError);
}

void fStream::Flush()
{
    if (file_ && std::fflush(file_) != 0)
        throw fStreamException(fStreamException::writeError);
}

int32_t fStream::Read(void* destination, uint32_t n)
{
    if (!file_)
        throw fStreamException(fStreamException::invalidCall);
    const size_t count = std::fread(destination, 1, n, file_);
    if (position_ >= 0)
        position_ += static_cast<int64_t>(count);
    // A short read is no error: with 10 bytes left, a read of 16 answers 10, and the next one
    // throws endOfFile.
    if (count > 0)
        return static_cast<int32_t>(count);
    if (std::ferror(file_))
        throw fStreamException(fStreamException::readError);
    if (std::feof(file_))
        throw fStreamException(fStreamException::endOfFile);
    return 0;
}

int32_t fStream::Write(const void* source, uint32_t n)
{
    if (!file_)
        throw fStreamException(fStreamException::invalidCall);
    if (n == 0)
        return 0;
    const size_t count = std::fwrite(source, 1, n, file_);
    if (count != n)
        throw fStreamException(fStreamException::writeError);
    return static_cast<int32_t>(count);
}

// The low byte of each unit goes first on any machine. "a\n" becomes 61 00 0D 00 0A 00, and the
// answer is 6.
int32_t fStream::WriteText(const char16_t* chars, uint32_t count)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(size_t(count) * 2 + 16);
    auto put = [&bytes](char16_t c) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    };
    for (uint32_t i = 0; i < count; ++i) {
        if (chars[i] == u'\n')
            put(u'\r');
        put(chars[i]);
    }
    return bytes.empty() ? 0 : Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int32_t fStream::Seek(int32_t offset, int origin)
{
    if (!file_ || std::fseek(file_, offset, origin) != 0)
        throw Exception(u"Failed to seek file ");
    if (position_ >= 0)
        position_ = origin == SEEK_SET ? offset : static_cast<int64_t>(std::ftell(file_));
    return 0;
}

int32_t fStream::Tell()
{
    if (!file_)
        return -1;
    return static_cast<int32_t>(position_ >= 0 ? position_ : std::ftell(file_));
}

uint32_t fStream::GetSize()
{
    // The size is found by moving to the end and back, so a closed stream throws from Seek, and
    // the end-of-file flag is cleared on the way.
    const int32_t here = Tell();
    Seek(0, SEEK_END);
    const int32_t size = Tell();
    Seek(here, SEEK_SET);
    return static_cast<uint32_t>(size);
}

bool fStream::IsEOF()
{
    return file_ && std::feof(file_);
}

uint64_t fStream::Remaining()
{
    if (!file_)
        return 0;
    const int64_t here = position_ >= 0 ? position_ : static_cast<int64_t>(std::ftell(file_));
    // Seek may go behind the end of the file; nothing remains there, and the unsigned result must
    // not wrap.
    if (here >= 0 && readSize_ >= 0)
        return readSize_ > here ? static_cast<uint64_t>(readSize_ - here) : 0;
    struct stat info {};
    if (here < 0 || ::fstat(::fileno(file_), &info) != 0 || !S_ISREG(info.st_mode))
        return Stream::Remaining();
    return info.st_size > here ? static_cast<uint64_t>(info.st_size - here) : 0;
}

} // namespace x
