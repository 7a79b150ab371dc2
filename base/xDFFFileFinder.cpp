/*
 * Walks the direct children of one archived folder and stops at names that match the mask. Begin
 * picks the folder and rewinds; the getters describe the entry that Next last stopped at, and give
 * an empty name or 0 when there is none.
 */
#include "base/xDFFFileFinder.h"

#include "base/xPath.h"

namespace x {

DFFFileFinder::DFFFileFinder(const H<DFFPack>& pack, const std::u16string& mask) : pack_(pack)
{
    Begin(mask);
}

void DFFFileFinder::Begin(const std::u16string& mask)
{
    const std::u16string normalized = file::NormalizePath(mask.c_str());
    const size_t slash = normalized.rfind(u'\\');
    if (slash == std::u16string::npos) {
        folder_ = &pack_->GetRoot();
        mask_ = normalized;
    } else {
        // For data\*.txt this looks up "data" and keeps "*.txt" as the mask.
        folder_ = pack_->Lookup(normalized.substr(0, slash), nullptr);
        mask_ = normalized.substr(slash + 1);
    }
    index_ = -1;
}

bool DFFFileFinder::Next()
{
    if (!folder_)
        return false;
    const int32_t count = static_cast<int32_t>(folder_->children.size());
    // At the end index_ rests at count, so further calls stay false and Current gives null.
    while (index_ < count) {
        if (++index_ < count && file::MatchMask(mask_.c_str(), folder_->children[index_]->name.c_str()))
            return true;
    }
    return false;
}

const DFFPack::Entry* DFFFileFinder::Current() const
{
    if (!folder_ || index_ < 0 || index_ >= static_cast<int32_t>(folder_->children.size()))
        return nullptr;
    return folder_->children[index_];
}

std::u16string DFFFileFinder::GetName()
{
    const DFFPack::Entry* entry = Current();
    return entry ? entry->name : std::u16string();
}

uint32_t DFFFileFinder::GetAttributes()
{
    const DFFPack::Entry* entry = Current();
    return entry && entry->IsFolder() ? kFolder : 0;
}

} // namespace x
