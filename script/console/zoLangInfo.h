#pragma once
#include "base/xSmartPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

// The languages the game can show: the sub-folders of the language folder, in order of
// their characters. Locked once the text table of the current language is loaded.
class LangInfo : public x::RefCount {
public:
    // Adds the folders found under folder + "*.*" (disk and archives alike).
    void Load(const std::u16string& folder);

    bool SetCurrent(int32_t index);   // refused while locked
    int32_t GetCurrent() const { return current_; }
    std::u16string GetName(int32_t index) const;   // "Unknown" outside the list
    bool IsValidIndex(int32_t index) const;
    int32_t GetCount() const { return static_cast<int32_t>(names_.size()); }
    // The current language's folder: the language folder, the name and a backslash.
    std::u16string GetLanguageFolder() const;
    const std::u16string& GetFolder() const { return folder_; }

    void Lock() { locked_ = true; }
    bool IsLocked() const { return locked_; }

private:
    std::u16string folder_;
    std::vector<std::u16string> names_;
    int32_t current_ = 0;
    bool locked_ = false;
};

} // namespace zo
