/*
 * Turns a fraction of a path's length into a node matrix. Load reads the curve and samples it into
 * a spline; GetMatrix then works from the spline alone and never evaluates the curve.
 */
#include "engine/anim/zoPathConstraintC.h"

#include "engine/anim/zoSplineCurve.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"

namespace zo {

namespace {
using V3 = x::Vector3_<float>;
} // namespace

void PathConstraintC::Load(SffReader& reader)
{
    x::Stream& stream = reader.GetStream();
    reader.ReadFields([&] {
        stream >> flags_;
        // The kind comes first because it decides which class reads the bytes that follow. It is
        // kept even when CreateAnim makes nothing, so Save can write the same kind back.
        curveKind_ = static_cast<int32_t>(stream.ReadPackedCount());
        curve_ = CreateAnim<V3>(curveKind_);
        if (curve_)
            curve_->ReadBinary(stream);
        control_.Read(stream);
    });
    reader.ReadCloseId();
    // A new spline, not a refill: copies may still share the old one.
    spline_ = new Spline;
    if (curve_)
        BuildFromCurve(*spline_, *curve_, kEpsilon);
}

void PathConstraintC::Save(SffWriter& writer)
{
    x::Stream& stream = writer.GetStream();
    writer.OpenChunk(PathConstraintID);
    stream << flags_;
    stream.WritePackedCount(static_cast<uint32_t>(curveKind_));
    if (curve_)
        curve_->WriteBinary(stream);
    control_.Write(stream);
    writer.CloseChunk();
}

void PathConstraintC::Reset()
{
    control_.SetOffset(0.0f);
    flags_ = 0;
}

void PathConstraintC::SetCurve(const x::H<Anim<V3>>& curve)
{
    curve_ = curve;
    curveKind_ = curve ? curve->GetAnimType() : kAnimNone;
}

x::Matrix4x4 PathConstraintC::GetMatrix()
{
    x::Matrix4x4 m;
    if (!spline_)
        return m;
    DebugDraw(*spline_);
    // A value of 0.25 on a path 8 long gives the point at distance 2.
    const float s = control_.GetValue() * spline_->m_fLength;
    const V3 at = spline_->GetPoint(s);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    if ((flags_ & kOrient) == 0)
        return m;
    V3 d = spline_->GetDirection(s);
    d.Normalize();
    V3 side{-d.z, 0, d.x};   // d x (0, 1, 0)
    side.Normalize();
    // For d = (1, 0, 0), side is (0, 0, 1) and up is (0, 1, 0).
    const V3 up = x::Cross(side, d);
    V3 rows[3];
    // Bit 0 is the orient switch, so the axis sits in bits 1 and 2: flags 3 choose case 1, flags 5
    // case 2. The minus signs keep all three bases right-handed; without them cases 1 and 2 would
    // mirror the node.
    switch ((flags_ >> 1) & 3) {
    case 1: rows[0] = -side; rows[1] = up; rows[2] = d; break;
    case 2: rows[0] = -up; rows[1] = d; rows[2] = side; break;
    default: rows[0] = d; rows[1] = up; rows[2] = side; break;
    }
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    return m;
}

} // namespace zo
