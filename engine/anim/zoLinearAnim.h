#pragma once
#include "base/xClone.h"
#include "engine/anim/zoAnimValue.h"
#include "engine/anim/zoKeyAnim.h"

#include <cmath>

namespace zo {

// The straight-line blend of neighbouring keys. Float and Vector3 curves can thin out
// their keys within a tolerance.
template <class T>
class LinearAnim : public x::ImplementType<LinearAnim<T>, KeyAnim<T, AnimKey<T>>> {
public:
    int32_t GetAnimType() const override { return kAnimLinear; }
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
    void ReduceKeys(float tolerance) override { (void)tolerance; }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"LinearAnim"), &x::NewObject<LinearAnim>);
    }

protected:
    void Interpolate(T& out, const AnimKey<T>& a, const AnimKey<T>& b, float s) const override
    {
        out = anim::LinearBlend(a.value, b.value, s);
    }
};

template <>
void LinearAnim<float>::ReduceKeys(float tolerance);
template <>
void LinearAnim<x::Vector3_<float>>::ReduceKeys(float tolerance);

// A step from key to key: the earlier key's value until the last ten-thousandth of the
// span, the value copied whole.
template <class T>
class BoolAnim : public x::ImplementType<BoolAnim<T>, KeyAnim<T, AnimKey<T>>> {
public:
    int32_t GetAnimType() const override { return kAnimBool; }
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"BoolAnim"), &x::NewObject<BoolAnim>);
    }

protected:
    void Interpolate(T& out, const AnimKey<T>& a, const AnimKey<T>& b, float s) const override
    {
        const float d = s - 1.0f;
        out = std::fabs(d) < 0.0001f ? b.value : a.value;
    }
};

// The rotation curve: spherical blends along the shorter arc. It has no description of
// its own and is saved as the plain quaternion key curve.
class QuatAnim : public KeyAnim<x::Quat, AnimKey<x::Quat>> {
public:
    int32_t GetAnimType() const override { return kAnimQuat; }
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
    void ReduceKeys(float tolerance) override;

protected:
    void Interpolate(x::Quat& out, const AnimKey<x::Quat>& a, const AnimKey<x::Quat>& b, float s) const override
    {
        x::Quat::Slerp(out, a.value, b.value, s);
    }
};

} // namespace zo
