#include "base/xDFFFile.h"

#include "base/xException.h"

#include <algorithm>
#include <cstdio>

namespace x {

namespace {

[[noreturn]] void SeekFailed()
{
    throw Exception(u"Failed to seek file ");
}

} // namespace

// Takes the shared file but does not move it yet: the pack activates the new file once
// a handle holds it, so a failed seek can never leave a half-built file owning it.
DFFFile::DFFFile(const H<DFFPack>& pack, const DFFPack::Entry& entry)
    : pack_(pack), size_(entry.size), offset_(entry.offset)
{
    file_ = pack->SharedFile();
    name_ = entry.path;
}

DFFFile::~DFFFile()
{
    Close();
}

void DFFFile::Close()
{
    if (pack_ && pack_->active_ == this)
        pack_->active_ = nullptr;
    file_ = nullptr;   // the archive owns it
}

int64_t DFFFile::SharedPosition() const
{
    return static_cast<int64_t>(::ftello(file_)) - offset_;
}

void DFFFile::Activate()
{
    if (pack_->active_ == this)
        return;
    if (DFFFile* previous = pack_->active_)
        previous->savedPosition_ = previous->SharedPosition();
    pack_->active_ = this;
    // Files read in archive order follow each other: the shared file then stands where
    // this one starts already, and keeping its buffer saves reading it again.
    const off_t target = static_cast<off_t>(offset_) + savedPosition_;
    if (::ftello(file_) != target && ::fseeko(file_, target, SEEK_SET) != 0)
        SeekFailed();
}

int32_t DFFFile::Read(void* destination, uint32_t n)
{
    if (!file_)
        throw fStreamException(fStreamException::invalidCall);
    Activate();
    if (n == 0)
        return 0;
    const int64_t position = SharedPosition();
    if (position < 0 || position >= size_)
        throw fStreamException(fStreamException::endOfFile);
    const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(n, size_ - position));
    return fStream::Read(destination, count);
}

int32_t DFFFile::Write(const void*, uint32_t)
{
    throw Exception(u"DFFFile::Write() - unacessible");
}

void DFFFile::Open(const std::u16string&, const char*)
{
    throw Exception(u"DFFFile::Open() - unacessible");
}

bool DFFFile::TryOpen(const std::u16string&, const char*)
{
    return false;
}

int32_t DFFFile::WriteText(const char16_t*, uint32_t)
{
    throw Exception(u"DFFFile::WriteText() - unacessible");
}

int32_t DFFFile::Seek(int32_t offset, int origin)
{
    if (!file_)
        SeekFailed();
    Activate();
    int64_t target = 0;
    switch (origin) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = SharedPosition() + offset; break;
    case SEEK_END: target = int64_t(size_) - offset; break;
    default: SeekFailed();
    }
    if (target < 0 || ::fseeko(file_, static_cast<off_t>(offset_) + target, SEEK_SET) != 0)
        SeekFailed();
    return 0;
}

int32_t DFFFile::Tell()
{
    if (!file_)
        return -1;
    Activate();
    return static_cast<int32_t>(SharedPosition());
}

bool DFFFile::IsEOF()
{
    if (!file_)
        return false;
    Activate();
    return SharedPosition() >= size_;
}

uint64_t DFFFile::Remaining()
{
    if (!file_)
        return 0;
    Activate();
    const int64_t position = SharedPosition();
    return position < size_ ? static_cast<uint64_t>(size_ - position) : 0;
}

} // namespace x
