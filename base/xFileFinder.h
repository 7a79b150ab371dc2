#pragma once
#include "base/xSmartPtr.h"

#include <cstdint>
#include <string>

namespace x {

// Enumerates the entries of one folder that match a mask (textures\*.dds). The folder
// packs, the archives and the pack manager each have their own.
class FileFinder : public RefCount {
public:
    static constexpr uint32_t kFolder = 0x10;   // attribute bit of a folder entry

    virtual void Begin(const std::u16string& mask) = 0;   // restarts on a new mask
    virtual bool Next() = 0;                              // false at the end
    virtual std::u16string GetName() = 0;                 // the entry's name, no folder
    virtual uint32_t GetAttributes() = 0;
};

} // namespace x
