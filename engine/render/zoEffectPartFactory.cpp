/*
 * Holds the process's two factory groups, one for effect parameters and one for pass conditions,
 * and fills them. InstallEffectPartFactories makes both groups and registers the factories in
 * them, and must run before the first effect is loaded. Each group sits in a global smart pointer,
 * so setting a new one lets go of the old.
 */
#include "engine/render/zoEffectPartFactory.h"

#include "engine/render/zoEffectFunctionParam.h"
#include "engine/render/zoEffectLightEnableCondition.h"
#include "engine/render/zoEffectMatrixParam.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoEffectScalarParamFactory.h"
#include "engine/render/zoEffectTextureParam.h"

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

void RegisterEffectPartFactories()
{
    // Add does not look for duplicates, so a second call on the same groups would register each
    // factory twice.
    if (EffectPartFactoryGroup<EffectParam>* params = GetEffectParamFactories()) {
        // A group stops at the first object made, so changing the order of these lines can change
        // which class a parameter gets.
        params->Add(x::H<EffectPartFactory<EffectParam>>(new EffectFunctionParamFactory));
        params->Add(x::H<EffectPartFactory<EffectParam>>(new EffectMatrixParamFactory));
        params->Add(x::H<EffectPartFactory<EffectParam>>(new EffectTextureParamFactory));
        params->Add(x::H<EffectPartFactory<EffectParam>>(new EffectScalarParamFactory));
    }
    if (EffectPartFactoryGroup<EffectPassCondition>* conditions = GetEffectPassConditionFactories())
        conditions->Add(x::H<EffectPartFactory<EffectPassCondition>>(new EffectLightEnableConditionFactory));
}

void InstallEffectPartFactories()
{
    // Both groups must be set before the registering call, which passes over a group that is null.
    SetEffectParamFactories(new EffectPartFactoryGroup<EffectParam>);
    SetEffectPassConditionFactories(new EffectPartFactoryGroup<EffectPassCondition>);
    RegisterEffectPartFactories();
}

} // namespace zo
