#pragma once
#include "base/xSmartPtr.h"

#include <set>
#include <string>
#include <vector>

namespace x {

// Where one kind of resource lives and which extensions it may have. A loader hands
// these to the pack manager for the time of a load, so that a bare name (wood.* or
// pipeline.fx) is found under the resource's own folders.
class ResourceTypeSettings : public RefCount {
public:
    void AddFolder(const std::u16string& folder);         // a missing trailing '\' is added
    void AddExtension(const std::u16string& extension);   // without the dot; kept lower case

    // The folder at the index followed by the name without its own folders. An index out
    // of range throws std::out_of_range.
    std::u16string MakePath(size_t index, const std::u16string& name) const;
    // Every extension when none were added.
    bool AcceptsExtension(const std::u16string& name) const;

    const std::vector<std::u16string>& GetFolders() const { return folders_; }
    const std::set<std::u16string>& GetExtensions() const { return extensions_; }

private:
    std::vector<std::u16string> folders_;
    std::set<std::u16string> extensions_;
};

} // namespace x
