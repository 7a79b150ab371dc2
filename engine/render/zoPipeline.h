#pragma once
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoEffectOrderInfo.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zo {

class StatePipeline;
class PipelineLight;
class LightFilter;
class RenderPhase;
class RenderQueueElement;

// Turns what the scene submits in one frame into draw calls: chooses each element's
// technique, routes the element into the phase named by the technique's render order
// (or the default phase), collects the frame's lights and the light filters in use,
// then sorts and renders the phases in list order. Each frame: Clear, the scene's Add,
// AddLight and SetLightFilter calls, Sort, Render, Clear.
class Pipeline : public x::ImplementType<Pipeline> {
public:
    Pipeline();
    ~Pipeline() override;
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    static void DescribeClass(x::StdClass& cls);

    // Empties every phase and forgets the frame's lights and filters; the default
    // filter is current again.
    virtual void Clear();
    // Dropped without a technique, or when its phase is missing or disabled.
    virtual void Add(RenderQueueElement* element);
    virtual void AddLight(PipelineLight* light);   // not owned
    // Returns the filter that was current; the new one joins the filters in use.
    virtual LightFilter* SetLightFilter(LightFilter* filter);
    virtual LightFilter* GetLightFilter() const { return currentFilter_; }
    virtual const std::vector<PipelineLight*>& GetLights() const { return lights_; }
    // Sorts every phase, then gives each filter in use the frame's lights.
    virtual void Sort();
    // A failure while the phases render is logged and rendered once more from the
    // first phase; a second failure reaches the caller.
    virtual void Render();
    // Draws one element at once, outside the phases.
    virtual void RenderElement(RenderQueueElement* element);
    // The first phase of the list (groups searched inside) with that name; null if none.
    virtual RenderPhase* FindPhase(const std::u16string& name);

    // Hands the effect order to the effect manager and looks the default phase up again.
    void OnLoaded() override;

    void SetDefaultPhaseName(const std::u16string& name);
    const std::u16string& GetDefaultPhaseName() const { return defaultPhaseName_; }
    RenderPhase* GetDefaultPhase() const { return defaultPhase_.Get(); }
    void SetTechniqueType(const std::u16string& type);
    const std::u16string& GetTechniqueType() const { return techniqueType_; }
    void SetTechniqueLodBias(uint32_t bias);
    uint32_t GetTechniqueLodBias() const { return techniqueLodBias_; }
    // From the type, the bias and "gfx:materials"; run by the constructor and the two
    // setters only.
    void UpdateTechniqueIndex();
    uint32_t GetFirstTechniqueIndex() const { return firstTechniqueIndex_; }
    uint32_t GetTechniqueIndex() const { return techniqueIndex_; }
    // The element's technique from its effect's table; unchanged without an effect.
    void SelectTechnique(RenderQueueElement* element);

    // Appends to the list and makes this the phase's pipeline (the "Phases" adder).
    void AddPhase(RenderPhase* phase);
    const std::vector<x::H<RenderPhase>>& GetPhases() const { return phases_; }
    // The phases' own calls: the slot of the render order id of the phase's name.
    void RegisterPhase(RenderPhase* phase);
    void UnregisterPhase(RenderPhase* phase);
    RenderPhase* GetRegisteredPhase(int32_t renderOrder) const;

    std::vector<x::H<EffectOrderInfo>>& GetEffectsOrder() { return effectsOrder_; }
    // Every filter made current since the last Clear, in creation order.
    std::vector<LightFilter*> GetFiltersInUse() const;

private:
    struct SerialLess {
        bool operator()(const LightFilter* a, const LightFilter* b) const;
    };

    void RenderPhases();
    void AddEffectOrder(EffectOrderInfo* info);

    std::vector<PipelineLight*> lights_;
    std::set<LightFilter*, SerialLess> filtersInUse_;
    LightFilter* currentFilter_ = nullptr;
    x::H<AllLightFilter> defaultFilter_;
    std::vector<x::H<RenderPhase>> phases_;
    std::u16string defaultPhaseName_;
    x::WH<RenderPhase> defaultPhase_;
    std::vector<x::H<RenderPhase>> phaseTable_;
    std::vector<x::H<EffectOrderInfo>> effectsOrder_;
    std::u16string techniqueType_ = u"Default";
    uint32_t techniqueLodBias_ = 0;
    uint32_t firstTechniqueIndex_ = 0;
    uint32_t techniqueIndex_ = 0;
};

// The global pipeline: the one read when the device was made, or the one a shadow map
// or a dynamic texture renders with for that time. Null before the device exists.
Pipeline* GetGlobalPipeline();
void SetGlobalPipeline(const x::H<Pipeline>& pipeline);

// What a program state's frame clears when drawing fails: whichever pipeline the global
// handle holds then.
StatePipeline* GetGlobalStatePipeline();

// Puts a pipeline into the global handle for as long as it lives, then the one before.
class ScopedGlobalPipeline {
public:
    explicit ScopedGlobalPipeline(const x::H<Pipeline>& pipeline);
    ~ScopedGlobalPipeline();
    ScopedGlobalPipeline(const ScopedGlobalPipeline&) = delete;
    ScopedGlobalPipeline& operator=(const ScopedGlobalPipeline&) = delete;

private:
    x::H<Pipeline> previous_;
};

// Reads a pipeline file (a name inside the data roots) through the object manager.
// Throws x::Exception naming the file when it is missing, does not read, or its root
// object is no "Pipeline".
x::H<Pipeline> LoadPipeline(const std::u16string& fileName);

} // namespace zo
