/*
 * Keeps a texture parameter filled by rendering into it. The constructor loads the pipeline and
 * reads the annotations, Prepare registers the object with the renderer, collects owners in a
 * group and makes the target, Render refreshes that target, and Apply hands its texture to the
 * effect. The mode follows from pipeline_: with one, RenderScene draws the scene face by face on a
 * budget; without one, Prepare builds a mesh instance and RenderMesh draws it. Until Prepare has
 * run there is neither group nor target, so Render draws nothing and Apply sets nothing.
 */
#include "engine/render/zoEffectDynamicTextureParam.h"

#include "base/xException.h"
#include "base/xPath.h"
#include "base/xRand.h"
#include "base/xReflection.h"
#include "base/xScopeExit.h"
#include "base/xStr.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectRenderTarget.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderer.h"

#include <memory>

namespace zo {

namespace {

// A random phase in [0, 1], so that several textures do not all render in one frame.
float RandomPhase() { return x::Rand::Shared().NextUnit(); }

} // namespace

EffectDynamicTextureParam::EffectDynamicTextureParam() : budget_(RandomPhase()) {}

EffectDynamicTextureParam::EffectDynamicTextureParam(Effect* effect, pf::D3DXHANDLE handle,
                                                     const pf::D3DXPARAMETER_DESC&,
                                                     const std::u16string& pipelineFile,
                                                     const std::u16string& effectName)
    : x::ImplementType<EffectDynamicTextureParam, EffectParam>(effect, handle), effectName_(effectName),
      budget_(RandomPhase())
{
    // A pipeline that fails to load is logged and leaves pipeline_ empty, so Prepare later builds
    // a mesh instance instead.
    if (!pipelineFile.empty()) {
        try {
            pipeline_ = LoadPipeline(pipelineFile);
        } catch (const x::Exception& e) {
            ProgramLog(u"^1" + e.GetText() + u"\n");
        }
    }
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    if (!fx)
        return;
    // The annotation holds the front of a class name: "Cube" would ask for "CubeCameraGenerator".
    // An object of another class fails the cast and leaves camera_ null, which RenderScene allows
    // for.
    if (const pf::D3DXHANDLE camera = TypedAnnotation(fx, handle, "Camera", pf::D3DXPT_STRING)) {
        const std::u16string name = effect->GetString(camera) + u"CameraGenerator";
        x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(name));
        camera_ = x::DynamicCast<CameraGenerator>(made.GetPtr());
        if (!camera_)
            ProgramLog(u"^1" + name + u": no camera generator\n");
    }
    if (const pf::D3DXHANDLE frames = TypedAnnotation(fx, handle, "FramesPerFace", pf::D3DXPT_FLOAT)) {
        framesPerFace_ = effect->GetFloat(frames);
        const int32_t faces = target_ ? target_->GetFaceCount() : 1;
        // The budget starts at one to two faces' worth: FramesPerFace 4 gives 4 to 8.
        budget_ = (float(faces) + RandomPhase()) * framesPerFace_;
    }
    if (const pf::D3DXHANDLE least = TypedAnnotation(fx, handle, "MinDistance", pf::D3DXPT_FLOAT))
        minDistance_ = effect->GetFloat(least);
    if (const pf::D3DXHANDLE most = TypedAnnotation(fx, handle, "MaxDistance", pf::D3DXPT_FLOAT))
        maxDistance_ = effect->GetFloat(most);
    UpdateDistanceFactor();
}

// Target, group, mesh instance and both flags keep their defaults, so a clone registers itself in
// its own Prepare and its destructor never removes a registration it did not make.
EffectDynamicTextureParam::EffectDynamicTextureParam(const EffectDynamicTextureParam& other)
    : x::ImplementType<EffectDynamicTextureParam, EffectParam>(other), Renderable(other),
      effectName_(other.effectName_), pipeline_(other.pipeline_), camera_(other.camera_), face_(other.face_),
      budget_(RandomPhase()), framesPerFace_(other.framesPerFace_), minDistance_(other.minDistance_),
      maxDistance_(other.maxDistance_), distanceFactor_(other.distanceFactor_)
{
}

EffectDynamicTextureParam::~EffectDynamicTextureParam()
{
    if (registered_)
        GetRenderer()->RemoveRenderable(this);
}

void EffectDynamicTextureParam::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectDynamicTextureParam", &x::NewObject<EffectDynamicTextureParam>);
}

void EffectDynamicTextureParam::UpdateDistanceFactor()
{
    // The defaults 5 and 100 give 1/95. A tiny or negative range gives 0 instead of a division by
    // almost nothing, and then only distances below minDistance_ add to the budget.
    const float range = maxDistance_ - minDistance_;
    distanceFactor_ = range > kSmallestRange ? 1.0f / range : 0.0f;
}

void EffectDynamicTextureParam::Apply()
{
    if (target_ && GetEffect())
        GetEffect()->SetTexture(GetHandle(), target_->GetTexture());
}

void EffectDynamicTextureParam::Prepare(x::ManipulatedObject* owner)
{
    if (!registered_) {
        group_ = new RenderQueueElementGroup;
        GetRenderer()->AddRenderable(this);
        registered_ = true;
    }
    auto* element = x::DynamicCast<RenderQueueElement>(owner);
    if (groupFilled_) {
        if (element)
            group_->Add(element);
        return;
    }
    if (!pipeline_)
        BuildMeshInstance(owner);
    target_ = MakeEffectRenderTarget(GetEffect(), GetHandle());
    // Only an owner that is a RenderQueueElement completes the setup; after any other, the next
    // Prepare makes the target again.
    if (element) {
        group_->Add(element);
        groupFilled_ = true;
    }
}

void EffectDynamicTextureParam::BuildMeshInstance(x::ManipulatedObject* owner)
{
    x::H<Effect> effect;
    if (x::file::CheckDataName(effectName_))
        LoadEffect(effect, effectName_, false, true);
    else
        ProgramLog(u"^1Effect " + effectName_ + u": the name leaves the data folders\n");
    x::H<Material> material(new Material);
    material->SetEffect(effect);
    auto* element = x::DynamicCast<RenderQueueElement>(owner);
    if (Material* ownerMaterial = element ? element->GetMaterial() : nullptr)
        material->CopyMatchingParams(*ownerMaterial);
    groupParent_ = new MeshInstanceGroupParent;
    // Without a maker meshInstance_ stays empty, and since pipeline_ is empty here too, Render
    // then does nothing.
    MeshInstanceMaker maker = GetMeshInstanceMaker();
    meshInstance_ = maker ? maker(material.GetPtr(), groupParent_.GetPtr()) : x::H<RenderQueueElement>();
}

void EffectDynamicTextureParam::Render()
{
    Program* program = GetProgram();
    const uint32_t frame = program ? program->frameCount : 0;
    // lastFrame_ starts at 0, so nothing is rendered in frame 0 or without a program. It is
    // updated before the rendering starts, so a nested call in the same frame also returns here.
    if (lastFrame_ >= frame)
        return;
    lastFrame_ = frame;
    if (meshInstance_)
        RenderMesh();
    else if (pipeline_)
        RenderScene();
}

void EffectDynamicTextureParam::RenderMesh()
{
    if (!target_ || !group_)
        return;
    RenderTargetSwitcher switcher(target_.GetPtr());
    groupParent_->SetTranslation(group_->GetPosition());
    if (Pipeline* pipeline = GetGlobalPipeline())
        pipeline->RenderElement(meshInstance_.GetPtr());
}

void EffectDynamicTextureParam::RenderScene()
{
    PerformanceScope section(u"EffectDynamicTextureParam::RenderScene");
    if (!group_)
        return;
    const x::Vector3_<float> position = group_->GetPosition();
    x::Vector3_<float> apart = GetCameraEye();
    apart -= position;
    const float distance = apart.Length();
    // The budget grows by 1 a frame when near and by a falling share up to maxDistance_. With the
    // defaults, a distance of 52.5 adds (100 - 52.5) / 95 = 0.5, so at one frame per face a face
    // is due every second frame.
    if (distance < minDistance_)
        budget_ += 1.0f;
    else if (distance < maxDistance_)
        budget_ += (maxDistance_ - distance) * distanceFactor_;
    if (!target_ || budget_ < framesPerFace_)
        return;

    ScopedGlobalPipeline swap(pipeline_);
    RenderTargetSwitcher switcher(nullptr);
    group_->SetExcluded(true);
    if (camera_)
        camera_->Begin(position);
    // Locals are undone in reverse order, also when rendering throws: the camera ends and the
    // group is readmitted first, then the switcher goes, then the pipeline swap.
    x::ScopeExit restore([this] {
        if (camera_)
            camera_->End();
        group_->SetExcluded(false);
    });
    // At least one face keeps the modulo valid, and a face_ left over from a target with more
    // faces is brought back into range.
    const uint32_t faces = uint32_t(std::max(1, target_->GetFaceCount()));
    face_ %= faces;
    const uint32_t first = face_;
    // Each face costs framesPerFace_, and the remainder carries over to later frames. The clears
    // on both sides keep one face's batch out of the next.
    while (framesPerFace_ <= budget_) {
        if (camera_)
            camera_->SetFace(int32_t(face_));
        target_->SetFace(int32_t(face_));
        target_->SetAsRenderTarget(0);
        pipeline_->Clear();
        if (CurrentScene* scene = GetCurrentScene())
            scene->BuildBatch();
        pipeline_->Sort();
        pipeline_->Render();
        pipeline_->Clear();
        face_ = (face_ + 1) % faces;
        budget_ -= framesPerFace_;
        // Back at the first face, every face has been drawn once. With six faces at cost 1, a
        // budget of 8.5 leaves 2.5, which is dropped, while 6.5 leaves 0.5, which is kept. This
        // exit also ends the loop when framesPerFace_ is 0 and the budget never shrinks.
        if (face_ == first) {
            // A full turn in one frame: what is left would only turn again.
            if (budget_ > framesPerFace_)
                budget_ = 0;
            break;
        }
    }
}

} // namespace zo
