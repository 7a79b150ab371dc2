#pragma once
#include "base/xSmartPtr.h"

#include <vector>

namespace zo {

// Whether a pass of a technique may run now (the light-enable condition asks whether its
// light is on); the base always lets it.
class EffectPassCondition : public x::RefCount {
public:
    virtual bool Test() { return true; }
};

// Every condition of one pass: the pass runs when all of them let it, an empty group
// always.
class EffectPassConditionGroup : public EffectPassCondition {
public:
    bool Test() override;
    void Add(const x::H<EffectPassCondition>& condition);   // null is passed over
    bool IsEmpty() const { return conditions_.empty(); }
    size_t GetCount() const { return conditions_.size(); }

private:
    std::vector<x::H<EffectPassCondition>> conditions_;
};

} // namespace zo
