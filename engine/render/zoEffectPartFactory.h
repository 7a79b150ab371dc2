#pragma once
#include "base/xSmartPtr.h"
#include "platform/fx/pfEffect.h"

#include <vector>

namespace zo {

class Effect;
class EffectParam;
class EffectPassCondition;

// Makes the engine's object for one parameter or annotation of an effect, or null when
// it does not make one for that handle.
template <class T>
class EffectPartFactory : public x::RefCount {
public:
    virtual T* Create(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description) = 0;
};

// Its factories asked in the order added; the first object made wins.
template <class T>
class EffectPartFactoryGroup : public EffectPartFactory<T> {
public:
    T* Create(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description) override
    {
        for (const x::H<EffectPartFactory<T>>& factory : factories_)
            if (T* made = factory ? factory->Create(effect, handle, description) : nullptr)
                return made;
        return nullptr;
    }
    void Add(const x::H<EffectPartFactory<T>>& factory) { factories_.push_back(factory); }

private:
    std::vector<x::H<EffectPartFactory<T>>> factories_;
};

// The two groups of the process: made with the device, released with it. Before they
// exist effects make no parameter objects and no pass conditions.
EffectPartFactoryGroup<EffectParam>* GetEffectParamFactories();
void SetEffectParamFactories(EffectPartFactoryGroup<EffectParam>* group);
EffectPartFactoryGroup<EffectPassCondition>* GetEffectPassConditionFactories();
void SetEffectPassConditionFactories(EffectPartFactoryGroup<EffectPassCondition>* group);

// Fills the groups that exist: parameters by semantic, matrix controllers, textures, then
// scalars; conditions by light state.
void RegisterEffectPartFactories();

// Both groups made anew and filled: what effects need before the first one is loaded.
void InstallEffectPartFactories();

} // namespace zo
