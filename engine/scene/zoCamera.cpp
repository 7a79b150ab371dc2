/*
 * Keeps a view and a projection together with the eye, target and frustum derived from them, and
 * publishes one camera as the frame's current one. Each setter rederives what depends on its
 * matrix, while the device sees nothing until Apply.
 */
#include "engine/scene/zoCamera.h"

#include "engine/devices/zoGfxDevice.h"

#include <cmath>

namespace zo {

namespace {

bool HasCamera() { return Camera::current.Get() != nullptr; }

void MakeFrameCamera(bool make)
{
    if (make)
        Camera::current = new Camera;
    else
        Camera::current = nullptr;
}

// The program state makes the camera of the frame and drops it with itself.
[[maybe_unused]] const bool kCameraMakerSet = (SetCurrentCameraMaker(&MakeFrameCamera), true);

} // namespace

CurrentCameraHandle Camera::current;

CurrentCameraHandle& CurrentCameraHandle::operator=(Camera* camera)
{
    // The local handle gives a newly made camera its first count and keeps it alive if it is
    // assigned to itself.
    x::H<Camera> keep(camera);
    camera_ = keep;
    SetCurrentCamera(camera);
    SetCurrentCameraProbe(camera ? &HasCamera : nullptr);
    return *this;
}

CurrentCameraHandle::~CurrentCameraHandle()
{
    // Clears the device layer's pointer only if it still means this camera.
    if (GetCurrentCamera() == camera_.GetPtr()) {
        SetCurrentCamera(nullptr);
        SetCurrentCameraProbe(nullptr);
    }
}

Camera::Camera()
{
    projection_.SetPerspectiveFov(0.75f, 0.75f, 0.1f, 10000.0f);
    // The embedded frustum is never deleted through the handle: the camera holds a count.
    frustum_.AddRef();
    TakeEye();
    UpdateFrustum();
}

Camera::~Camera()
{
    frustumHandle_ = nullptr;
}

void Camera::TakeEye()
{
    // The inverse of the view is the camera's own placement: row 3 is its position, row 2 its
    // forward axis. A view that only translates by z = -5 gives eye (0, 0, 5) and target (0, 0,
    // 6).
    x::Matrix4x4 inverse;
    view_.GetInverse(inverse);
    eye_ = {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
    target_ = eye_ + x::Vector3_<float>{inverse.m[2][0], inverse.m[2][1], inverse.m[2][2]};
}

void Camera::SetViewProjection(const x::Matrix4x4& view, const x::Matrix4x4& projection)
{
    view_ = view;
    projection_ = projection;
    TakeEye();
    UpdateFrustum();
}

void Camera::SetView(const x::Matrix4x4& view)
{
    view_ = view;
    TakeEye();
    UpdateFrustum();
}

void Camera::SetProjection(const x::Matrix4x4& projection)
{
    projection_ = projection;
    UpdateFrustum();
}

void Camera::UpdateFrustum()
{
    // A perspective projection has 0 in this element, an orthographic one has 1.
    if (std::fabs(projection_.m[3][3]) < 0.0001f)
        frustum_.SetPerspective(view_, projection_);
    else
        frustum_.SetOrthographic(view_, projection_);
    frustumHandle_ = &frustum_;
}

void Camera::SetFrustum(Frustum* frustum)
{
    if (frustum)
        frustumHandle_ = frustum;
}

void Camera::Apply()
{
    if (GfxDevice* device = GetGfxDevice()) {
        device->state.SetViewMatrix(view_);
        device->state.SetProjectionMatrix(projection_);
    }
}

} // namespace zo
