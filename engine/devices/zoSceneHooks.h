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

// The current scene camera's projection, as the tiles of a large screenshot enlarge it.
class CurrentCamera {
public:
    virtual ~CurrentCamera() = default;
    virtual x::Matrix4x4 GetProjection() const = 0;
    virtual void SetProjection(const x::Matrix4x4& projection) = 0;
};

// The camera the scene renders through; null while there is none. The caller keeps it alive.
CurrentCamera* GetCurrentCamera();
void SetCurrentCamera(CurrentCamera* camera);

} // namespace zo
