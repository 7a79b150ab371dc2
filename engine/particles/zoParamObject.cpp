/*
 * Keeps a volume's world pivot in step with its local pivot and matrix. Both setters store their
 * value and call Recompute, which runs the virtual UpdateTransform so that derived shapes refresh
 * their own values too.
 */
#include "engine/particles/zoParamObject.h"

#include "base/xException.h"

namespace zo {

void ParamObject::DescribeClass(x::StdClass& cls)
{
    cls.RegisterAbstract(u"ParamObject");
    cls.AddProtectedProperty(u"Pivot", &ParamObject::GetPivotProperty, &ParamObject::SetPivotProperty, u"");
}

void ParamObject::UpdateTransform() { worldPivot_ = transform_ * pivot_; }

void ParamObject::Recompute()
{
    try {
        UpdateTransform();
    } catch (const x::Exception&) {
        // Reported by the product; the derived values stay those last computed.
    }
}

void ParamObject::SetTransform(const x::Matrix4x4& world)
{
    transform_ = world;
    Recompute();
}

void ParamObject::SetPivotProperty(const x::Vector3_<float>& pivot)
{
    pivot_ = pivot;
    Recompute();
}

float ParamObject::AxisLength(int row) const
{
    const auto& m = transform_.m;
    // Each of the first three rows is an axis, so its length is the scale along it.
    return x::Vector3_<float>(m[row][0], m[row][1], m[row][2]).Length();
}

} // namespace zo
