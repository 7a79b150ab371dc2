/*
 * Builds a list of language names from the sub-folders of one folder and keeps an index into it.
 * Load fills the list, SetCurrent moves the index until the lock is set, and GetLanguageFolder
 * joins the folder and the current name into a path.
 */
#include "script/console/zoLangInfo.h"

#include "base/xFind.h"
#include "base/xPackManager.h"

#include <algorithm>

namespace zo {

void LangInfo::Load(const std::u16string& folder)
{
    folder_ = folder;
    // No separator is put in, so folder has to end with one; GetLanguageFolder relies on the same.
    const std::u16string mask = folder + u"*.*";
    std::vector<std::u16string> found;
    if (x::g_PackManager.GetPtr()) {
        x::H<x::FileFinder> finder = x::g_PackManager->CreateFinder(mask);
        while (finder.GetPtr() && finder->Next()) {
            const std::u16string name = finder->GetName();
            if ((finder->GetAttributes() & x::FileFinder::kFolder) && name != u"." && name != u"..")
                found.push_back(name);
        }
    } else {
        x::file::Find find;
        find.Begin(mask);
        while (find.Next()) {
            if (find.IsFolder())
                found.push_back(find.GetName());
        }
    }
    // A language both on disk and in an archive is one language.
    std::sort(found.begin(), found.end());
    // unique drops only neighbouring equals, hence the sort before it.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    names_.insert(names_.end(), found.begin(), found.end());
}

bool LangInfo::SetCurrent(int32_t index)
{
    if (locked_)
        return false;
    // The index is stored unchecked; GetName answers "Unknown" for one past the end.
    current_ = index;
    return true;
}

std::u16string LangInfo::GetName(int32_t index) const
{
    return index >= 0 && IsValidIndex(index) ? names_[static_cast<size_t>(index)] : std::u16string(u"Unknown");
}

bool LangInfo::IsValidIndex(int32_t index) const { return index < GetCount(); }

std::u16string LangInfo::GetLanguageFolder() const { return folder_ + GetName(current_) + u"\\"; }

} // namespace zo
