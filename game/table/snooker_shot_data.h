#pragma once
#include <cstdint>

namespace g {

// One shot as every client plays it: ten words, positions and power in 16.16. The same
// record on the same balls gives the same result everywhere.
struct SnookerShotData {
    int32_t ballIndex = 0;
    int32_t bookedBallType = 0;   // the referee's; the cue does not read it
    int32_t contact[3] = {};
    int32_t direction[3] = {};
    int32_t power = 0;
    int32_t seed = 0;             // the solver's shared rounding generator starts here

    bool operator==(const SnookerShotData&) const = default;
};

} // namespace g
