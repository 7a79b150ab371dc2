/*
 * Draws the queued elements once per light of the pipeline and lets the blend unit combine the
 * results in the render target. Pass puts the lights one at a time into the filter that Add gave
 * to the elements, so each draw finds a single light there. Two virtual functions choose how the
 * first and the later lights blend, and the alpha-blended phase differs in those alone.
 */
#include "engine/render/zoMeshLightingRenderPhase.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"
#include "engine/render/zoPipeline.h"

namespace zo {

namespace {

void SetState(pf::D3DRENDERSTATETYPE state, uint32_t value)
{
    if (GfxDevice* device = GetGfxDevice())
        SetLastDXResult(device->GetInterface()->SetRenderState(state, value));
}

} // namespace

MeshLightingRenderPhase::MeshLightingRenderPhase() : filter_(new AllLightFilter) {}

void MeshLightingRenderPhase::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MeshLightingRenderPhase", &x::NewObject<MeshLightingRenderPhase>);
}

void MeshLightingRenderPhase::Add(RenderQueueElement* element)
{
    // Pipeline::Add has already put its current filter on the element, so the phase's own filter
    // has to be set here to replace it.
    RenderPhase::Add(element);
    element->lightFilter = filter_.GetPtr();
}

MeshLightingRenderPhase::Blend MeshLightingRenderPhase::FirstLightBlend() const
{
    return {0, pf::D3DBLEND_ONE, pf::D3DBLEND_ZERO};
}

MeshLightingRenderPhase::Blend MeshLightingRenderPhase::FurtherLightBlend() const
{
    return {1, pf::D3DBLEND_ONE, pf::D3DBLEND_ONE};
}

void MeshLightingRenderPhase::Pass(int32_t pass)
{
    RenderQueue* queue = GetQueue();
    if (queue->IsEmpty())
        return;
    // Gives the reference below something to bind to when the phase has no pipeline.
    static const std::vector<PipelineLight*> kNoLights;
    Pipeline* pipeline = GetPipeline();
    const std::vector<PipelineLight*>& lights = pipeline ? pipeline->GetLights() : kNoLights;
    const bool reverse = IsReversed(pass);
    auto apply = [](const Blend& blend, bool first) {
        SetState(pf::D3DRS_ALPHABLENDENABLE, blend.enable);
        // The first light of the plain phase only switches blending off.
        if (blend.enable || !first) {
            SetState(pf::D3DRS_SRCBLEND, blend.source);
            SetState(pf::D3DRS_DESTBLEND, blend.destination);
        }
    };
    // The first light is drawn without the box test because it also lays down the base that later
    // lights add to; an element outside its box would otherwise be missing. Without lights nothing
    // is drawn.
    if (!lights.empty()) {
        apply(FirstLightBlend(), true);
        queue->SetBoxTest(false);
        filter_->AddLight(lights.front());
        queue->Render(reverse);
        // Emptied after each draw, so that the next AddLight leaves exactly one light in the
        // filter.
        filter_->Clear();
    }
    apply(FurtherLightBlend(), false);
    queue->SetBoxTest(true);
    for (size_t i = 1; i < lights.size(); ++i) {
        filter_->AddLight(lights[i]);
        queue->SetBox(lights[i]->GetLightBounds());
        queue->Render(reverse);
        filter_->Clear();
    }
    SetState(pf::D3DRS_ALPHABLENDENABLE, 0);
}

void AlphablendMeshLightingRenderPhase::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AlphablendMeshLightingRenderPhase", &x::NewObject<AlphablendMeshLightingRenderPhase>);
}

AlphablendMeshLightingRenderPhase::Blend AlphablendMeshLightingRenderPhase::FirstLightBlend() const
{
    return {1, pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA};
}

AlphablendMeshLightingRenderPhase::Blend AlphablendMeshLightingRenderPhase::FurtherLightBlend() const
{
    // The target keeps its full value here. With alpha 0.25 the first light leaves 0.75 of the
    // background, and each later one adds 0.25 of its colour without dimming the background again.
    return {1, pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_ONE};
}

} // namespace zo
