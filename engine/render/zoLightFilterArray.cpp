/*
 * Keeps pointers to the frame's accepted light records in two views: one list for each type, which
 * can be sorted by distance, and one of all lights in the order they were added. The getters
 * return a reference in every case, falling back to a shared blank record for a bad index or type.
 */
#include "engine/render/zoLightFilterArray.h"

#include "engine/render/zoLightFilter.h"

#include <algorithm>

namespace zo {

LightFilterArray::LightFilterArray()
{
    for (std::vector<const LightInfo*>& list : byType_)
        list.reserve(8);
    all_.reserve(16);
}

// The same pointer goes into both views and is not checked for duplicates. A record of type 7,
// say, counts in GetLightCount but in no GetCountOfType.
void LightFilterArray::Add(const LightInfo* record)
{
    if (!record)
        return;
    const int32_t type = record->light.Type;
    if (type >= 0 && type < kTypes)
        byType_[type].push_back(record);
    all_.push_back(record);
}

// clear() keeps the vectors' capacity, so the room reserved by the constructor serves the next
// frame as well.
void LightFilterArray::Clear()
{
    for (std::vector<const LightInfo*>& list : byType_)
        list.clear();
    all_.clear();
}

void LightFilterArray::SortByDistance()
{
    // Stable: lights at one distance keep the order they were announced in, so a frame
    // does not swap them at random.
    const x::Vector3_<float> eye = GetCameraEye();   // once for the whole sort
    // Squared distances 9, 4, 9 become 4, 9, 9, with the two nines in their old order. An index
    // into a type's list may thus name another light after sorting.
    for (std::vector<const LightInfo*>& list : byType_)
        if (list.size() > 1)
            std::stable_sort(list.begin(), list.end(),
                             [&](const LightInfo* a, const LightInfo* b) { return CloserTo(eye, a, b); });
}

const LightInfo& LightFilterArray::GetLight(int32_t index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge size.
    return index >= 0 && size_t(index) < all_.size() ? *all_[size_t(index)] : none_;
}

int32_t LightFilterArray::GetCountOfType(int32_t type) const
{
    return type >= 0 && type < kTypes ? int32_t(byType_[type].size()) : 0;
}

const LightInfo& LightFilterArray::GetLightOfType(int32_t type, int32_t index) const
{
    if (type < 0 || type >= kTypes || index < 0 || size_t(index) >= byType_[type].size())
        return none_;
    return *byType_[type][size_t(index)];
}

} // namespace zo
