/*
 * Lists the entries of a folder that match a mask, one for each successful Next. Begin only stores
 * the mask; the first Next splits it and opens the folder, which sets state_ to Running or Failed
 * for the calls after it. Begin and the destructor close a search left open.
 */
#include "base/xFind.h"

#include "base/xException.h"
#include "base/xPath.h"
#include "platform/os/pfUtf8.h"

namespace x::file {

Find::~Find()
{
    try {
        if (state_ != State::Idle)
            Close();
    } catch (const Exception&) {
    }
}

void Find::Begin(const std::u16string& mask)
{
    if (state_ != State::Idle)
        Close();
    first_ = true;
    mask_ = mask;
}

bool Find::Next()
{
    if (mask_.empty())
        return false;
    if (first_) {
        first_ = false;
        const size_t slash = mask_.find_last_of(u"\\/");
        const std::u16string folder = slash == std::u16string::npos ? u"" : mask_.substr(0, slash + 1);
        pattern_ = slash == std::u16string::npos ? mask_ : mask_.substr(slash + 1);
        folder_ = folder.empty() ? std::string() : NativePath(folder);
        if (!folder_.empty() && folder_.back() != '/')
            folder_ += '/';
        if (search_.Open(folder_) != 0) {
            state_ = State::Failed;
            return false;
        }
        state_ = State::Running;
    } else if (state_ != State::Running) {
        return false;
    }
    std::string entry;
    while (search_.Next(entry)) {
        if (entry == "." || entry == "..")
            continue;
        std::u16string name = pf::Utf8ToUtf16(entry);
        if (!MatchMask(pattern_.c_str(), name.c_str()))
            continue;
        name_ = std::move(name);
        info_ = pf::GetFileInfo(folder_ + entry);
        return true;
    }
    return false;
}

void Find::Close()
{
    if (state_ == State::Failed || state_ == State::Idle) {
        state_ = State::Idle;
        return;
    }
    // Idle is set before the call that may throw, so the destructor does not close the search
    // again.
    state_ = State::Idle;
    if (const int error = search_.Close())
        throw WinException(u"x::file::Find::Close() - ", error);
}

} // namespace x::file
