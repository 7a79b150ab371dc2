/*
 * Draws the elements of one phase with as few state changes as their order allows. RenderQueue
 * holds the elements and hands them to a forward or a reverse renderer, which share one template
 * and differ only in their iterators. The renderer walks the list once, and the setters compare
 * each element's state with the last one set. A change of effect or technique closes the current
 * run, which is when its further passes are drawn, so the sorting decides how long the runs are.
 */
#include "engine/render/zoRenderQueue.h"

#include "engine/render/zoEffect.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoMaterial.h"

namespace zo {

namespace {

// Touching boxes overlap.
bool Overlap(const x::Box_<float>& a, const x::Box_<float>& b)
{
    // On x, a box from 0 to 1 and one from 1 to 2 overlap, since 1 >= 1 and 2 >= 0; if the second
    // starts at 1.5, 1 >= 1.5 fails and the boxes are apart.
    return a.max.x >= b.min.x && b.max.x >= a.min.x && a.max.y >= b.min.y && b.max.y >= a.min.y &&
           a.max.z >= b.min.z && b.max.z >= a.min.z;
}

} // namespace

template <>
RenderQueueElements::iterator ForwardQueueRenderer::Begin(RenderQueueElements& elements)
{
    return elements.begin();
}
template <>
RenderQueueElements::iterator ForwardQueueRenderer::End(RenderQueueElements& elements)
{
    return elements.end();
}
template <>
RenderQueueElements::reverse_iterator ReverseQueueRenderer::Begin(RenderQueueElements& elements)
{
    return elements.rbegin();
}
template <>
RenderQueueElements::reverse_iterator ReverseQueueRenderer::End(RenderQueueElements& elements)
{
    return elements.rend();
}

template <class Iterator>
bool RenderQueueRenderer<Iterator>::Misses(RenderQueueElement* element)
{
    return boxTest_ && !Overlap(element->GetBounds(), box_);
}

template <class Iterator>
void RenderQueueRenderer<Iterator>::Render(RenderQueueElements& elements)
{
    // Nothing is carried over from an earlier call, so the first element sets its state anew even
    // if it matches what was drawn last.
    lightFilter_ = nullptr;
    effect_ = nullptr;
    technique_ = nullptr;
    material_ = nullptr;
    passActive_ = true;
    runStart_ = position_ = Begin(elements);
    try {
        for (const Iterator end = End(elements); position_ != end; ++position_) {
            RenderQueueElement* element = *position_;
            if (Misses(element))
                continue;
            SetLightFilter(element->lightFilter);
            // The effect goes before the technique, because SetTechnique begins its run on
            // effect_.
            SetEffect(element->GetEffect());
            SetTechnique(element->technique);
            SetMaterial(element->GetMaterial());
            if (passActive_)
                element->Render();
        }
        // The marker is no element's effect, so this call closes the last run and draws its
        // further passes while position_ stands at the end.
        SetEffect(&endMarker_);
    } catch (...) {
        // A failed element leaves no effect begun behind it: the pipeline draws again.
        if (effect_ && effect_->IsActive())
            effect_->End();
        // Reset by hand, since SetEffect would first draw the failed run's remaining passes.
        effect_ = nullptr;
        technique_ = nullptr;
        LightFilter::ResetCurrent();
        throw;
    }
    LightFilter::ResetCurrent();
}

template <class Iterator>
void RenderQueueRenderer<Iterator>::SetLightFilter(LightFilter* filter)
{
    if (filter == lightFilter_)
        return;
    if (lightFilter_)
        LightFilter::ResetCurrent();
    lightFilter_ = filter;
    if (filter)
        filter->MakeCurrent();
    // The effect's own parameters may read the lights.
    if (effect_)
        effect_->ApplyParameters();
}

template <class Iterator>
void RenderQueueRenderer<Iterator>::SetEffect(Effect* effect)
{
    if (effect == effect_)
        return;
    // Closing the run needs the old effect, so this comes before effect_ changes.
    SetTechnique(nullptr);
    effect_ = effect;
    if (effect)
        effect->ApplyParameters();
}

template <class Iterator>
void RenderQueueRenderer<Iterator>::SetMaterial(Material* material)
{
    if (material == material_)
        return;
    material_ = material;
    if (material)
        material->Apply();
}

template <class Iterator>
void RenderQueueRenderer<Iterator>::SetTechnique(EffectTechnique* technique)
{
    if (technique == technique_)
        return;
    if (technique_) {
        // The run's further passes, each over the run once more.
        Effect* effect = effect_;
        // For elements A, B, C and a technique of two passes, the first pass was drawn during the
        // visit; here NextPass opens the second, A, B, C are drawn again, and the next call ends
        // the loop. The element at position_ already belongs to the next run and is left out.
        while (effect && effect->NextPass()) {
            for (Iterator it = runStart_; it != position_; ++it) {
                RenderQueueElement* element = *it;
                // An element outside the box was skipped before its technique was looked at, so it
                // may lie within this range without belonging to the run.
                if (Misses(element))
                    continue;
                SetMaterial(element->GetMaterial());
                element->Render();
            }
        }
        if (effect)
            effect->End();
    }
    technique_ = technique;
    // Closing a run leaves the effect's technique as it was: the phases' own materials
    // may share the effect.
    if (effect_ && technique)
        effect_->SetTechnique(technique);
    runStart_ = position_;
    if (technique && effect_) {
        effect_->Begin(false);
        // False for a technique without passes, whose elements are then not drawn.
        passActive_ = effect_->NextPass();
    } else {
        passActive_ = false;
    }
}

// The member templates are defined in this .cpp, so both directions are instantiated here, after
// the specialised Begin and End they use.
template class RenderQueueRenderer<RenderQueueElements::iterator>;
template class RenderQueueRenderer<RenderQueueElements::reverse_iterator>;

void RenderQueue::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"RenderQueue", &x::NewObject<RenderQueue>);
    cls.AddChildHandle(u"SortingAlgorithm", &RenderQueue::sortingAlgorithm_);
}

void RenderQueue::Clear()
{
    RenderQueueElements().swap(elements_);
}

void RenderQueue::Sort()
{
    // Without an algorithm the elements keep the order in which they were added.
    if (sortingAlgorithm_)
        sortingAlgorithm_->Sort(elements_);
}

void RenderQueue::Render(bool reverse)
{
    renderers_[reverse ? 1 : 0]->Render(elements_);
}

void RenderQueue::SetBoxTest(bool on)
{
    // Each renderer has its own copy of the box state, so both are set and either direction culls
    // alike.
    for (RenderQueueRendererBase* renderer : renderers_)
        renderer->SetBoxTest(on);
}

void RenderQueue::SetBox(const x::Box_<float>& box)
{
    for (RenderQueueRendererBase* renderer : renderers_)
        renderer->SetBox(box);
}

} // namespace zo
