/*
 * Registers the base particle system under its class name and queues a system with the global
 * pipeline.
 */
#include "engine/particles/zoParticleSystem.h"

#include "engine/render/zoPipeline.h"

namespace zo {

void ParticleSystem::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParticleSystem", &x::NewObject<ParticleSystem>);
}

void ParticleSystem::Submit()
{
    if (Pipeline* pipeline = GetGlobalPipeline())
        pipeline->Add(this);
}

} // namespace zo
