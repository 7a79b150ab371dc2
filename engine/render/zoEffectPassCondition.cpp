/*
 * Combines the conditions of a pass, asking them in the order added and stopping at the first
 * refusal.
 */
#include "engine/render/zoEffectPassCondition.h"

namespace zo {

bool EffectPassConditionGroup::Test()
{
    for (const x::H<EffectPassCondition>& condition : conditions_)
        if (!condition->Test())
            return false;
    return true;
}

void EffectPassConditionGroup::Add(const x::H<EffectPassCondition>& condition)
{
    // Test calls each entry without a null check, so nulls must be kept out here.
    if (condition)
        conditions_.push_back(condition);
}

} // namespace zo
