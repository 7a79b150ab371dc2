/*
 * Reuses the longest-freed id before counting on from 0; an id must be freed only once, since
 * duplicates are not filtered.
 */
#include "engine/frame/zoIdManager.h"

namespace zo {

int32_t IdManager::Allocate()
{
    if (!freed_.empty()) {
        const int32_t id = freed_.front();
        freed_.pop_front();
        return id;
    }
    return next_++;
}

void IdManager::Free(int32_t id) { freed_.push_back(id); }

} // namespace zo
