#pragma once
#include "base/xDFFPack.h"
#include "base/xFileStream.h"

namespace x {

// A read-only stream over one file inside an archive. All files of one archive share
// the archive's open file; each keeps its own position while another one is read, and
// no read ever runs past the entry's end into the next file's bytes.
class DFFFile : public fStream {
public:
    DFFFile(const H<DFFPack>& pack, const DFFPack::Entry& entry);
    ~DFFFile() override;

    // The bytes that remain of the entry, at most n; endOfFile when none remain.
    int32_t Read(void* destination, uint32_t n) override;
    int32_t Write(const void* source, uint32_t n) override;   // "DFFFile::Write() - unacessible"
    void Open(const std::u16string& name, const char* mode) override;   // "DFFFile::Open() - unacessible"
    // Would replace the archive's shared file, so it is refused.
    bool TryOpen(const std::u16string& name, const char* mode) override;
    using fStream::WriteText;
    int32_t WriteText(const char16_t* chars, uint32_t count) override;   // "DFFFile::WriteText() - unacessible"
    void Close() override;   // the shared file stays open for the others

    // Origin 0 from the entry's start, 1 from here, 2 back from the entry's end (a
    // positive offset counts back from it). A position before the start fails.
    int32_t Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    uint32_t GetSize() override { return size_; }
    bool IsEOF() override;
    uint64_t Remaining() override;

private:
    friend class DFFPack;
    void Activate();                  // moves the shared file to this file's position
    int64_t SharedPosition() const;   // where the shared file stands, from the entry's start

    H<DFFPack> pack_;
    uint32_t size_ = 0;
    uint32_t offset_ = 0;
    int64_t savedPosition_ = 0;
};

} // namespace x
