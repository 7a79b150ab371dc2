#include "engine/render/zoEffectPartFactory.h"

#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPassCondition.h"

namespace zo {

namespace {

x::H<EffectPartFactoryGroup<EffectParam>> paramFactories;
x::H<EffectPartFactoryGroup<EffectPassCondition>> conditionFactories;

} // namespace

EffectPartFactoryGroup<EffectParam>* GetEffectParamFactories() { return paramFactories.GetPtr(); }

void SetEffectParamFactories(EffectPartFactoryGroup<EffectParam>* group) { paramFactories = group; }

EffectPartFactoryGroup<EffectPassCondition>* GetEffectPassConditionFactories()
{
    return conditionFactories.GetPtr();
}

void SetEffectPassConditionFactories(EffectPartFactoryGroup<EffectPassCondition>* group)
{
    conditionFactories = group;
}

} // namespace zo
