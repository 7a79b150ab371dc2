/*
 * Carries out one step of the frame. Render wraps the passes of the phase's material around Pass,
 * which draws the queue or a full-screen quad; without a material, Pass runs once as pass 0.
 * Subclasses change what is drawn by overriding Pass and keep the material handling. The name and
 * the pipeline handle are kept in step with the pipeline's table, and stored flags, one a pass,
 * choose the queue's direction.
 */
#include "engine/render/zoRenderPhase.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"

namespace zo {

RenderPhase::RenderPhase() : reverseFlags_(1, 0), queue_(new RenderQueue) {}

RenderPhase::~RenderPhase()
{
    if (Pipeline* pipeline = pipeline_.Get())
        pipeline->UnregisterPhase(this);
}

void RenderPhase::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"RenderPhase", &x::NewObject<RenderPhase>);
    cls.AddProtectedProperty(u"name", &RenderPhase::GetName, &RenderPhase::SetName);
    cls.AddProtectedProperty(u"enabled", &RenderPhase::IsEnabled, &RenderPhase::SetEnabled);
    cls.AddProtectedChildHandle(u"Material", &RenderPhase::GetMaterial, &RenderPhase::SetMaterialObject);
    cls.AddProtectedChildHandle(u"Queue", &RenderPhase::GetQueue, &RenderPhase::SetQueueObject);
}

void RenderPhase::SetQueueObject(RenderQueue* queue)
{
    // A phase always has a queue: dropping the file's one leaves a new empty queue.
    queue_ = queue ? x::H<RenderQueue>(queue) : x::H<RenderQueue>(new RenderQueue);
}

void RenderPhase::Clear() { queue_->Clear(); }

void RenderPhase::Add(RenderQueueElement* element) { queue_->Add(element); }

void RenderPhase::Sort() { queue_->Sort(); }

void RenderPhase::Render()
{
    if (!IsEnabled())
        return;
    const std::u16string sectionName = u"RenderPhase:" + name_;
    PerformanceScope section(sectionName.c_str());
    // The local handle holds one material from Begin to End, even if SetMaterial replaces the
    // member while the passes draw.
    x::H<Material> material = material_;
    if (!material) {
        Pass(0);
        return;
    }
    material->Begin();
    try {
        while (material->NextPass())
            Pass(material->GetPass());
    } catch (...) {
        // The effect is not left begun behind a failure.
        material->End();
        throw;
    }
    material->End();
}

void RenderPhase::SetName(const std::u16string& name)
{
    Pipeline* pipeline = pipeline_.Get();
    // The table slot follows from the name, so the phase has to leave under the old name before
    // name_ changes.
    if (pipeline)
        pipeline->UnregisterPhase(this);
    name_ = name;
    if (pipeline)
        pipeline->RegisterPhase(this);
}

RenderPhase* RenderPhase::FindPhase(const std::u16string& name) { return name == name_ ? this : nullptr; }

void RenderPhase::Pass(int32_t pass)
{
    if (queue_->IsEmpty())
        DrawScreenQuad();
    else
        queue_->Render(IsReversed(pass));
}

void RenderPhase::SetMaterial(Material* material)
{
    material_ = material;
    UpdateReverseFlags();
}

void RenderPhase::OnLoaded() { UpdateReverseFlags(); }

void RenderPhase::SetPipeline(Pipeline* pipeline)
{
    // Setting the same pipeline again leaves the table entry untouched.
    if (pipeline == pipeline_.Get())
        return;
    if (Pipeline* old = pipeline_.Get())
        old->UnregisterPhase(this);
    pipeline_ = pipeline;
    if (pipeline)
        pipeline->RegisterPhase(this);
}

void RenderPhase::UpdateReverseFlags()
{
    // The flags are a snapshot of the technique current now; if the effect changes technique
    // later, this has to run again.
    Effect* effect = material_ ? material_->GetEffect() : nullptr;
    EffectTechnique* technique = effect ? effect->GetCurrentTechnique() : nullptr;
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    if (!technique || !fx) {
        reverseFlags_.assign(1, 0);
        return;
    }
    const pf::D3DXTECHNIQUE_DESC description = effect->GetTechniqueDesc(technique->handle);
    // Starts with every pass forward. With three passes and a true annotation on the second only,
    // the result is {0, 1, 0}, and Pass(1) alone draws the queue backwards.
    reverseFlags_.assign(description.Passes, 0);
    for (uint32_t i = 0; i < description.Passes; ++i) {
        pf::D3DXHANDLE pass = fx->GetPass(technique->handle, i);
        pf::D3DXHANDLE annotation = pass ? fx->GetAnnotationByName(pass, "ReverseRenderOrder") : nullptr;
        if (annotation)
            reverseFlags_[i] = effect->GetBool(annotation) ? 1 : 0;
    }
}

bool RenderPhase::IsReversed(int32_t pass) const
{
    return pass >= 0 && size_t(pass) < reverseFlags_.size() && reverseFlags_[size_t(pass)] != 0;
}

void MeshRenderPhase::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MeshRenderPhase", &x::NewObject<MeshRenderPhase>);
}

void MeshRenderPhase::Pass(int32_t pass)
{
    // The base version would cover the screen with a quad for an empty queue.
    if (!GetQueue()->IsEmpty())
        RenderPhase::Pass(pass);
}

void PostprocessPhase::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PostprocessPhase", &x::NewObject<PostprocessPhase>);
}

void PostprocessPhase::Pass(int32_t) { DrawScreenQuad(); }

} // namespace zo
