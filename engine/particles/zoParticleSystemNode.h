#pragma once
#include "base/xClone.h"
#include "engine/particles/zoParticleSystem.h"
#include "engine/scene/zoNode.h"

namespace zo {

// A scene node that carries one particle system: the emitter follows the node, emits
// while the node is visible, updates with the scene and is drawn when the node is. The
// node stays visible while its particles are in view, wherever the node itself is.
class ParticleSystemNode : public x::ImplementType<ParticleSystemNode, Node> {
public:
    ParticleSystemNode() = default;
    // The node part, and a fresh clone of the source's system.
    ParticleSystemNode(const ParticleSystemNode& other);

    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
    Material* GetMaterial() override { return system ? system->GetMaterial() : nullptr; }
    bool IsStatic() const override { return false; }
    // Made by class name only: it has no scene-file chunk of its own.
    void LoadChunks(SffReader& reader) override { (void)reader; }
    void Save(SffWriter& writer) override { (void)writer; }
    void UpdateTransform() override;
    void RenderSelf() override;
    void FrustumTest(bool& drawSelf, bool& drawChildren) override;
    void Render() override;

    x::H<ParticleSystem> system;
};

} // namespace zo
