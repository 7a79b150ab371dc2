/*
 * Lends the current camera to the rendering of a cube map. Begin saves the camera's matrices and
 * keeps the viewpoint, SetFace installs one face's view, and End puts the saved matrices back.
 * There is room for one saved pair, so each Begin needs its End before the next Begin.
 */
#include "engine/render/zoCameraGenerator.h"

#include "engine/devices/zoGfxDeviceState.h"
#include "engine/devices/zoSceneHooks.h"

namespace zo {

void CameraGenerator::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"CameraGenerator"); }

void CubemapCameraGenerator::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"CubemapCameraGenerator", &x::NewObject<CubemapCameraGenerator>);
}

void CubemapCameraGenerator::Begin(const x::Vector3_<float>& position)
{
    if (CurrentCamera* camera = GetCurrentCamera()) {
        savedView_ = camera->GetView();
        savedProjection_ = camera->GetProjection();
    }
    position_ = position;
}

void CubemapCameraGenerator::SetFace(int32_t face)
{
    CurrentCamera* camera = GetCurrentCamera();
    if (!camera)
        return;
    x::Matrix4x4 projection;
    // The aspect ratio of 1 and the 90-degree angle make neighbouring faces meet exactly at the
    // cube's edges.
    projection.SetPerspectiveFov(kFieldOfView, 1.0f, kNear, kFar);
    camera->SetProjection(projection);
    // A negative face counts round from the last one.
    camera->SetView(GetCubeFaceViewMatrix(((face % 6) + 6) % 6, position_));
    camera->Apply();
}

void CubemapCameraGenerator::End()
{
    if (CurrentCamera* camera = GetCurrentCamera()) {
        camera->SetProjection(savedProjection_);
        camera->SetView(savedView_);
        camera->Apply();
    }
}

} // namespace zo
