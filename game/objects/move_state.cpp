#include "game/objects/move_state.h"

#include "base/xException.h"
#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoSplineNode.h"
#include "script/console/zoConsolePrint.h"

#include <cmath>

namespace g {

namespace {
// The step with which a spline child is sampled into its broken line.
constexpr float kSplineStep = 0.1f;
// How close to the end a single pass counts as finished.
constexpr float kEndTolerance = 0.0001f;
} // namespace

void MoveState::DescribeClass(x::StdClass& cls) { cls.Register(u"MoveState", &x::NewObject<MoveState>); }

void MoveBySplineState::Bind(zo::Node* node)
{
    if (!node)
        return;
    for (const x::H<zo::Node>& child : node->GetChildren()) {
        auto* splineNode = x::DynamicCast<zo::SplineNode>(child.GetPtr());
        if (!splineNode)
            continue;
        try {
            if (zo::Spline* line = splineNode->BuildBrokenLine(kSplineStep))
                splines_.emplace_back(line);
        } catch (const x::Exception& error) {
            zo::ConsolePrint(u"^3MoveBySplineState: no broken line for " + child->maxName + u": " + error.GetText());
        }
    }
}

zo::Spline* MoveBySplineState::CurrentSpline() const
{
    if (currentSpline_ < 0 || size_t(currentSpline_) >= splines_.size())
        return nullptr;
    return splines_[size_t(currentSpline_)].GetPtr();
}

void MoveBySplineState::Start()
{
    if (splines_.empty())
        return;
    currentSpline_ = int32_t(size_t(x::Rand::Shared().Next()) % splines_.size());
    distance_ = 0;
    loopsDone_ = 0;
}

void MoveBySplineState::Move(zo::Node* skeleton)
{
    zo::Spline* spline = CurrentSpline();
    if (!skeleton || !spline)
        return;
    distance_ += zo::FrameTime * MoveSpeed;
    // A speed from a file may be anything: a distance that is no number starts over.
    if (!std::isfinite(distance_))
        distance_ = 0;
    const float length = spline->m_fLength;
    if (distance_ > length) {
        // Passes ended within this frame: one per length travelled beyond the start.
        const float passes = length > 0 ? std::ceil(distance_ / length) - 1 : 0;
        if (Loops == 0 && passes > 0) {
            distance_ -= passes * length;
        } else if (Loops > 0 && passes > 0 && float(loopsDone_) + passes < float(Loops)) {
            distance_ -= passes * length;
            loopsDone_ += int32_t(passes);
        } else {
            distance_ = length;
            loopsDone_ = Loops;
        }
    }
    zo::Spline::Point point;
    zo::Spline::Point d = spline->GetPointAndDirection(distance_, point);
    d.Normalize();
    x::Matrix4x4 m;
    m.m[0][0] = d.z, m.m[0][1] = 0, m.m[0][2] = -d.x;
    m.m[1][0] = 0, m.m[1][1] = 1, m.m[1][2] = 0;
    m.m[2][0] = d.x, m.m[2][1] = 0, m.m[2][2] = d.z;
    m.m[3][0] = point.x, m.m[3][1] = point.y, m.m[3][2] = point.z;
    // The points are world positions: the skeleton is placed under its parent.
    if (zo::Node* parent = skeleton->GetParent(); parent && parent->GetControl()) {
        x::Matrix4x4 inverse;
        parent->GetWorldMatrix().GetInverse(inverse);
        m = m * inverse;
    }
    if (zo::MatrixC* control = skeleton->GetControl())
        control->SetMatrix(m);
}

bool MoveBySplineState::IsFinished()
{
    zo::Spline* spline = CurrentSpline();
    if (!spline)
        return false;
    if (Loops < 0)
        return std::fabs(distance_ - spline->m_fLength) < kEndTolerance;
    if (Loops == 0)
        return false;
    return loopsDone_ >= Loops;
}

void MoveBySplineState::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MoveBySplineState", &x::NewObject<MoveBySplineState>);
    cls.AddPublicProperty(u"MoveSpeed", &MoveBySplineState::MoveSpeed);
    cls.AddPublicProperty(u"Loops", &MoveBySplineState::Loops);
}

} // namespace g
