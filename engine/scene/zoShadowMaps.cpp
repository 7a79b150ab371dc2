// The shadow pass of a light's record: its targets, its cameras and the casters it draws.
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoLightFilter.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoLightInfoExt.h"
#include "engine/scene/zoLightManager.h"
#include "engine/scene/zoScene.h"

#include <cmath>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;

// Clip distances of the shadow cameras: spot and directional lights reach to kFar, cube faces to
// kCubeFar.
constexpr float kNear = 0.1f, kFar = 300.0f, kCubeFar = 200.0f;
// The field of view is 90 degrees. Scaling the projection by 0.9 widens it to about 96 degrees,
// since atan(1 / 0.9) is about 48, so neighbouring faces overlap a little at their seams.
constexpr float kCubeFov = 1.5707964f, kCubeNarrowing = 0.9f;

struct CubeFace {
    V3 direction, up;
    int32_t column, row;
};

// Indexed by the face numbers that CullCubeFaces clears, so the order must stay the same. The two
// y faces take -z as up, because +y would be parallel to their view direction and leave the
// look-at matrix without a sideways axis.
constexpr CubeFace kFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}, 0, 0},  {{-1, 0, 0}, {0, 1, 0}, 0, 1}, {{0, 1, 0}, {0, 0, -1}, 1, 0},
    {{0, -1, 0}, {0, 0, -1}, 1, 1}, {{0, 0, 1}, {0, 1, 0}, 2, 0},  {{0, 0, -1}, {0, 1, 0}, 2, 1},
};

// Changes the current camera itself, so whoever calls this must have saved its matrices;
// RenderShadowMap does so and puts them back.
void ApplyToCamera(const x::Matrix4x4& view, const x::Matrix4x4& projection)
{
    if (Camera* camera = Camera::current.Get()) {
        camera->SetViewProjection(view, projection);
        camera->Apply();
    }
}

} // namespace

// A point light packs its cube faces as cells into one target, so a map size of 512 gives 2048 by
// 1024. Other lights get a square.
void LightInfoExt::CreateShadowMaps()
{
    const int32_t size = int32_t(settings_.shadowMapSize);
    const bool point = light.Type == kPointLight;
    const int32_t width = point ? 4 * size : size, height = point ? 2 * size : size;
    for (int32_t i = 0; i < kShadowMaps; ++i)
        shadowMaps_[i] = new RenderTarget(width, height, i < 5 ? pf::D3DFMT_G16R16 : pf::D3DFORMAT(0));
    // Same size as the targets, because Direct3D 9 needs a depth surface at least as large as the
    // render target it is used with.
    depthBuffer_ = new DepthBuffer(width, height, pf::D3DFORMAT(0));
}

// Draws the light's shadow map with the current camera turned into the light's, then restores that
// camera. With shadows off it releases the first three maps and the depth buffer; the empty first
// map makes the next enabled call create the whole set again.
void LightInfoExt::RenderShadowMap(const V3& eye, const V3& target)
{
    if (!enableShadows_) {
        for (int32_t i = 0; i < 3; ++i)
            shadowMaps_[i] = nullptr;
        depthBuffer_ = nullptr;
        return;
    }
    // Types without a shadow projection draw none.
    if (light.Type != kPointLight && light.Type != kSpotLight && light.Type != kDirectionalLight)
        return;
    GfxDevice* device = GetGfxDevice();
    Camera* camera = Camera::current.Get();
    if (!device || !camera)
        return;
    if (!shadowMaps_[0])
        CreateShadowMaps();
    // Fetched through the scene's light manager and then kept. A light that has no scene yet draws
    // nothing and tries again on the next call.
    if (!shadowPipeline_ && scene_.Get())
        if (LightManager* manager = scene_.Get()->GetLightManager())
            shadowPipeline_ = manager->GetShadowPipeline();
    if (!shadowPipeline_)
        return;
    // Taken before either branch below, since both overwrite the shared camera's matrices.
    const x::Matrix4x4 savedView = camera->GetView(), savedProjection = camera->GetProjection();
    {
        // The two scopes fix the order of clean-up: the pipeline scope ends first, then depth
        // stencil and camera are restored, and the target switcher is destroyed last.
        RenderTargetSwitcher switcher(shadowMaps_[0].GetPtr());
        if (depthBuffer_)
            depthBuffer_->Apply();
        {
            ScopedGlobalPipeline shadowPass(shadowPipeline_);
            if (light.Type == kPointLight) {
                RenderPointShadow(eye);
            } else {
                SetupShadowCamera(eye, target);
                RenderShadowCasters();
            }
        }
        device->RestoreDepthStencil();
        camera->SetViewProjection(savedView, savedProjection);
        camera->Apply();
    }
}

// The hotspot is read in two ways: as the width and height of the view volume for a directional
// light, and as an angle in degrees for a spot light. The combined matrix is kept in shadowMatrix
// before anything is drawn.
void LightInfoExt::SetupShadowCamera(const V3& eye, const V3& target)
{
    x::Matrix4x4 projection;
    if (light.Type == kDirectionalLight)
        projection.SetOrthographic(settings_.hotspot, settings_.hotspot, kNear, kFar);
    else
        projection.SetPerspectiveFov(settings_.hotspot * x::kRadiansPerDegree, 1.0f, kNear, kFar);
    x::Matrix4x4 view;
    view.SetLookAt(eye, target, V3(0, 1, 0));
    settings_.shadowMatrix = view * projection;
    ApplyToCamera(view, projection);
}

void LightInfoExt::RenderShadowCasters()
{
    Pipeline* pipeline = GetGlobalPipeline();
    if (!pipeline)
        return;
    // The pass draws the scene shown now, or the light's own when none is.
    Scene* scene = Scene::current.GetPtr() ? Scene::current.GetPtr() : scene_.Get();
    // Holds a reference for the whole draw, as GetGlobalPipeline is received here as a plain
    // pointer.
    x::H<Pipeline> keep(pipeline);
    x::H<OneLightFilter> filter(new OneLightFilter(this));
    // Emptied before filling so that only this light's casters are drawn, and again after
    // rendering so that the next cube face starts with nothing queued.
    pipeline->Clear();
    pipeline->SetLightFilter(filter.GetPtr());
    if (scene)
        scene->BuildBatch();
    pipeline->Sort();
    pipeline->Render();
    pipeline->Clear();
}

// Culling and the resolution factor both use the viewer's camera, so they must come before the
// first RenderCubeFace, which replaces that camera's matrices.
void LightInfoExt::RenderPointShadow(const V3& eye)
{
    bool faces[6] = {true, true, true, true, true, true};
    Camera* camera = Camera::current.Get();
    const V3 cameraEye = camera ? camera->GetEye() : GetCameraEye();
    if (camera) {
        const x::Matrix4x4 vp = camera->GetView() * camera->GetProjection();
        const pf::D3DVECTOR& c = light.Position;
        // The light's centre as a row vector times view and projection, giving its clip-space
        // position.
        const float px = c.x * vp.m[0][0] + c.y * vp.m[1][0] + c.z * vp.m[2][0] + vp.m[3][0];
        const float py = c.x * vp.m[0][1] + c.y * vp.m[1][1] + c.z * vp.m[2][1] + vp.m[3][1];
        const float pz = c.x * vp.m[0][2] + c.y * vp.m[1][2] + c.z * vp.m[2][2] + vp.m[3][2];
        const float pw = c.x * vp.m[0][3] + c.y * vp.m[1][3] + c.z * vp.m[2][3] + vp.m[3][3];
        // Near zero the division is meaningless, and all six faces are kept.
        if (std::fabs(pw) >= 0.0001f) {
            const float sx = px / pw, sy = py / pw, sz = pz / pw;
            // Faces are culled only when the light's centre is outside the view volume, which in
            // Direct3D is -1..1 in x and y and 0..1 in z. For example, px = 3 with pw = 2 gives
            // 1.5 and leads to culling. A centre in view draws all six.
            if (sx < -1 || sx > 1 || sy < -1 || sy > 1 || sz < 0 || sz > 1)
                CullCubeFaces(faces);
        }
    }
    // Must be set before the loop, because RenderCubeFace works out its cell size from it.
    settings_.zoom = ComputeResolutionFactor(cameraEye);
    for (int32_t f = 0; f < 6; ++f)
        if (faces[f])
            RenderCubeFace(kFaces[f].column, kFaces[f].row, eye, kFaces[f].direction, kFaces[f].up);
}

void LightInfoExt::RenderCubeFace(int32_t column, int32_t row, const V3& eye, const V3& direction, const V3& up)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // The cell's side in pixels. A map size of 512 and a zoom of 0.25 give 128, so the columns
    // start at 0, 128 and 256 and a distant light fills only the upper left of the target.
    const uint32_t b = uint32_t(std::lround(float(settings_.shadowMapSize) * settings_.zoom));
    x::Matrix4x4 projection;
    projection.SetPerspectiveFov(kCubeFov, 1.0f, kNear, kCubeFar);
    projection.m[0][0] *= kCubeNarrowing;
    projection.m[1][1] *= kCubeNarrowing;
    x::Matrix4x4 view;
    view.SetLookAt(eye, eye + direction, up);
    // Overwritten for each face, so during a face's draw it holds that face's matrix and
    // afterwards the last drawn one's.
    settings_.shadowMatrix = view * projection;
    ApplyToCamera(view, projection);
    // The target switch set the device's viewport behind the device record: ask the device.
    pf::D3DVIEWPORT9 current{};
    const Viewport saved = device->GetInterface()->GetViewport(&current) >= 0 ? Viewport(current)
                                                                               : device->currentViewport;
    // Starts as a copy so that the fields not set below keep the saved viewport's values.
    Viewport cell = saved;
    cell.X = uint32_t(column) * b;
    cell.Y = uint32_t(row) * b;
    cell.Width = b;
    cell.Height = b;
    device->SetViewport(cell);
    RenderShadowCasters();
    // Put back after each face, so the next one reads the full viewport again and not this cell.
    device->SetViewport(saved);
}

} // namespace zo
