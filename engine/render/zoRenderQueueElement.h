#pragma once
#include "base/xBox.h"
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"

#include <vector>

namespace zo {

class Effect;
class EffectTechnique;
class LightFilter;
class Material;

// Something that draws itself with the effect pass running now.
class Renderable {
public:
    virtual ~Renderable() = default;
    virtual void Render() {}
};

// Everything the pipeline draws. The light filter and the technique are set by the
// pipeline each time it queues the element; the element does not own them.
class RenderQueueElement : public x::ImplementType<RenderQueueElement>, public Renderable {
public:
    RenderQueueElement() = default;
    RenderQueueElement(const RenderQueueElement& other) = default;
    RenderQueueElement& operator=(const RenderQueueElement&) = delete;

    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override { return new RenderQueueElement(*this); }

    // The point that distance sorting and dynamic textures use.
    virtual x::Vector3_<float> GetPosition() { return {0, 0, 0}; }
    virtual Material* GetMaterial() { return nullptr; }
    // The effect of the material; none without one.
    virtual Effect* GetEffect();
    // How many technique levels below the pipeline's current one the element asks for.
    virtual int32_t GetTechniqueOffset() { return 0; }
    virtual x::Box_<float> GetBounds() { return {}; }

    virtual void SetExcluded(bool on) { excluded = on; }
    bool IsExcluded() const { return excluded; }

    LightFilter* lightFilter = nullptr;
    EffectTechnique* technique = nullptr;
    bool excluded = false;
};

// Several elements standing as one: members are held weakly, in the order added, and
// drop out when they die.
class RenderQueueElementGroup : public RenderQueueElement {
public:
    void Add(RenderQueueElement* element) { members_.emplace_back(element); }
    // The mean of the live members' positions; the origin without any.
    x::Vector3_<float> GetPosition() override;
    void SetExcluded(bool on) override;
    void Render() override;

private:
    std::vector<x::WH<RenderQueueElement>> members_;
};

} // namespace zo
