/*
 * Forces that add to particle velocities once per frame, either radially from a pivot or along a
 * plane's normal. Each keeps a local shape and a transform, and UpdateWorld brings the world shape
 * up to date, so it must be called after the transform is assigned. Apply then works on world
 * positions, at full strength everywhere or, with checkDist, at full strength inside minDist and
 * fading to nothing at maxDist.
 */
#include "engine/particles/zoParticleForce.h"

#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParamSphere.h"

#include <cmath>

namespace zo {

namespace {

constexpr float kLeastLimit = 0.0001f;
constexpr float kPivotSphereRadius = 0.2f;

// Alpha is halved along with the colour channels.
x::Color4_<float> Half(const x::Color4_<float>& c) { return {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f}; }

void DrawSphere(const x::Vector3_<float>& centre, float radius, const x::Color4_<float>& colour)
{
    x::H<ParamSphere> sphere(new ParamSphere);
    sphere->SetRadius(radius);
    sphere->SetPivotProperty(centre);
    sphere->DebugRender(colour);
}

} // namespace

void Force::DescribeClass(x::StdClass& cls)
{
    cls.RegisterAbstract(u"Force");
    cls.AddPublicProperty(u"Force", &Force::force, u"");
    cls.AddPublicProperty(u"MinDist", &Force::minDist, u"");
    cls.AddPublicProperty(u"MaxDist", &Force::maxDist, u"");
    cls.AddPublicProperty(u"CheckDist", &Force::checkDist, u"");
}

void OmniForce::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"OmniForce", &x::NewObject<OmniForce>);
    cls.AddProtectedProperty(u"Pivot", &OmniForce::GetPivot, &OmniForce::SetPivot, u"");
}

void OmniForce::SetPivot(const x::Vector3_<float>& pivot)
{
    pivot_ = pivot;
    UpdateWorld();
}

void OmniForce::UpdateWorld() { x::Matrix4x4::TransformPoint(worldPivot_, pivot_, transform); }

void OmniForce::Apply(StateParticleList& particles)
{
    // The change of speed for this frame: a force of 10 over 0.02 s adds 0.2.
    const float step = force * FrameTime;
    if (!checkDist) {
        for (StateParticle& particle : particles) {
            x::Vector3_<float> n = particle.position - worldPivot_;
            // At the pivot n stays 0: no push.
            n.Normalize();
            particle.velocity += n * step;
        }
        return;
    }
    // An empty or reversed range pushes nothing, even close to the pivot, and keeps the divisor of
    // the fade above 0.
    if (!(maxDist > minDist))
        return;
    const float m = minDist * minDist;
    const float big = maxDist * maxDist;
    for (StateParticle& particle : particles) {
        const x::Vector3_<float> d = particle.position - worldPivot_;
        const float s = d.LengthSquared();
        if (s > m && s < big) {
            // With limits 1 and 3, a particle at distance 2 has s = 4, so c = 1 - 3/8 = 0.625. A
            // fade linear in plain distance would give 0.5.
            const float c = 1 - (s - m) / (big - m);
            // d is not normalized, so dividing by its length leaves a push of exactly c * step.
            particle.velocity += d * (c * step / std::sqrt(s));
        } else if (s < m && s > 0) {
            // The test for s > 0 keeps a particle sitting on the pivot from dividing by 0.
            particle.velocity += d * (step / std::sqrt(s));
        }
    }
}

void OmniForce::DebugRender(const x::Color4_<float>& colour)
{
    const x::Vector3_<float> centre =
        pivot_ + x::Vector3_<float>{transform.m[3][0], transform.m[3][1], transform.m[3][2]};
    DrawSphere(centre, kPivotSphereRadius, colour);
    // Limits near 0 are left out, as their spheres would shrink to a point.
    if (std::fabs(minDist) >= kLeastLimit)
        DrawSphere(centre, minDist, Half(colour));
    if (std::fabs(maxDist) >= kLeastLimit)
        DrawSphere(centre, maxDist, Half(colour));
}

void DirectForce::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"DirectForce", &x::NewObject<DirectForce>);
    cls.AddChildObject(u"Plane", &DirectForce::plane, u"");
}

// GetWorldNormal and Distance in Apply answer from the plane's own transform, so the force's
// matrix has to be handed on.
void DirectForce::UpdateWorld() { plane.SetTransform(transform); }

void DirectForce::Apply(StateParticleList& particles)
{
    const x::Vector3_<float> n = plane.GetWorldNormal();
    const float step = force * FrameTime;
    if (!checkDist) {
        for (StateParticle& particle : particles)
            particle.velocity += n * step;
        return;
    }
    if (!(maxDist > minDist))
        return;
    for (StateParticle& particle : particles) {
        // The absolute value makes both sides fade alike, yet n keeps its sign, so particles on
        // either side are pushed the same way. With limits 1 and 3, a height of 2 gives half the
        // step.
        const float h = std::fabs(plane.Distance(particle.position));
        if (h > minDist && h < maxDist)
            particle.velocity += n * ((1 - (h - minDist) / (maxDist - minDist)) * step);
        else if (h < minDist)
            particle.velocity += n * step;
    }
}

void DirectForce::DebugRender(const x::Color4_<float>& colour)
{
    plane.DebugRender(colour);
    if (!checkDist)
        return;
    for (const float limit : {minDist, maxDist}) {
        if (std::fabs(limit) < kLeastLimit)
            continue;
        for (const float side : {1.0f, -1.0f}) {
            // A throwaway plane is shifted along the local normal, so a limit of 2 draws one icon
            // 2 units to each side of the pivot before the transform applies.
            x::H<ParamPlane> icon(new ParamPlane);
            icon->SetNormal(plane.GetNormal());
            icon->SetPivotProperty(plane.GetPivotProperty() + plane.GetNormal() * (side * limit));
            icon->SetTransform(transform);
            icon->DrawIcon(Half(colour));
        }
    }
}

} // namespace zo
