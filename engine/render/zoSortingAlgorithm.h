#pragma once
#include "base/xClassBuilder.h"

#include <vector>

namespace zo {

class RenderQueueElement;

// Orders a queue's elements before they are drawn; this one leaves them as they are.
class SortingAlgorithm : public x::ImplementType<SortingAlgorithm> {
public:
    static void DescribeClass(x::StdClass& cls);
    virtual void Sort(std::vector<RenderQueueElement*>& elements);
};

// By the effect's order index (elements without an effect last), then technique,
// material, light filter and element, each by creation serial: the fewest state changes,
// and the same order on every run.
class EffectSortingAlgorithm : public x::ImplementType<EffectSortingAlgorithm, SortingAlgorithm> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Sort(std::vector<RenderQueueElement*>& elements) override;
};

// Nearest to the current camera's eye first; a reversed pass draws far to near.
class DistanceSortingAlgorithm : public x::ImplementType<DistanceSortingAlgorithm, SortingAlgorithm> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Sort(std::vector<RenderQueueElement*>& elements) override;
};

} // namespace zo
