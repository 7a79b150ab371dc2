/*
 * Gives colliders their common movement, bounds and property registration. Translate shifts the
 * matrix's translation row and the box together, so valid data stays valid, while the bounds
 * getters first call the virtual UpdateData when it is not.
 */
#include "engine/scene/collision/ceObject.h"

#include "base/xClone.h"

namespace ce {

void Object::Translate(const Vector3& v)
{
    matrix.m[3][0] += v.x;
    matrix.m[3][1] += v.y;
    matrix.m[3][2] += v.z;
    aabb += v;
}

x::Box_<float> Object::GetBounds()
{
    if (!validData)
        UpdateData();
    return aabb;
}

x::Box_<float> Object::GetSweptBounds(float time)
{
    if (!validData)
        UpdateData();
    // Sweeps a copy, so aabb keeps the unswept box.
    x::Box_<float> box = aabb;
    box.Sweep(velocity * time);
    return box;
}

x::ManipulatedObject* Object::Clone() const
{
    return x::CloneObject(this);
}

void Object::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ceObject", &x::NewObject<Object>);
    cls.AddPublicProperty(u"needResolve", &Object::needResolve);
    cls.AddPublicProperty(u"allowSliding", &Object::allowSliding);
    cls.AddPublicProperty(u"velocity", &Object::velocity);
    cls.AddPublicProperty(u"matrix", &Object::matrix);
    cls.AddPublicProperty(u"aabb", &Object::aabb);
    cls.AddPublicProperty(u"validData", &Object::validData);
}

} // namespace ce
