#pragma once
#include "base/xSmartPtr.h"

#include <cstdint>

namespace ce {

// Calls of the collision tests in the current frame; nothing is counted while no
// statistics object is installed.
class Statistics : public x::RefCount {
public:
    int32_t triTriTests = 0;
    int32_t triBoxTests = 0;
    int32_t boxBoxTests = 0;
    int32_t segBoxTests = 0;
    int32_t segTriTests = 0;

    void Reset();
    // Five lines on the debug panel, when there is one.
    void Print() const;
};

extern x::H<Statistics> statistics;

inline void Count(int32_t Statistics::*counter)
{
    if (Statistics* s = statistics.GetPtr())
        ++(s->*counter);
}

} // namespace ce
