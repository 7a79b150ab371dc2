/*
 * Ties a particle system to a scene node: the node's update drives the system, its drawing submits
 * the system to the pipeline, and its visibility test also considers the particles' bounds.
 * Without a system it acts as a plain node.
 */
#include "engine/particles/zoParticleSystemNode.h"

#include "base/xClone.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/scene/zoCamera.h"

namespace zo {

ParticleSystemNode::ParticleSystemNode(const ParticleSystemNode& other)
    : x::ImplementType<ParticleSystemNode, Node>(other)
{
    // Copying the handle would leave two nodes driving one system, so the copy gets a clone; a
    // source without a system leaves it empty.
    if (other.system)
        system = other.system->Clone();
}

void ParticleSystemNode::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParticleSystemNode", &x::NewObject<ParticleSystemNode>);
    cls.AddChildHandle(u"ParticleSystem", &ParticleSystemNode::system);
}

void ParticleSystemNode::UpdateTransform()
{
    // The node comes first because the system needs this frame's world matrix. Placement and the
    // emitting switch then precede Update, so the step uses the current values.
    Node::UpdateTransform();
    if (!system)
        return;
    PerformanceScope scope(u"UpdateParticleNodes");
    if (IsMoved())
        system->SetTransform(GetWorldMatrix());
    system->SetEmitting(visible);
    system->Update();
}

void ParticleSystemNode::RenderSelf()
{
    Node::RenderSelf();
    if (system)
        system->Submit();
}

void ParticleSystemNode::FrustumTest(bool& drawSelf, bool& drawChildren)
{
    // Only a node that its own box put out of view is brought back by its particles: a
    // hidden or out-of-range node stays undrawn.
    const bool wanted = drawSelf;
    Node::FrustumTest(drawSelf, drawChildren);
    if (drawSelf || !wanted || !system)
        return;
    Camera* camera = Camera::current.Get();
    Frustum* frustum = camera ? camera->GetFrustum() : nullptr;
    // Without a camera or frustum the node's own answer stands. The children's flag stays as the
    // node's test left it in every case.
    if (!frustum)
        return;
    x::Box_<float> bounds;
    system->GetParticleBounds(bounds);
    drawSelf = frustum->TestBox(bounds);
}

void ParticleSystemNode::Render()
{
    if (system)
        system->Render();
}

} // namespace zo
