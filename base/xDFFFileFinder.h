#pragma once
#include "base/xDFFPack.h"
#include "base/xFileFinder.h"

namespace x {

// Lists the children of one archived folder that match a mask (data\*.txt lists the
// files of data; *.* the top level, folders included).
class DFFFileFinder : public FileFinder {
public:
    DFFFileFinder(const H<DFFPack>& pack, const std::u16string& mask);

    void Begin(const std::u16string& mask) override;
    bool Next() override;
    std::u16string GetName() override;
    uint32_t GetAttributes() override;

private:
    const DFFPack::Entry* Current() const;

    H<DFFPack> pack_;
    const DFFPack::Entry* folder_ = nullptr;   // null when the folder is not archived
    int32_t index_ = -1;
    std::u16string mask_;
};

} // namespace x
