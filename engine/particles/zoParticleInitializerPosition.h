#pragma once
#include "engine/particles/zoParamObject.h"
#include "engine/particles/zoParticleInitializer.h"

#include <cstdint>

namespace zo {

// Places particles by a parametric volume that follows the emitter, remembering the
// emitter's last two positions so that a particle can be set back along its motion.
class PositionInitializer : public x::ImplementType<PositionInitializer, ParticleInitializer> {
public:
    static void DescribeClass(x::StdClass& cls);

    void SetTransform(const x::Matrix4x4& world) override;
    void DebugRender(const x::Color4_<float>& colour) override;

    uint8_t GetTransforms() const { return transforms_; }

    x::H<ParamObject> object;

protected:
    uint8_t transforms_ = 0;
    x::Vector3_<float> previousEmitter_;
    x::Vector3_<float> currentEmitter_;
};

// A point inside the volume; its previous position is the same point of the volume one
// transform earlier.
class VolumePositionInitializer : public x::ImplementType<VolumePositionInitializer, PositionInitializer> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Initialize(StateParticle& particle) override;
};

class SurfacePositionInitializer : public x::ImplementType<SurfacePositionInitializer, PositionInitializer> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Initialize(StateParticle& particle) override;
};

class PivotPositionInitializer : public x::ImplementType<PivotPositionInitializer, PositionInitializer> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Initialize(StateParticle& particle) override;
};

} // namespace zo
