#pragma once
#include "base/xSmartPtr.h"

#include <deque>

namespace zo {

// A value followed over the frames, as the tools plot it: the samples in the order taken
// and the reciprocal of the range that a full-height sample stands for. The tools that
// plot it have not arrived; the program state keeps its two graphs.
class ValueGraph : public x::RefCount {
public:
    // Ranges below 0.01 (or not a number) are raised to 0.01, so the scale stays finite.
    explicit ValueGraph(float range);

    float GetRange() const { return 1.0f / reciprocalRange_; }
    float GetReciprocalRange() const { return reciprocalRange_; }

    std::deque<float> samples;

private:
    float reciprocalRange_;
};

} // namespace zo
