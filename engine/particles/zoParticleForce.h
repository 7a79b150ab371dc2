#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xMatrix.h"
#include "engine/particles/zoParamPlane.h"
#include "engine/particles/zoStateParticle.h"

namespace zo {

// An acceleration on the particles of a state, optionally fading out between MinDist and
// MaxDist; positive pushes away from the pivot or along the plane's normal.
class Force : public x::ImplementType<Force> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Apply(StateParticleList& particles) = 0;
    virtual void DebugRender(const x::Color4_<float>& colour) { (void)colour; }
    virtual void UpdateWorld() {}

    float force = 0;
    float minDist = 0;
    float maxDist = 0;
    bool checkDist = false;
    x::Matrix4x4 transform;
};

// Along the line from the pivot; with the limits, fading linearly in the squared distance.
class OmniForce : public x::ImplementType<OmniForce, Force> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Apply(StateParticleList& particles) override;
    // A small sphere at the pivot, the limits' spheres at half colour.
    void DebugRender(const x::Color4_<float>& colour) override;
    void UpdateWorld() override;

    const x::Vector3_<float>& GetPivot() const { return pivot_; }
    void SetPivot(const x::Vector3_<float>& pivot);
    const x::Vector3_<float>& GetWorldPivot() const { return worldPivot_; }

private:
    x::Vector3_<float> pivot_;
    x::Vector3_<float> worldPivot_;
};

// Along the plane's normal on both of its sides; with the limits, fading linearly in the
// distance from the plane.
class DirectForce : public x::ImplementType<DirectForce, Force> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Apply(StateParticleList& particles) override;
    // The plane and its arrow; with the limits, their icons at half colour on both sides.
    void DebugRender(const x::Color4_<float>& colour) override;
    void UpdateWorld() override;

    ParamPlane plane;
};

} // namespace zo
