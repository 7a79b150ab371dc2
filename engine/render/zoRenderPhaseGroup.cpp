/*
 * Lets several phases act as one by passing each call on to the children. Clear, Sort, SetEnabled
 * and SetPipeline treat the group itself first and then its children in list order, while Pass
 * renders the children only.
 */
#include "engine/render/zoRenderPhaseGroup.h"

namespace zo {

void RenderPhaseGroup::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"RenderPhaseGroup", &x::NewObject<RenderPhaseGroup>);
    cls.AddChildHandleList(u"Phases", &RenderPhaseGroup::phases_, &RenderPhaseGroup::AddPhase);
}

void RenderPhaseGroup::Clear()
{
    RenderPhase::Clear();
    for (const x::H<RenderPhase>& phase : phases_)
        phase->Clear();
}

void RenderPhaseGroup::Sort()
{
    RenderPhase::Sort();
    for (const x::H<RenderPhase>& phase : phases_)
        phase->Sort();
}

void RenderPhaseGroup::SetEnabled(bool on)
{
    RenderPhase::SetEnabled(on);
    for (const x::H<RenderPhase>& phase : phases_)
        phase->SetEnabled(on);
}

RenderPhase* RenderPhaseGroup::FindPhase(const std::u16string& name)
{
    if (RenderPhase* self = RenderPhase::FindPhase(name))
        return self;
    // Depth first: the group's own name wins, then the earliest child, nested groups included.
    for (const x::H<RenderPhase>& phase : phases_)
        if (RenderPhase* found = phase->FindPhase(name))
            return found;
    return nullptr;
}

void RenderPhaseGroup::Pass(int32_t)
{
    // Calls Render rather than Pass, so each child still obeys its own enabled flag and runs its
    // own material inside the group's pass.
    for (const x::H<RenderPhase>& phase : phases_)
        phase->Render();
}

void RenderPhaseGroup::SetPipeline(Pipeline* pipeline)
{
    RenderPhase::SetPipeline(pipeline);
    for (const x::H<RenderPhase>& phase : phases_)
        phase->SetPipeline(pipeline);
}

void RenderPhaseGroup::AddPhase(RenderPhase* phase)
{
    if (!phase)
        return;
    phases_.emplace_back(phase);
    phase->SetPipeline(GetPipeline());
}

} // namespace zo
