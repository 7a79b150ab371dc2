/*
 * Builds a matrix from one animated value: a position, three angles, a quaternion or a scale. The
 * four controllers share the same chunk layout through LoadControl and SaveControl and differ in
 * the chunk id, the neutral offset and the way the value becomes a matrix. GetMatrix reads the
 * control, which advances it, so the call is not a pure query.
 */
#include "engine/anim/zoTransformC.h"

#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"

namespace zo {

namespace {

template <class T>
void LoadControl(SffReader& reader, AnimControl<T>& control)
{
    // The control's data is read inside ReadFields, and the close id only after it, to match the
    // chunk that SaveControl closes.
    reader.ReadFields([&] { control.Read(reader.GetStream()); });
    reader.ReadCloseId();
}

template <class T>
void SaveControl(SffWriter& writer, uint16_t id, AnimControl<T>& control)
{
    writer.OpenChunk(id);
    control.Write(writer.GetStream());
    writer.CloseChunk();
}

} // namespace

void PositionC::Load(SffReader& reader) { LoadControl(reader, control_); }
void PositionC::Save(SffWriter& writer) { SaveControl(writer, PositionControlID, control_); }
// Zero is the offset that moves nothing.
void PositionC::Reset() { control_.SetOffset({0, 0, 0}); }

x::Matrix4x4 PositionC::GetMatrix()
{
    const x::Vector3_<float> at = control_.GetValue();
    // The matrix starts as the identity, so only the translation row needs filling.
    x::Matrix4x4 m;
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

void RotationC::Load(SffReader& reader) { LoadControl(reader, control_); }
void RotationC::Save(SffWriter& writer) { SaveControl(writer, RotationControlID, control_); }
void RotationC::Reset() { control_.SetOffset({0, 0, 0}); }

x::Matrix4x4 RotationC::GetMatrix()
{
    const x::Vector3_<float> angles = control_.GetValue();
    x::Matrix4x4 m, z;
    // X and Y are set together and Z is multiplied in afterwards. Rotations do not commute, so
    // another order would turn the node differently for the same angles.
    m.SetRotationXY(angles.x, angles.y);
    z.SetRotationZ(angles.z);
    m.MultiplyRotation(z);
    return m;
}

void QuatRotationC::Load(SffReader& reader) { LoadControl(reader, control_); }
void QuatRotationC::Save(SffWriter& writer) { SaveControl(writer, QuatRotationControlID, control_); }
// The identity quaternion, with w last; four zeros would describe no rotation.
void QuatRotationC::Reset() { control_.SetOffset({0, 0, 0, 1}); }

x::Matrix4x4 QuatRotationC::GetMatrix()
{
    x::Matrix4x4 m;
    control_.GetValue().GetMatrix(m);
    return m;
}

void ScaleC::Load(SffReader& reader) { LoadControl(reader, control_); }
void ScaleC::Save(SffWriter& writer) { SaveControl(writer, ScaleControlID, control_); }
// Scale is neutral at one, not zero, which would flatten the node to a point.
void ScaleC::Reset() { control_.SetOffset({1, 1, 1}); }

x::Matrix4x4 ScaleC::GetMatrix()
{
    const x::Vector3_<float> s = control_.GetValue();
    x::Matrix4x4 m;
    // Only the diagonal changes: (2, 1, 1) doubles the size along X and leaves the other axes.
    m.m[0][0] = s.x;
    m.m[1][1] = s.y;
    m.m[2][2] = s.z;
    return m;
}

} // namespace zo
