/*
 * Lets a group stand in for its members: position, exclusion and drawing all come from walking the
 * weak handles and skipping those whose element has died. A single element finds its effect
 * through its material.
 */
#include "engine/render/zoRenderQueueElement.h"

#include "engine/render/zoMaterial.h"

namespace zo {

void RenderQueueElement::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"RenderQueueElement", &x::NewObject<RenderQueueElement>);
}

Effect* RenderQueueElement::GetEffect()
{
    Material* material = GetMaterial();
    return material ? material->GetEffect() : nullptr;
}

x::Vector3_<float> RenderQueueElementGroup::GetPosition()
{
    x::Vector3_<float> sum(0, 0, 0);
    int32_t live = 0;
    for (const x::WH<RenderQueueElement>& member : members_)
        if (RenderQueueElement* element = member.Get()) {
            const x::Vector3_<float> p = element->GetPosition();
            sum = x::Vector3_<float>(sum.x + p.x, sum.y + p.y, sum.z + p.z);
            ++live;
        }
    // Dead members count neither in the sum nor in the divisor, so live ones at x = 2 and x = 6
    // beside a dead one give 4. Without this test an empty group would divide by zero.
    if (live == 0)
        return {0, 0, 0};
    return {sum.x / float(live), sum.y / float(live), sum.z / float(live)};
}

void RenderQueueElementGroup::SetExcluded(bool on)
{
    for (const x::WH<RenderQueueElement>& member : members_)
        if (RenderQueueElement* element = member.Get())
            element->SetExcluded(on);
}

void RenderQueueElementGroup::Render()
{
    for (const x::WH<RenderQueueElement>& member : members_)
        if (RenderQueueElement* element = member.Get())
            element->Render();
}

} // namespace zo
