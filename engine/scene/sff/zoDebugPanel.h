#pragma once
#include "base/xColor.h"
#include "base/xContext.h"
#include "base/xMatrix.h"
#include "base/xVector.h"

#include <string>
#include <vector>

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

// A box's twelve edges for this frame, with or without a panel: queued here and drawn
// through the line renderer after the scene pass, which takes the queue.
void DebugDrawBox(const x::Vector3_<float>& min, const x::Vector3_<float>& max, const x::Color4_<float>& colour);
// One line for this frame, queued with the boxes: a line drawn while the scene's batch is
// built would lie under the scene that the pipeline draws after it.
void QueueWorldLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to, const x::Color4_<float>& colour);

struct DebugLine {
    x::Vector3_<float> from, to;
    x::Color4_<float> colour;
};
// The lines queued since the last take; the queue is empty afterwards.
std::vector<DebugLine> TakeDebugLines();

} // namespace zo
