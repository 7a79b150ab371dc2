#pragma once
#include "engine/devices/zoRenderTarget.h"
#include "engine/render/zoCameraGenerator.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoMeshInstanceGroupParent.h"
#include "engine/render/zoRenderQueueElement.h"

#include <cstdint>
#include <string>

namespace zo {

class Pipeline;

// A texture the parameter renders itself, for the objects that own a copy of it: the
// scene through its own pipeline (a cube map of the surroundings, one face after the
// other as the distance to the camera allows), or a mesh instance of its own drawn with
// an effect of its own.
class EffectDynamicTextureParam : public x::ImplementType<EffectDynamicTextureParam, EffectParam>, public Renderable {
public:
    static constexpr float kDefaultMinDistance = 5.0f;
    static constexpr float kDefaultMaxDistance = 100.0f;
    // A range narrower than this refreshes nothing by distance.
    static constexpr float kSmallestRange = 0.0001f;

    EffectDynamicTextureParam();
    EffectDynamicTextureParam(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description,
                              const std::u16string& pipelineFile, const std::u16string& effectName);
    // Settings copied, a new random budget; inert until prepared.
    EffectDynamicTextureParam(const EffectDynamicTextureParam& other);
    ~EffectDynamicTextureParam() override;

    static void DescribeClass(x::StdClass& cls);

    void Apply() override;
    // The owner joins the objects the texture is rendered for; the first one makes the
    // render target (and in mesh mode the mesh instance).
    void Prepare(x::ManipulatedObject* owner) override;
    EffectParam* Clone() const override { return new EffectDynamicTextureParam(*this); }
    // At most once a program frame.
    void Render() override;

    BaseRenderTarget* GetRenderTarget() const { return target_.GetPtr(); }
    Pipeline* GetPipeline() const { return pipeline_.GetPtr(); }
    CameraGenerator* GetCameraGenerator() const { return camera_.GetPtr(); }
    RenderQueueElement* GetMeshInstance() const { return meshInstance_.GetPtr(); }
    MeshInstanceGroupParent* GetGroupParent() const { return groupParent_.GetPtr(); }
    RenderQueueElementGroup* GetGroup() const { return group_.GetPtr(); }
    const std::u16string& GetEffectName() const { return effectName_; }
    float GetBudget() const { return budget_; }
    void SetBudget(float budget) { budget_ = budget; }
    uint32_t GetFace() const { return face_; }
    float GetFramesPerFace() const { return framesPerFace_; }
    float GetMinDistance() const { return minDistance_; }
    float GetMaxDistance() const { return maxDistance_; }
    float GetDistanceFactor() const { return distanceFactor_; }

private:
    void UpdateDistanceFactor();
    void BuildMeshInstance(x::ManipulatedObject* owner);
    void RenderMesh();
    void RenderScene();

    x::H<BaseRenderTarget> target_;
    std::u16string effectName_;
    x::H<Pipeline> pipeline_;
    x::H<RenderQueueElement> meshInstance_;
    x::H<RenderQueueElementGroup> group_;
    x::H<MeshInstanceGroupParent> groupParent_;
    x::H<CameraGenerator> camera_;
    uint32_t lastFrame_ = 0;
    uint32_t face_ = 0;
    float budget_ = 0;
    float framesPerFace_ = 1.0f;
    float minDistance_ = kDefaultMinDistance;
    float maxDistance_ = kDefaultMaxDistance;
    float distanceFactor_ = 1.0f / (kDefaultMaxDistance - kDefaultMinDistance);
    bool registered_ = false;
    bool groupFilled_ = false;
};

} // namespace zo
