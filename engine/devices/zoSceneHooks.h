#pragma once
#include "base/xMatrix.h"
#include "engine/scene/sff/zoDebugPanel.h"

#include <string>

namespace zo {

// What the device layer asks of the scene above it, which fills these in when it exists;
// the tools' debug panel is the scene layer's own (zoDebugPanel.h).
using CurrentCameraProbe = bool (*)();
// Whether a scene camera is current; false while no probe is set.
bool HasCurrentCamera();
void SetCurrentCameraProbe(CurrentCameraProbe probe);

// The current scene camera: its projection, as the tiles of a large screenshot enlarge
// it, and its view, as the faces of a cube map turn it.
class CurrentCamera {
public:
    virtual ~CurrentCamera() = default;
    virtual x::Matrix4x4 GetProjection() const = 0;
    virtual void SetProjection(const x::Matrix4x4& projection) = 0;
    virtual x::Matrix4x4 GetView() const = 0;
    virtual void SetView(const x::Matrix4x4& view) = 0;
    // Sets the device's view and projection transforms from the camera.
    virtual void Apply() = 0;
};

// The camera the scene renders through; null while there is none. The caller keeps it alive.
CurrentCamera* GetCurrentCamera();
void SetCurrentCamera(CurrentCamera* camera);

// Makes (true) or drops (false) the camera of the frame; the scene layer sets it, the
// program state calls it on construction and destruction.
using CurrentCameraMaker = void (*)(bool make);
void SetCurrentCameraMaker(CurrentCameraMaker maker);
void MakeCurrentCamera(bool make);

// The scene shown now, which adds its visible elements to the global pipeline.
class CurrentScene {
public:
    virtual ~CurrentScene() = default;
    virtual void BuildBatch() = 0;
};

// Null while no scene is shown. The caller keeps it alive.
CurrentScene* GetCurrentScene();
void SetCurrentScene(CurrentScene* scene);

} // namespace zo
