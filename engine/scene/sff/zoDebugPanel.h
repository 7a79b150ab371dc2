#pragma once
#include "base/xColor.h"
#include "base/xContext.h"
#include "base/xMatrix.h"
#include "base/xVector.h"

#include <string>

namespace zo {

// What the scene layer needs of the tools' debug panel: text lines and 3D labels for the
// current frame, 3D lines drawn later through the line renderer, and solid shapes (a
// sphere, a box, a cylinder placed by a world matrix) queued on the render pipeline. There
// is no panel until the tools install one; every caller tests for it.
class DebugPanel : public x::Context {
public:
    virtual void AddText(const std::u16string& text) = 0;
    virtual void AddLabel(const x::Vector3_<float>& point, const std::u16string& text) = 0;
    virtual void AddLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to,
                         const x::Color4_<float>& colour) = 0;
    virtual void AddSphere(float radius, const x::Matrix4x4& world, const x::Color4_<float>& colour) = 0;
    // The box hangs below its matrix's origin: its top face lies at y = 0.
    virtual void AddBox(const x::Vector3_<float>& size, const x::Matrix4x4& world,
                        const x::Color4_<float>& colour) = 0;
    // The cylinder stands on the y axis, centred on its matrix's origin.
    virtual void AddCylinder(float radius, float height, const x::Matrix4x4& world,
                             const x::Color4_<float>& colour) = 0;
};

// The installed panel, not owned: null until the tools (or a test) install one.
DebugPanel* GetDebugPanel();
void SetDebugPanel(DebugPanel* panel);

} // namespace zo
