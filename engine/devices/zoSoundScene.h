#pragma once
#include "base/xColor.h"
#include "base/xVector.h"

#include <string>

namespace zo {

// What the sounds need of the scene and of the debug tools, until those layers take
// these places: the current camera the listener follows, and the debug panel the
// positional sounds draw themselves on. Both are absent (null) while no scene is shown
// or the tools have not enabled the panel.

class SoundCamera {
public:
    virtual ~SoundCamera() = default;
    virtual x::Vector3_<float> GetEyePosition() const = 0;
    virtual x::Vector3_<float> GetTarget() const = 0;
};

class SoundDebugPanel {
public:
    virtual ~SoundDebugPanel() = default;
    virtual void AddText(const std::u16string& line) = 0;
    virtual void DrawText(const x::Vector3_<float>& position, const std::u16string& text) = 0;
    // A circle of that many line pieces about the axis (0 to 2), with a diameter line
    // when asked; nothing for 0 segments.
    virtual void DrawCircle(const x::Vector3_<float>& centre, float radius, int32_t segments, int32_t axis,
                            const x::Color4_<float>& colour, bool diameter) = 0;
};

SoundCamera* GetSoundCamera();
void SetSoundCamera(SoundCamera* camera);
SoundDebugPanel* GetSoundDebugPanel();
void SetSoundDebugPanel(SoundDebugPanel* panel);

} // namespace zo
