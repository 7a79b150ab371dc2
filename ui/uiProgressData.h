#pragma once
#include "base/xClassBuilder.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ui {

// One step of a timed load: the file opened and when, as a fraction of the whole load.
class ProgressValue : public x::ImplementType<ProgressValue> {
public:
    static void DescribeClass(x::StdClass& cls);

    std::u16string Name;
    float Value = 0;
};

// The steps of one timed load, as the timing file holds them. Loaded, its records move
// into one queue of fractions per name, in file order, and Values is left for the steps
// of the run that reads them.
class ProgressData : public x::ImplementType<ProgressData> {
public:
    static void DescribeClass(x::StdClass& cls);

    void OnLoaded() override;

    // The first recorded fraction of the name, taken off its queue; 0 when none is left.
    float PopRecorded(const std::u16string& name);
    void AddValue(const std::u16string& name, float value);
    // Times into fractions of the total time. A load shorter than a millisecond has no
    // measurable order: every record becomes 0 rather than a division by nothing.
    void DivideAll(float total);

    std::vector<ProgressValue> Values;
    std::map<std::u16string, std::deque<float>> recorded;
};

} // namespace ui
