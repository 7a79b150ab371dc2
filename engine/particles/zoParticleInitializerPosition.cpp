/*
 * Places new particles in, on or at the pivot of a parametric object. SetTransform moves the
 * object with the emitter and records the emitter's position, and Initialize then asks the object
 * for a world point, so the transform has to arrive first. Without an object the particle keeps
 * its position.
 */
#include "engine/particles/zoParticleInitializerPosition.h"

namespace zo {

void PositionInitializer::DescribeClass(x::StdClass& cls)
{
    cls.RegisterAbstract(u"PositionInitializer");
    cls.AddChildHandle(u"Object", &PositionInitializer::object, u"");
}

void PositionInitializer::SetTransform(const x::Matrix4x4& world)
{
    if (object)
        object->SetTransform(world);
    previousEmitter_ = currentEmitter_;
    currentEmitter_ = {world.m[3][0], world.m[3][1], world.m[3][2]};
    // Stops at 2, which is all Initialize needs to know, so the byte cannot wrap.
    if (transforms_ < 2)
        ++transforms_;
}

void PositionInitializer::DebugRender(const x::Color4_<float>& colour)
{
    if (object)
        object->DebugRender(colour);
}

void VolumePositionInitializer::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"VolumePositionInitializer", &x::NewObject<VolumePositionInitializer>);
}

void VolumePositionInitializer::Initialize(StateParticle& particle)
{
    if (!object)
        return;
    x::Vector3_<float> p;
    object->RandomPointInVolume(p);
    particle.position = p;
    // If the emitter went from (0,0,0) to (2,0,0), a point at (5,1,0) gets (3,1,0) as its previous
    // position. Until two transforms have come in, previousEmitter_ holds no real place, so the
    // particle starts without motion.
    particle.prevPosition = transforms_ < 2 ? p : p - (currentEmitter_ - previousEmitter_);
}

void SurfacePositionInitializer::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SurfacePositionInitializer", &x::NewObject<SurfacePositionInitializer>);
}

void SurfacePositionInitializer::Initialize(StateParticle& particle)
{
    if (!object)
        return;
    object->RandomPointOnSurface(particle.position);
    // Equal positions give the first step no length left over from wherever the particle was
    // before.
    particle.prevPosition = particle.position;
}

void PivotPositionInitializer::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PivotPositionInitializer", &x::NewObject<PivotPositionInitializer>);
}

void PivotPositionInitializer::Initialize(StateParticle& particle)
{
    if (!object)
        return;
    object->GetPivot(particle.position);
    particle.prevPosition = particle.position;
}

} // namespace zo
