/*
 * Implements an axis-aligned box for placing particles and for stopping them. UpdateTransform
 * turns the size, pivot and matrix into world-space half extents and two opposite corners, and the
 * random points, the segment test and the debug outline work from those cached values. A change of
 * size or transform therefore has to pass through Recompute before the next query.
 */
#include "engine/particles/zoParamBox.h"

#include "base/xRand.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "base/xMath.h"

#include <cmath>
#include <limits>

namespace zo {

namespace {

// Segments shorter than this along an axis run parallel to its faces.

float& At(x::Vector3_<float>& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float At(const x::Vector3_<float>& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

} // namespace

// Called here because a virtual call made in the base constructor would not reach this class's
// UpdateTransform.
ParamBox::ParamBox() { Recompute(); }

void ParamBox::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParamBox", &x::NewObject<ParamBox>);
    cls.AddProtectedProperty(u"Size", &ParamBox::GetSize, &ParamBox::SetSize, u"");
}

void ParamBox::SetSize(const x::Vector3_<float>& size)
{
    size_ = size;
    Recompute();
}

void ParamBox::UpdateTransform()
{
    // Must come first: it computes the worldPivot_ that the corners are built around.
    ParamObject::UpdateTransform();
    // Size counts from the centre: 2 along X with a first row of length 3 gives a half extent of
    // 6, so the box is 12 wide.
    half_ = {size_.x * AxisLength(0), size_.y * AxisLength(1), size_.z * AxisLength(2)};
    min_ = worldPivot_ - half_;
    max_ = worldPivot_ + half_;
}

void ParamBox::RandomPointInVolume(x::Vector3_<float>& out)
{
    const float u1 = x::Rand::Shared().NextUnit(), u2 = x::Rand::Shared().NextUnit(), u3 = x::Rand::Shared().NextUnit();
    // 1 - 2u maps 0..1 onto 1..-1, so u1 = 0.25 lands halfway from the pivot to the maximum X
    // face.
    out = worldPivot_ + x::Vector3_<float>(half_.x * (1 - 2 * u1), half_.y * (1 - 2 * u2), half_.z * (1 - 2 * u3));
}

void ParamBox::RandomPointOnSurface(x::Vector3_<float>& out)
{
    const float u1 = x::Rand::Shared().NextUnit(), u2 = x::Rand::Shared().NextUnit();
    const int32_t face = x::Rand::Shared().Next() % 6;
    // Faces in draw order: minimum X, maximum Y, maximum X, minimum Y, minimum Z, maximum Z.
    static constexpr int kAxis[6] = {0, 1, 0, 1, 2, 2};
    static constexpr bool kMaximum[6] = {false, true, true, false, false, true};
    // The face fixes one coordinate and the other two are drawn between the corners. Face 3 puts Y
    // at its minimum and draws X and Z; face 5 puts Z at its maximum and draws X and Y.
    const int axis = kAxis[face];
    const int first = axis == 0 ? 1 : 0;
    const int second = axis == 2 ? 1 : 2;
    At(out, axis) = kMaximum[face] ? At(max_, axis) : At(min_, axis);
    At(out, first) = At(min_, first) + u1 * (At(max_, first) - At(min_, first));
    At(out, second) = At(min_, second) + u2 * (At(max_, second) - At(min_, second));
}

bool ParamBox::Intersect(const x::Vector3_<float>& from, const x::Vector3_<float>& to, x::Vector3_<float>& hitPoint,
                         x::Vector3_<float>& hitNormal)
{
    const x::Vector3_<float> d = to - from;
    // entry and exit are fractions of the segment. For a box from -1 to 1 and a segment along X
    // from -3 to 1, the X slab is entered at 0.5 and left at 1, so the hit is at x = -1 with the
    // normal towards -X.
    float entry = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int axis = 0;
    bool maximum = false;
    for (int i = 0; i < 3; ++i) {
        const float di = At(d, i), pi = At(worldPivot_, i), hi = At(half_, i);
        float ti = 0, outi = std::numeric_limits<float>::infinity();
        bool maxi = false;
        // Dividing by so small a component would be meaningless. One end can stand for the whole
        // segment here, and lying exactly on a face counts as a miss.
        if (std::fabs(di) < x::kNearZero) {
            if (!(std::fabs(At(to, i) - pi) < hi))
                return false;
        } else {
            const float tMin = (pi - hi - At(from, i)) / di;
            const float tMax = (pi + hi - At(from, i)) / di;
            // Travelling towards smaller values meets the maximum face first. From x = 3 to -1
            // with the same box, tMin is 1 and tMax 0.5, so the two swap and the normal points to
            // +X.
            maxi = tMax < tMin;
            ti = maxi ? tMax : tMin;
            outi = maxi ? tMin : tMax;
        }
        if (ti >= entry) {   // ties go to the later axis
            entry = ti;
            axis = i;
            maximum = maxi;
        }
        if (outi < exit)
            exit = outi;
    }
    if (!(entry <= exit && entry >= 0 && entry <= 1))
        return false;
    // The outputs are written on a hit alone; a miss leaves them as they were.
    hitPoint = from + entry * d;
    hitNormal = {};
    At(hitNormal, axis) = maximum ? 1.0f : -1.0f;
    return true;
}

void ParamBox::DebugRender(const x::Color4_<float>& colour)
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    // Bits 0, 1 and 2 of the index choose the maximum on X, Y and Z: corner 5 is maximum X,
    // minimum Y, maximum Z. Starting edges where the bit is clear draws each of the 12 once.
    auto corner = [&](int i) {
        return x::Vector3_<float>(i & 1 ? max_.x : min_.x, i & 2 ? max_.y : min_.y, i & 4 ? max_.z : min_.z);
    };
    // Every pair of corners that differ in one axis is an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                panel->AddLine(corner(i), corner(i | bit), colour);
}

} // namespace zo
