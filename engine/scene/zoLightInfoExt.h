#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoLightInfo.h"
#include "engine/devices/zoRenderTarget.h"
#include "engine/devices/zoTexture.h"
#include "engine/render/zoLightShadowSource.h"
#include "engine/render/zoPipeline.h"

#include <cstdint>
#include <string>

namespace zo {

class Scene;

// A light node's record: the Direct3D light, its shadow settings, the shadow-map targets
// it renders before the scene is drawn, and the matrix the shadow shaders project with.
class LightInfoExt : public x::ImplementType<LightInfoExt, LightInfo>, public LightShadowSource {
public:
    static constexpr int32_t kShadowMaps = 8;
    static constexpr int32_t kPointLight = 1, kSpotLight = 2, kDirectionalLight = 3;

    LightInfoExt();
    // Shares the maps and the depth buffer; not the scene nor its shadow pipeline.
    LightInfoExt(const LightInfoExt& other);
    LightInfoExt& operator=(const LightInfoExt&) = delete;
    ~LightInfoExt() override;

    static void DescribeClass(x::StdClass& cls);
    x::ManipulatedObject* Clone() const override;

    // The smallest power of two not below it, within 32 and 512 (point) or 2048 (other
    // types); a new size releases the maps, made again at the next shadow render.
    void SetShadowMapSize(uint32_t size);
    uint32_t GetShadowMapSize() const { return settings_.shadowMapSize; }
    void SetPenumbraMin(float value);
    float GetPenumbraMin() const { return settings_.penumbraMin; }
    void SetPenumbraMax(float value);
    float GetPenumbraMax() const { return settings_.penumbraMax; }
    void SetDepthBias(float value);
    float GetDepthBias() const { return settings_.depthBias; }
    void SetSlopeScaleDepthBias(float value);
    float GetSlopeScaleDepthBias() const { return settings_.slopeScaleDepthBias; }
    void SetHotspot(float value) { settings_.hotspot = value; }
    float GetHotspot() const { return settings_.hotspot; }
    void SetLightSize(float value) { settings_.lightSize = value; }
    float GetLightSize() const { return settings_.lightSize; }
    void SetEnableShadows(bool on) { enableShadows_ = on; }
    bool GetEnableShadows() const { return enableShadows_; }
    // A texture inside the data roots; an empty name (or a refused one) leaves none.
    void SetShadowMapMask(const std::u16string& name);
    std::u16string GetShadowMapMaskName() const;

    RenderTarget* GetShadowMap(int32_t index) const override;
    const x::Matrix4x4& GetShadowMatrix() const { return settings_.shadowMatrix; }
    float GetResolutionFactor() const { return settings_.zoom; }
    Texture* GetShadowMapMask() const { return mask_.GetPtr(); }
    DepthBuffer* GetDepthBuffer() const { return depthBuffer_.GetPtr(); }

    // What the shadow rows of the effect parameters read.
    const LightShadowSettings& GetShadowSettings() const override { return settings_; }
    pf::IDirect3DBaseTexture9* GetShadowMapTexture(int32_t index) const override;
    pf::IDirect3DBaseTexture9* GetShadowMask() const override;

    // The same scene keeps its handle; any call drops the cached shadow pipeline.
    void SetScene(Scene* scene);
    Scene* GetScene() const { return scene_.Get(); }

    // Once a frame, before the scene is drawn, by the owning light.
    void RenderShadowMap(const x::Vector3_<float>& eye, const x::Vector3_<float>& target);
    void CreateShadowMaps();
    void ReleaseShadowMaps();
    void SetupShadowCamera(const x::Vector3_<float>& eye, const x::Vector3_<float>& target);
    void RenderShadowCasters();
    void RenderPointShadow(const x::Vector3_<float>& eye);
    void RenderCubeFace(int32_t column, int32_t row, const x::Vector3_<float>& eye, const x::Vector3_<float>& direction,
                        const x::Vector3_<float>& up);
    // The share of the map size a point light's face gets: 1 with the eye in its cube,
    // else the cube's half-diagonal over its distance, within 1/16 and 1.
    float ComputeResolutionFactor(const x::Vector3_<float>& cameraEye) const;
    // Clears the flag of each cube face (+X, -X, +Y, -Y, +Z, -Z) whose pyramid from the
    // light's centre lies apart from the camera's view hull.
    void CullCubeFaces(bool faces[6]) const;

private:
    x::H<RenderTarget> shadowMaps_[kShadowMaps];
    x::H<DepthBuffer> depthBuffer_;
    bool enableShadows_ = false;
    LightShadowSettings settings_;
    x::H<Texture> mask_;
    x::WH<Scene> scene_;
    x::H<Pipeline> shadowPipeline_;
};

} // namespace zo
