/*
 * Distributes render elements to phases by the render order of their chosen technique and draws
 * the phases in list order. For a frame, Clear empties queues and lights, Add and AddLight fill
 * them, Sort orders the queues and hands the lights to the filters in use, and Render draws.
 * Technique choice rests on an index range derived from the technique type, the LOD bias and a
 * console setting. One pipeline can be made global, for good or for a scope.
 */
#include "engine/render/zoPipeline.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "base/xPath.h"
#include "engine/devices/zoStateServices.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectManager.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoRenderOrder.h"
#include "engine/render/zoRenderPhase.h"
#include "script/console/zoEnvironment.h"

#include <algorithm>

namespace zo {

namespace {

x::H<Pipeline>& Global()
{
    static x::H<Pipeline> pipeline;
    return pipeline;
}

bool HasGlobal() { return Global().GetPtr() != nullptr; }

// Exists for its side effect of installing the probe during static initialization. Global()
// creates its handle on first use, so the probe does not depend on initialization order.
const bool probeSet = (SetRenderPipelineProbe(&HasGlobal), true);

// How far "gfx:materials" lowers the technique below "complex".
uint32_t MaterialsDrop()
{
    // A missing environment, a missing setting or another value lowers nothing.
    const Environment* environment = GetEnvironment();
    const std::optional<std::u16string> level = environment ? environment->Text(u"gfx:materials") : std::nullopt;
    if (level == u"very_simple")
        return 2;
    if (level == u"simple")
        return 1;
    return 0;
}

} // namespace

bool Pipeline::SerialLess::operator()(const LightFilter* a, const LightFilter* b) const
{
    // Ordering by serial keeps the filter set's iteration independent of memory addresses. Filters
    // with equal serials would count as one.
    return a->GetSerial() < b->GetSerial();
}

Pipeline::Pipeline() : defaultFilter_(new AllLightFilter)
{
    currentFilter_ = defaultFilter_.GetPtr();
    // The default filter is entered at once, so that Sort fills it even if SetLightFilter is not
    // called.
    filtersInUse_.insert(currentFilter_);
    UpdateTechniqueIndex();
}

Pipeline::~Pipeline()
{
    // A phase that outlives the pipeline (held elsewhere, or a pipeline not held by a
    // handle) must not call back into it.
    std::vector<x::H<RenderPhase>> phases, table;
    // The members are emptied before the callbacks run, so a call to UnregisterPhase from one of
    // them finds an empty table, while the local handles keep the phases alive through the loop.
    phases.swap(phases_);
    table.swap(phaseTable_);
    for (const std::vector<x::H<RenderPhase>>* list : {&phases, &table})
        for (const x::H<RenderPhase>& phase : *list)
            if (phase && phase->GetPipeline() == this)
                phase->SetPipeline(nullptr);
}

void Pipeline::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Pipeline", &x::NewObject<Pipeline>);
    cls.AddProtectedProperty(u"techniqueType", &Pipeline::GetTechniqueType, &Pipeline::SetTechniqueType);
    cls.AddProtectedProperty(u"techniqueLodBias", &Pipeline::GetTechniqueLodBias, &Pipeline::SetTechniqueLodBias);
    cls.AddProtectedProperty(u"defaultPhaseName", &Pipeline::GetDefaultPhaseName, &Pipeline::SetDefaultPhaseName);
    cls.AddChildHandleList(u"EffectsOrder", &Pipeline::effectsOrder_);
    // Loaded phases go through AddPhase, which also gives them their pipeline.
    cls.AddChildHandleList(u"Phases", &Pipeline::phases_, &Pipeline::AddPhase);
}

void Pipeline::Clear()
{
    for (const x::H<RenderPhase>& phase : phases_)
        if (phase)
            phase->Clear();
    // Swapping with a temporary gives up the list's memory too, which clear() would not.
    std::vector<PipelineLight*>().swap(lights_);
    filtersInUse_.clear();
    // Has to follow the clearing of the set, since this call enters the default filter again.
    SetLightFilter(defaultFilter_.GetPtr());
}

void Pipeline::Add(RenderQueueElement* element)
{
    if (!element || element->IsExcluded())
        return;
    SelectTechnique(element);
    if (!element->technique)
        return;
    RenderPhase* phase = GetRegisteredPhase(element->technique->renderOrder);
    // A disabled phase drops its elements. The default phase stands in only where no phase is
    // registered for the render order.
    if (phase && !phase->IsEnabled())
        return;
    if (!phase)
        phase = defaultPhase_.Get();
    if (!phase || !phase->IsEnabled())
        return;
    // Set before the phase sees the element, because a phase may replace it, as
    // MeshLightingRenderPhase does.
    element->lightFilter = currentFilter_;
    phase->Add(element);
}

void Pipeline::AddLight(PipelineLight* light) { lights_.push_back(light); }

// Returns the previous filter so that the caller can restore it. Null is accepted but not
// recorded. Recorded filters are plain pointers that Sort dereferences, so they must live until
// the next Clear.
LightFilter* Pipeline::SetLightFilter(LightFilter* filter)
{
    LightFilter* previous = currentFilter_;
    currentFilter_ = filter;
    if (filter)
        filtersInUse_.insert(filter);
    return previous;
}

std::vector<LightFilter*> Pipeline::GetFiltersInUse() const
{
    return {filtersInUse_.begin(), filtersInUse_.end()};
}

void Pipeline::Sort()
{
    PerformanceScope section(u"Pipeline:Sort");
    for (const x::H<RenderPhase>& phase : phases_)
        if (phase)
            phase->Sort();
    // Each filter is refilled from the whole light list, so lights and filters must be in place
    // before Sort; a light added later reaches no filter here.
    for (LightFilter* filter : filtersInUse_) {
        filter->Clear();
        for (PipelineLight* light : lights_)
            filter->AddLight(light);
        filter->SortByDistance();
    }
}

void Pipeline::RenderPhases()
{
    PerformanceScope section(u"Pipeline:Render");
    for (const x::H<RenderPhase>& phase : phases_)
        if (phase)
            phase->Render();
}

void Pipeline::Render()
{
    try {
        RenderPhases();
    } catch (const x::Exception& e) {
        // Every effect was ended on the way out; the frame is drawn once more.
        ProgramLog(u"^1Pipeline::Render - " + e.GetText() + u"\n");
        // The second attempt starts from the first phase again, including phases that had already
        // finished. If it throws too, the exception reaches the caller.
        RenderPhases();
    } catch (...) {
        ProgramLog(u"^1Pipeline::Render - unknown error\n");
        RenderPhases();
    }
}

// Draws one element immediately, without a queue or phase. The pipeline's current filter supplies
// the lights, not the one stored in the element, and both the effect and the current filter are
// reset on success and failure alike.
void Pipeline::RenderElement(RenderQueueElement* element)
{
    Effect* effect = element ? element->GetEffect() : nullptr;
    if (!effect)
        return;
    if (currentFilter_)
        currentFilter_->MakeCurrent();
    SelectTechnique(element);
    effect->SetTechnique(element->technique);
    effect->Begin(true);
    try {
        if (Material* material = element->GetMaterial())
            material->Apply();
        while (effect->NextPass())
            element->Render();
    } catch (...) {
        effect->End();
        LightFilter::ResetCurrent();
        throw;
    }
    effect->End();
    LightFilter::ResetCurrent();
}

RenderPhase* Pipeline::FindPhase(const std::u16string& name)
{
    for (const x::H<RenderPhase>& phase : phases_)
        if (phase)
            if (RenderPhase* found = phase->FindPhase(name))
                return found;
    return nullptr;
}

void Pipeline::OnLoaded()
{
    if (EffectManager* manager = GetEffectManager())
        manager->SetEffectsOrder(effectsOrder_);
    // The name may have been set before the phases were loaded, when the lookup found nothing, so
    // it is resolved again.
    SetDefaultPhaseName(defaultPhaseName_);
}

void Pipeline::SetDefaultPhaseName(const std::u16string& name)
{
    defaultPhaseName_ = name;
    // An unknown name leaves no default phase, and Add then drops elements whose render order has
    // no registered phase.
    defaultPhase_ = FindPhase(name);
}

void Pipeline::SetTechniqueType(const std::u16string& type)
{
    techniqueType_ = type;
    UpdateTechniqueIndex();
}

void Pipeline::SetTechniqueLodBias(uint32_t bias)
{
    techniqueLodBias_ = bias;
    UpdateTechniqueIndex();
}

// The range starts at the type's first entry, or at 0 without a manager or a known type, and the
// best entry lies two above it. With first entry 4, bias 0 and "simple", the index is 4 + 2 - 0 -
// 1 = 5; with bias 3 it would be 2 and is raised to 4.
void Pipeline::UpdateTechniqueIndex()
{
    EffectManager* manager = GetEffectManager();
    const std::optional<uint32_t> first = manager ? manager->GetTechniqueIndex(techniqueType_, 0) : std::nullopt;
    firstTechniqueIndex_ = first.value_or(0);
    // Signed: a large bias must clamp to the first entry, not wrap round.
    const int64_t index = int64_t(firstTechniqueIndex_) + 2 - int64_t(techniqueLodBias_) - int64_t(MaterialsDrop());
    techniqueIndex_ = uint32_t(std::max<int64_t>(index, firstTechniqueIndex_));
}

void Pipeline::SelectTechnique(RenderQueueElement* element)
{
    Effect* effect = element->GetEffect();
    if (!effect)
        return;
    // The element's offset lowers the choice further, but not below the type's first entry: index
    // 5 with offset 3 gives 2, raised to 4 when the first entry is 4.
    const int64_t wanted = int64_t(techniqueIndex_) - int64_t(element->GetTechniqueOffset());
    const uint32_t entry = uint32_t(std::max<int64_t>(wanted, firstTechniqueIndex_));
    const auto& table = effect->GetTechniques();
    // An entry outside the effect's table yields no technique, which makes Add skip the element.
    element->technique = entry < effect->GetTableSize() && entry < table.size() ? table[entry].GetPtr() : nullptr;
}

void Pipeline::AddPhase(RenderPhase* phase)
{
    if (!phase)
        return;
    phases_.emplace_back(phase);
    phase->SetPipeline(this);
}

void Pipeline::RegisterPhase(RenderPhase* phase)
{
    const size_t index = size_t(GetRenderOrderId(phase->GetName()));
    // Grows at least twofold, so that registering phases one by one seldom reallocates: from 4
    // slots, index 4 gives 8 and index 20 gives 21. A later phase with the same name takes over
    // the slot.
    if (index >= phaseTable_.size())
        phaseTable_.resize(std::max(index + 1, phaseTable_.size() * 2));
    phaseTable_[index] = phase;
}

void Pipeline::UnregisterPhase(RenderPhase* phase)
{
    // The slot is found by name, so the phase must still carry the name it was registered under.
    const size_t index = size_t(GetRenderOrderId(phase->GetName()));
    if (index < phaseTable_.size())
        phaseTable_[index] = nullptr;
}

RenderPhase* Pipeline::GetRegisteredPhase(int32_t renderOrder) const
{
    // A negative or unused render order gives null, which sends the element to the default phase.
    return renderOrder >= 0 && size_t(renderOrder) < phaseTable_.size() ? phaseTable_[size_t(renderOrder)].GetPtr()
                                                                         : nullptr;
}

Pipeline* GetGlobalPipeline() { return Global().GetPtr(); }

void SetGlobalPipeline(const x::H<Pipeline>& pipeline) { Global() = pipeline; }

StatePipeline* GetGlobalStatePipeline()
{
    struct Clearing : StatePipeline {
        void Clear() override
        {
            if (Pipeline* pipeline = GetGlobalPipeline())
                pipeline->Clear();
        }
    };
    // One shared object serves all callers. It looks up the global pipeline at each Clear, so the
    // pointer stays usable when the pipeline is replaced, and Clear does nothing when there is
    // none.
    static Clearing clearing;
    return &clearing;
}

ScopedGlobalPipeline::ScopedGlobalPipeline(const x::H<Pipeline>& pipeline) : previous_(Global())
{
    Global() = pipeline;
}

// Nested scopes must end in reverse order, or an earlier pipeline is put back too soon.
ScopedGlobalPipeline::~ScopedGlobalPipeline() { Global() = previous_; }

// Returns a pipeline or throws, never null, and leaves the global one alone. The name is checked
// before anything is opened, and loading errors are rethrown with the file name added.
x::H<Pipeline> LoadPipeline(const std::u16string& fileName)
{
    if (!x::file::CheckDataName(fileName))
        throw x::Exception(u"Can't load pipeline " + fileName + u": the name leaves the data folders");
    x::H<x::ManipulatedObject> object;
    try {
        object = x::LoadObject(fileName);
    } catch (const x::Exception& e) {
        throw x::Exception(u"Can't load pipeline " + fileName + u": " + e.GetText());
    }
    x::H<Pipeline> pipeline(x::DynamicCast<Pipeline>(object.GetPtr()));
    if (!pipeline)
        throw x::Exception(u"Can't load pipeline " + fileName + u": its root object is no \"Pipeline\"");
    return pipeline;
}

} // namespace zo
