#pragma once
#include "base/xClone.h"
#include "base/xInterval.h"
#include "engine/particles/zoParticle.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoNode.h"

#include <string>

namespace zo {

// One textured, camera-facing quad at the node's place (a glow, a lamp's flare), fading
// in with the distance to the camera when it has an interval. Scene files carry sprites
// as chunk 1700.
class SpriteNode : public x::ImplementType<SpriteNode, Node> {
public:
    explicit SpriteNode(Node* parent = nullptr) : x::ImplementType<SpriteNode, Node>(parent) {}
    // The node part, the particle, the interval; no material.
    SpriteNode(const SpriteNode& other);

    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
    bool IsStatic() const override { return false; }
    void LoadChunks(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    void UpdateTransform() override;
    void RenderSelf() override;
    void Render() override;

    const x::Interval_<float>& GetLoadedInterval() const { return loadedInterval_; }
    // The squared bounds follow.
    void SetLoadedInterval(const x::Interval_<float>& interval);
    float GetMinDistanceSq() const { return minDistanceSq_; }
    float GetMaxDistanceSq() const { return maxDistanceSq_; }
    Particle& GetParticle() { return particle_; }
    Material* GetSpriteMaterial() const { return material.GetPtr(); }

    bool useInterval = false;
    x::H<Material> material;
    // The description file's name as the scene file gave it, written back on save.
    std::u16string description;

private:
    void ReadDescription(SffReader& reader);

    float minDistanceSq_ = 0;
    float maxDistanceSq_ = 0;
    x::Interval_<float> loadedInterval_;
    Particle particle_;
};

} // namespace zo
