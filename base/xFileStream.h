#pragma once
#include "base/xStream.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace x {

// A stream over a file of the C runtime ("rb", "wb", "ab"). Names are the program's
// own paths, mapped to the system's at the file layer. Opening a missing file throws
// x::LightException; reads that get nothing at the end or after an error, and every
// failed write or close, throw x::fStreamException.
class fStream : public Stream {
public:
    fStream() = default;
    fStream(const std::u16string& name, const char* mode);
    ~fStream() override;
    fStream(const fStream&) = delete;
    fStream& operator=(const fStream&) = delete;

    int32_t Read(void* destination, uint32_t n) override;
    int32_t Write(const void* source, uint32_t n) override;

    // Callers open a closed stream: an open file is not closed first.
    virtual void Open(const std::u16string& name, const char* mode);
    virtual bool TryOpen(const std::u16string& name, const char* mode);
    virtual void Close();
    // What the runtime holds back handed to the system, where a killed process keeps it.
    void Flush();
    // UTF-16 units with every "\n" written as CR LF; answers the bytes written.
    virtual int32_t WriteText(const char16_t* chars, uint32_t count);
    int32_t WriteText(std::u16string_view text)
    {
        return WriteText(text.data(), static_cast<uint32_t>(text.size()));
    }
    virtual int32_t Seek(int32_t offset, int origin);   // SEEK_SET, SEEK_CUR, SEEK_END
    int32_t Tell() override;
    virtual uint32_t GetSize();
    virtual bool IsEOF();   // set by a read that hit the end, not by the position alone
    // What a regular file holds behind the position, so that no length read from it
    // claims more; the sane maximum for a file that cannot tell. Leaves IsEOF alone.
    uint64_t Remaining() override;
    virtual std::u16string GetFileName() const { return name_; }

    bool IsOpen() const { return file_ != nullptr; }

protected:
    std::FILE* file_ = nullptr;
    std::u16string name_;
    int64_t readSize_ = -1;   // the size at opening of a file opened only for reading
    // Where a file opened only for reading stands, kept here so that asking costs no
    // system call; -1 where it is not known (written files, a file handed to others).
    int64_t position_ = -1;
};

} // namespace x
