#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/scene/zoFrustum.h"

namespace zo {

class Camera;

// The camera of the frame. Assigning it also makes it the device layer's current camera,
// so the screenshot tiles and cube-map faces turn the same camera the nodes test against.
class CurrentCameraHandle {
public:
    CurrentCameraHandle& operator=(Camera* camera);
    CurrentCameraHandle& operator=(const x::H<Camera>& camera) { return *this = camera.GetPtr(); }
    ~CurrentCameraHandle();
    Camera* Get() const { return camera_.GetPtr(); }
    Camera* operator->() const { return camera_.Get(); }
    explicit operator bool() const { return camera_.GetPtr() != nullptr; }

private:
    x::H<Camera> camera_;
};

// View and projection, the eye and target taken from the view, and a frustum rebuilt on
// every change of either matrix.
class Camera : public x::RefCount, public CurrentCamera {
public:
    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    static CurrentCameraHandle current;

    void SetViewProjection(const x::Matrix4x4& view, const x::Matrix4x4& projection);
    void SetView(const x::Matrix4x4& view) override;
    void SetProjection(const x::Matrix4x4& projection) override;
    void UpdateFrustum();
    // Nodes are tested against this frustum until the next UpdateFrustum; null is ignored.
    void SetFrustum(Frustum* frustum);
    // The matrices reach the device only here.
    void Apply() override;

    x::Matrix4x4 GetView() const override { return view_; }
    x::Matrix4x4 GetProjection() const override { return projection_; }
    const x::Vector3_<float>& GetEye() const { return eye_; }
    const x::Vector3_<float>& GetTarget() const { return target_; }
    Frustum* GetFrustum() const { return frustumHandle_.GetPtr(); }
    Frustum& GetOwnFrustum() { return frustum_; }

private:
    void TakeEye();

    x::Matrix4x4 view_;
    x::Matrix4x4 projection_;
    x::Vector3_<float> eye_;
    x::Vector3_<float> target_;
    Frustum frustum_;
    x::H<Frustum> frustumHandle_;
};

} // namespace zo
