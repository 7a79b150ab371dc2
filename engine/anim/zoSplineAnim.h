#pragma once
#include "base/xClone.h"
#include "base/xMethod.h"
#include "engine/anim/zoAnimValue.h"
#include "engine/anim/zoKeyAnim.h"

#include <algorithm>

namespace zo {

// A curve of one cubic per segment, from the coefficients of the segment's first key.
// The coefficients describe the keys only after PreCalc; nothing runs it on evaluation.
template <class T, class K>
class CubicSplineAnim : public x::ImplementType<CubicSplineAnim<T, K>, KeyAnim<T, K>> {
public:
    void ReadXml(const x::xml::Tag& tag) override
    {
        KeyAnim<T, K>::ReadXml(tag);
        this->PreCalc();
    }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"CubicSplineAnim") + u"__" + K::GetStaticClass()->GetName(),
                     &x::NewObject<CubicSplineAnim>);
    }

protected:
    void Interpolate(T& out, const K& a, const K& b, float s) const override
    {
        (void)b;
        out = anim::Cubic(a.c0, a.c1, a.c2, a.c3, s);
    }
};

// The uniform cubic B-spline whose control points are the key values, the end values
// repeated: it does not pass through the keys.
template <class T>
class BSplineAnim : public x::ImplementType<BSplineAnim<T>, CubicSplineAnim<T, CubicSplineKey<T>>> {
public:
    int32_t GetAnimType() const override { return kAnimBSpline; }
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
    void OnLoaded() override { PreCalc(); }

    void PreCalc() override
    {
        auto& keys = this->keys;
        const size_t n = keys.size();
        for (size_t c = 0; c < n; ++c) {
            CubicSplineKey<T>& key = keys[c];
            anim::BSplineCoefficients(keys[c == 0 ? 0 : c - 1].value, key.value, keys[std::min(c + 1, n - 1)].value,
                                keys[std::min(c + 2, n - 1)].value, key.c0, key.c1, key.c2, key.c3);
        }
    }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"BSplineAnim"), &x::NewObject<BSplineAnim>);
        cls.AddMethod(new x::StdClassMethod<void, void>(u"PreCalc", u"", u"", &BSplineAnim::PreCalc));
    }
};

// Cubic Bezier segments through the key values, leaving each key along its out point
// and arriving at the next along its in point.
template <class T>
class BezierAnim : public x::ImplementType<BezierAnim<T>, CubicSplineAnim<T, BezierKey<T>>> {
public:
    int32_t GetAnimType() const override { return kAnimBezier; }
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
    void OnLoaded() override { PreCalc(); }

    void PreCalc() override
    {
        auto& keys = this->keys;
        const size_t n = keys.size();
        for (size_t i = 0; i < n; ++i) {
            BezierKey<T>& key = keys[i];
            const BezierKey<T>& next = keys[std::min(i + 1, n - 1)];
            anim::BezierCoefficients(key.value, key.out, next.in, next.value, key.c0, key.c1, key.c2, key.c3);
        }
    }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"BezierAnim"), &x::NewObject<BezierAnim>);
        cls.AddMethod(new x::StdClassMethod<void, void>(u"PreCalc", u"", u"", &BezierAnim::PreCalc));
    }

protected:
    bool ReadKeyAttribute(const x::xml::Attribute& attribute, BezierKey<T>& key) override
    {
        if (attribute.name == u"in") {
            x::FromText(key.in, attribute.value);
            return true;
        }
        if (attribute.name == u"out") {
            x::FromText(key.out, attribute.value);
            return true;
        }
        return KeyAnim<T, BezierKey<T>>::ReadKeyAttribute(attribute, key);
    }
};

} // namespace zo
