/*
 * Drives a set of births and the registry of states they feed. The registry is created with the
 * first birth, so the calls that use it do nothing before that.
 */
#include "engine/particles/zoSuperParticleSystem.h"

namespace zo {

SuperParticleSystem::~SuperParticleSystem()
{
    // States and transitions can hold each other in a cycle, which reference counts alone would
    // never free.
    if (registry_)
        registry_->ReleaseTransitions();
}

void SuperParticleSystem::DescribeClass(x::StdClass& cls)
{
    using S = SuperParticleSystem;
    cls.Register(u"SuperParticleSystem", &x::NewObject<S>);
    cls.AddChildHandleList(u"Births", &S::births_, &S::OnAddBirth, u"");
    cls.AddProtectedProperty(u"DebugRenderEnable", &S::GetDebugRenderEnable, &S::SetDebugRenderEnable, u"");
}

void SuperParticleSystem::OnAddBirth(ParticleBirth* birth)
{
    // Held first, so that a temporary handle taken during SetRegistry cannot release the birth.
    x::H<ParticleBirth> held(birth);
    if (!registry_)
        registry_ = new StateRegistry;
    birth->SetRegistry(registry_.GetPtr());
    births_.push_back(held);
    registry_->SetDebugRender(debugRenderEnable_);
}

void SuperParticleSystem::SetDebugRenderEnable(bool on)
{
    debugRenderEnable_ = on;
    if (registry_)
        registry_->SetDebugRender(on);
}

void SuperParticleSystem::Update()
{
    // Births run before the registry, so particles they add take part in this frame's update.
    for (const x::H<ParticleBirth>& birth : births_)
        if (birth)
            birth->Update();
    if (registry_)
        registry_->Update();
}

void SuperParticleSystem::Submit()
{
    if (registry_)
        registry_->Submit();
}

void SuperParticleSystem::SetTransform(const x::Matrix4x4& world)
{
    if (registry_)
        registry_->SetTransform(world);
}

} // namespace zo
