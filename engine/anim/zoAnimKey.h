#pragma once
#include "base/xClassBuilder.h"
#include "base/xMathStream.h"
#include "base/xPropertyText.h"

namespace zo {

// The keys of the key curves, held by value in a curve's key list. A key made by the
// factory or by growing a list starts at time 0 with a zero value.

// A time in seconds and the value at that time.
template <class T>
class AnimKey : public x::ImplementType<AnimKey<T>> {
public:
    // The key's saved members: time, then value (a spline key saves no coefficients).
    virtual void ReadBinary(x::Stream& stream) { stream >> time >> value; }
    void WriteBinary(x::Stream& stream) override { stream << time << value; }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"AnimKey"), &x::NewObject<AnimKey>);
        cls.AddPublicProperty(u"time", &AnimKey::time);
        cls.AddPublicProperty(u"value", &AnimKey::value);
    }

    float time = 0;
    T value{};
};

// A key of a cubic curve: the coefficients of the segment that starts at it, which only
// the curve's PreCalc fills and nothing saves.
template <class T>
class CubicSplineKey : public x::ImplementType<CubicSplineKey<T>, AnimKey<T>> {
public:
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"CubicSplineKey"), &x::NewObject<CubicSplineKey>);
    }

    T c0{}, c1{}, c2{}, c3{};
};

// A key of a Bezier curve: the control points on either side of it.
template <class T>
class BezierKey : public x::ImplementType<BezierKey<T>, CubicSplineKey<T>> {
public:
    void ReadBinary(x::Stream& stream) override { stream >> this->time >> this->value >> in >> out; }
    void WriteBinary(x::Stream& stream) override { stream << this->time << this->value << in << out; }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"BezierKey"), &x::NewObject<BezierKey>);
        cls.AddPublicProperty(u"in", &BezierKey::in);
        cls.AddPublicProperty(u"out", &BezierKey::out);
    }

    T in{}, out{};
};

} // namespace zo
