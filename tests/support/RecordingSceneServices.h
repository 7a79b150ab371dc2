#pragma once
// Header-only: the suites that use it link the device layer themselves.
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoLightArray.h"
#include "engine/devices/zoSceneHooks.h"
#include "tests/support/RecordingDebugPanel.h"

#include <string>
#include <vector>

namespace test {

// A current scene camera while it lives.
class ScopedCurrentCamera {
public:
    ScopedCurrentCamera() { zo::SetCurrentCameraProbe([] { return true; }); }
    ~ScopedCurrentCamera() { zo::SetCurrentCameraProbe(nullptr); }
};

// The scene's current camera while it lives: its projection and view, every projection
// set, and the device's transforms set from it when a device exists.
class RecordingCamera : public zo::CurrentCamera {
public:
    RecordingCamera() { zo::SetCurrentCamera(this); }
    ~RecordingCamera() override { zo::SetCurrentCamera(nullptr); }
    x::Matrix4x4 GetProjection() const override { return projection; }
    void SetProjection(const x::Matrix4x4& p) override
    {
        projection = p;
        set.push_back(p);
    }
    x::Matrix4x4 GetView() const override { return view; }
    void SetView(const x::Matrix4x4& v) override { view = v; }
    void Apply() override
    {
        ++applied;
        if (zo::GfxDevice* device = zo::GetGfxDevice()) {
            device->state.SetViewMatrix(view);
            device->state.SetProjectionMatrix(projection);
        }
    }

    x::Matrix4x4 projection;
    x::Matrix4x4 view;
    std::vector<x::Matrix4x4> set;
    int applied = 0;
};

// A light array of the scene's light filters: the lights given, in order.
class RecordingLightArray : public zo::LightArray {
public:
    int32_t GetLightCount() const override { return int32_t(lights.size()); }
    const zo::LightInfo& GetLight(int32_t index) const override { return lights.at(size_t(index)); }

    std::vector<zo::LightInfo> lights;
};

} // namespace test
