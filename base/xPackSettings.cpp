/*
 * Holds the search folders and extensions of one resource type; folders keep the order they were
 * added in, and MakePath's index follows it.
 */
#include "base/xPackSettings.h"

#include "base/xPath.h"
#include "base/xStr.h"

#include <stdexcept>

namespace x {

void ResourceTypeSettings::AddFolder(const std::u16string& folder)
{
    folders_.push_back(folder);
    if (folder.empty() || folder.back() != u'\\')
        folders_.back() += u'\\';
}

void ResourceTypeSettings::AddExtension(const std::u16string& extension)
{
    extensions_.insert(ToLower(extension));
}

std::u16string ResourceTypeSettings::MakePath(size_t index, const std::u16string& name) const
{
    if (index >= folders_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return folders_[index] + file::GetFileName(name);
}

bool ResourceTypeSettings::AcceptsExtension(const std::u16string& name) const
{
    // Both sides are lower-cased, so an extension added as TGA accepts wood.Tga.
    return extensions_.empty() || extensions_.count(ToLower(file::GetExtension(name))) != 0;
}

} // namespace x
