/*
 * Turns the authored angle, position and scale into one matrix when the properties have been read;
 * changing them afterwards has no effect until OnLoaded runs again.
 */
#include "game/objects/offset_transform.h"

namespace g {

namespace {
constexpr float kRadiansPerDegree = 0.017453292f;
}

void OffsetTransform::OnLoaded()
{
    const x::Vector3_<float> a = Angle * kRadiansPerDegree;
    x::Matrix4x4 m;
    m.SetRotationXY(a.x, a.y);
    x::Matrix4x4 aboutZ;
    aboutZ.SetRotationZ(a.z);
    m.MultiplyRotation(aboutZ);
    // Row 3 is the translation, set only after both rotations are combined into the upper rows.
    m.m[3][0] = Position.x, m.m[3][1] = Position.y, m.m[3][2] = Position.z;
    x::Matrix4x4 scale;
    scale.m[0][0] = Scale.x, scale.m[1][1] = Scale.y, scale.m[2][2] = Scale.z;
    matrix_ = m * scale;
}

void OffsetTransform::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"OffsetTransform", &x::NewObject<OffsetTransform>);
    cls.AddPublicProperty(u"Angle", &OffsetTransform::Angle);
    cls.AddPublicProperty(u"Position", &OffsetTransform::Position);
    cls.AddPublicProperty(u"Scale", &OffsetTransform::Scale);
}

} // namespace g
