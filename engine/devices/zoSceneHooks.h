#pragma once
#include "base/xMatrix.h"

#include <string>

namespace zo {

// What the device layer asks of the scene and the tools above it, which fill these in
// when they exist: whether a camera is current, and the debug panel's text lines.
class DebugPanel {
public:
    virtual ~DebugPanel() = default;
    virtual void AddText(const std::u16string& line) = 0;
};

// The panel while the tools show it; null otherwise. The caller keeps it alive.
DebugPanel* GetDebugPanel();
void SetDebugPanel(DebugPanel* panel);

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
