/*
 * Finds the lights of one type by scanning the whole array, for arrays that keep no lists by type.
 */
#include "engine/devices/zoLightArray.h"

namespace zo {

int32_t LightArray::GetCountOfType(int32_t type) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < GetLightCount(); ++i)
        if (GetLight(i).light.Type == type)
            ++count;
    return count;
}

const LightInfo& LightArray::GetLightOfType(int32_t type, int32_t index) const
{
    // Only matching lights advance the count: with types 0, 1, 0, index 1 of type 0 is the third
    // light.
    for (int32_t i = 0, seen = 0; i < GetLightCount(); ++i)
        if (GetLight(i).light.Type == type && seen++ == index)
            return GetLight(i);
    static const LightInfo none;
    return none;
}

} // namespace zo
