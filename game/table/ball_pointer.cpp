#include "game/table/ball_pointer.h"

#include "base/xException.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoNode.h"
#include "game/objects/game_obj_matrix_control.h"

#include <cmath>

namespace g {

namespace {
constexpr float kPointerTwoPi = 6.2831853f;

// Brought back to at most 2 pi by whole turns; a phase that no turn count reaches starts over.
float WrapPointerPhase(float phase)
{
    if (!std::isfinite(phase) || phase > 1000.0f * kPointerTwoPi)
        return 0.0f;
    while (phase > kPointerTwoPi)
        phase -= kPointerTwoPi;
    return phase;
}
}

void BallPointer::Init()
{
    zo::Node* node = GetNode();
    GameObjMatrixControl* control = TakeOverNode(node);
    if (!control)
        throw x::Exception(u"BallPointer node has not matrix control");
    GameObject::Init();
    const x::Matrix4x4 m = control->GetMatrix();
    basePosition = {m.m[3][0], m.m[3][1], m.m[3][2]};
    node->UpdateTransform();
    state = Hidden;
}

void BallPointer::Update()
{
    if (state == NotInitialised)
        return;
    zo::Node* node = GetNode();
    if (state == Shown) {
        // Period comes from the table's data: a period that is not above zero stops the bob.
        if (Period > 0)
            phase = WrapPointerPhase(phase + zo::FrameTime / Period * kPointerTwoPi);
        zo::MatrixC* control = node->GetControl();
        x::Matrix4x4 m = control->GetMatrix();
        m.m[3][0] = basePosition.x;
        m.m[3][1] = basePosition.y + UpOffset + Amplitude * std::sin(phase);
        m.m[3][2] = basePosition.z;
        control->SetMatrix(m);
    }
    node->visible = state == Shown;
}

void BallPointer::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"BallPointer", &x::NewObject<BallPointer>);
    cls.AddPublicProperty(u"UpOffset", &BallPointer::UpOffset);
    cls.AddPublicProperty(u"Period", &BallPointer::Period);
    cls.AddPublicProperty(u"Amplitude", &BallPointer::Amplitude);
}

} // namespace g
