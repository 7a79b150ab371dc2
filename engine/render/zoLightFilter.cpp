/*
 * Collects the lights that may act on a group of objects and makes them the device's current set.
 * AddLight asks the virtual Accepts, so the derived filters change the choice without touching the
 * collecting. The usual order in a frame is Clear, AddLight for the candidates, SortByDistance,
 * then MakeCurrent.
 */
#include "engine/render/zoLightFilter.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/render/zoEffectFunctionParam.h"

#include <algorithm>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;

// The last row of the inverse view is the eye in world space: a view that only moves the world by
// (0, 0, 5) gives (0, 0, -5).
V3 EyeOfView(const x::Matrix4x4& view)
{
    const x::Matrix4x4 inverse = InverseOf(view);
    return {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
}

float SquaredDistance(const V3& a, const pf::D3DVECTOR& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// Squared distances order lights just as real ones do and save the root. The strict comparison
// makes equal distances false both ways, which std::stable_sort requires. Neither light may be
// null.
bool CloserTo(const V3& eye, const LightInfo* a, const LightInfo* b)
{
    return SquaredDistance(eye, a->light.Position) < SquaredDistance(eye, b->light.Position);
}

bool LightFilter::Accepts(const PipelineLight* light) const
{
    if (!light || !light->IsLightActive())
        return false;
    // With no groups listed, the filter accepts no light.
    return std::find(groups.begin(), groups.end(), light->GetLightGroup()) != groups.end();
}

bool AllLightFilter::Accepts(const PipelineLight* light) const { return light && light->IsLightActive(); }

bool OneLightFilter::Accepts(const PipelineLight* light) const
{
    return light && light->IsLightActive() && record_ && light->GetLightRecord() == record_;
}

void LightFilter::AddLight(PipelineLight* light)
{
    if (Accepts(light))
        array_.Add(light->GetLightRecord());
}

// The device keeps a plain pointer to this filter's array, so the filter must outlive its time as
// the current one.
void LightFilter::MakeCurrent()
{
    if (GfxDevice* device = GetGfxDevice())
        device->state.currentLights = &array_;
}

void LightFilter::ResetCurrent()
{
    if (GfxDevice* device = GetGfxDevice())
        device->state.currentLights = &device->state.defaultLights;
}

// Works out the eye anew on each call, which inverts a matrix; a sort should fetch the eye once
// and use CloserTo.
bool LightFilter::CloserToCamera(const LightInfo* a, const LightInfo* b)
{
    return CloserTo(GetCameraEye(), a, b);
}

V3 GetCameraEye()
{
    if (CurrentCamera* camera = GetCurrentCamera())
        return EyeOfView(camera->GetView());
    GfxDevice* device = GetGfxDevice();
    return device ? EyeOfView(device->state.view) : V3{0, 0, 0};
}

} // namespace zo
