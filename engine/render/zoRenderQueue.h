#pragma once
#include "base/xBox.h"
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "engine/render/zoEffectDummy.h"
#include "engine/render/zoRenderQueueElement.h"
#include "engine/render/zoSortingAlgorithm.h"

#include <vector>

namespace zo {

class EffectTechnique;
class LightFilter;
class Material;

using RenderQueueElements = std::vector<RenderQueueElement*>;

class RenderQueueRendererBase {
public:
    virtual ~RenderQueueRendererBase() = default;
    virtual void Render(RenderQueueElements& elements) = 0;
    virtual void SetBoxTest(bool on) = 0;
    virtual void SetBox(const x::Box_<float>& box) = 0;
};

// Draws a queue in one direction, keeping the device's light array, effect, technique
// and material in step with the elements and changing each only when it differs. The
// elements sharing a technique form a run: each is drawn in the first pass as it is
// visited, and the run is walked again for every further pass when it ends.
template <class Iterator>
class RenderQueueRenderer : public RenderQueueRendererBase {
public:
    void Render(RenderQueueElements& elements) override;
    void SetBoxTest(bool on) override { boxTest_ = on; }
    void SetBox(const x::Box_<float>& box) override { box_ = box; }

private:
    static Iterator Begin(RenderQueueElements& elements);
    static Iterator End(RenderQueueElements& elements);
    bool Misses(RenderQueueElement* element);
    void SetLightFilter(LightFilter* filter);
    void SetEffect(Effect* effect);
    void SetTechnique(EffectTechnique* technique);
    void SetMaterial(Material* material);

    LightFilter* lightFilter_ = nullptr;
    Effect* effect_ = nullptr;
    EffectDummy endMarker_;
    EffectTechnique* technique_ = nullptr;
    bool passActive_ = false;
    Iterator runStart_{};
    Material* material_ = nullptr;
    Iterator position_{};
    x::Box_<float> box_;
    bool boxTest_ = false;
};

using ForwardQueueRenderer = RenderQueueRenderer<RenderQueueElements::iterator>;
using ReverseQueueRenderer = RenderQueueRenderer<RenderQueueElements::reverse_iterator>;

// The elements routed to one phase for one frame, the algorithm that sorts them and
// the two renderers that draw them.
class RenderQueue : public x::ImplementType<RenderQueue> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Clear();   // and frees the storage
    virtual bool IsEmpty() const { return elements_.empty(); }
    virtual void Add(RenderQueueElement* element) { elements_.push_back(element); }   // not owned
    virtual void Sort();
    virtual void Render(bool reverse);
    virtual void SetBoxTest(bool on);
    virtual void SetBox(const x::Box_<float>& box);
    virtual SortingAlgorithm* GetSortingAlgorithm() const { return sortingAlgorithm_.GetPtr(); }
    virtual void SetSortingAlgorithm(SortingAlgorithm* algorithm) { sortingAlgorithm_ = algorithm; }

    const RenderQueueElements& GetElements() const { return elements_; }
    size_t GetCapacity() const { return elements_.capacity(); }

private:
    RenderQueueElements elements_;
    x::H<SortingAlgorithm> sortingAlgorithm_;
    ForwardQueueRenderer forward_;
    ReverseQueueRenderer reverse_;
    RenderQueueRendererBase* renderers_[2] = {&forward_, &reverse_};
};

} // namespace zo
