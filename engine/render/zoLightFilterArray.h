#pragma once
#include "engine/devices/zoLightArray.h"

#include <cstdint>
#include <vector>

namespace zo {

// The lights a filter accepted this frame: by type (0 to 3) and all of them in the order
// offered. The records belong to their lights and are valid for the frame that filled
// the array.
class LightFilterArray : public LightArray {
public:
    static constexpr int32_t kTypes = 4;

    // Room for the usual frame up front, so that refilling it each frame does not allocate.
    LightFilterArray();
    virtual ~LightFilterArray() = default;

    // A record of a type outside 0 to 3 joins the list of all lights only.
    void Add(const LightInfo* record);
    void Clear();
    // Each list of one type nearest to the current camera's eye first; equal distances keep
    // their order. The list of all lights keeps the order offered.
    void SortByDistance();

    int32_t GetLightCount() const override { return int32_t(all_.size()); }
    const LightInfo& GetLight(int32_t index) const override;
    int32_t GetCountOfType(int32_t type) const override;
    const LightInfo& GetLightOfType(int32_t type, int32_t index) const override;

private:
    std::vector<const LightInfo*> byType_[kTypes];
    std::vector<const LightInfo*> all_;
    LightInfo none_;
};

} // namespace zo
