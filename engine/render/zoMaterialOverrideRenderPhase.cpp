/*
 * Renders the queue once for each pass of the phase's material. While it does, the phase listens
 * to the device state's OnChange, which a mesh fires after setting its world matrix, and refreshes
 * the effect's instance parameters.
 */
#include "engine/render/zoMaterialOverrideRenderPhase.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoMaterial.h"

namespace zo {

void MaterialOverrideRenderPhase::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MaterialOverrideRenderPhase", &x::NewObject<MaterialOverrideRenderPhase>);
}

void MaterialOverrideRenderPhase::OnStateChange()
{
    Material* material = GetMaterial();
    Effect* effect = material ? material->GetEffect() : nullptr;
    if (!effect)
        return;
    for (const x::H<EffectParam>& parameter : effect->GetParameters())
        if (parameter && parameter->GetScope() == EffectParamScope::Instance)
            parameter->Apply();
    // The handler runs inside an active pass, where new values need a commit to reach the next
    // draw.
    effect->CommitChanges();
}

void MaterialOverrideRenderPhase::Pass(int32_t)
{
    RenderQueue* queue = GetQueue();
    x::H<Material> material(GetMaterial());
    if (queue->IsEmpty() || !material || !material->GetEffect())
        return;
    GfxDevice* device = GetGfxDevice();
    if (device)
        device->state.OnChange.Connect(this, &MaterialOverrideRenderPhase::OnStateChange);
    // Disconnects on a normal return and on an exception alike, so no later state change calls
    // this phase.
    struct Disconnect {
        GfxDevice* device;
        MaterialOverrideRenderPhase* phase;
        ~Disconnect()
        {
            if (device)
                device->state.OnChange.Disconnect(phase, &MaterialOverrideRenderPhase::OnStateChange);
        }
    } disconnect{device, this};
    material->Apply();
    material->GetEffect()->ApplyParameters();
    material->Begin();
    try {
        while (material->NextPass())
            for (RenderQueueElement* element : queue->GetElements())
                element->Render();
    } catch (...) {
        // Closes the effect before the exception goes on, so it is not left begun.
        material->End();
        throw;
    }
    material->End();
}

} // namespace zo
