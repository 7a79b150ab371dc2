#pragma once
#include "platform/os/pfFiles.h"
#include "platform/os/pfFolderSearch.h"

#include <cstdint>
#include <string>

namespace x::file {

// Enumerates the files and folders that match a mask: a path whose last component may
// hold '*' and '?' (logs\*.html). "." and ".." never appear. The search starts at the
// first Next and answers false instead of failing; only closing a search the system
// refuses to end throws.
class Find {
public:
    Find() = default;
    ~Find();
    Find(const Find&) = delete;
    Find& operator=(const Find&) = delete;

    void Begin(const std::u16string& mask);
    bool Next();
    void Close();   // "x::file::Find::Close() - "

    const std::u16string& GetName() const { return name_; }   // without the folder
    bool IsFolder() const { return info_.isFolder; }
    int64_t GetLastWriteTime() const { return info_.lastWrite; }   // nanoseconds since 1970
    uint64_t GetSize() const { return info_.size; }

private:
    enum class State { Idle, Failed, Running };

    bool first_ = false;
    std::u16string mask_;
    State state_ = State::Idle;
    pf::FolderSearch search_;
    std::string folder_;      // the system's path of the searched folder, with '/'
    std::u16string pattern_;
    std::u16string name_;
    pf::FileInfo info_;
};

} // namespace x::file
