/*
 * A test class that carries values of many types through the reflection system, and a function
 * that fills it with telling values. DescribeClass publishes the public members by pointer and the
 * private ones through getters and setters, so a test can tell direct access from access by call.
 * The setters raise the shared counter sets, which therefore shows how often reflected code went
 * through them.
 */
#pragma once
#include "base/xClassBuilder.h"

#include <string>
#include <vector>

namespace test {

// A reflected class with a property of every value type: public members, and through
// getters and setters that count their calls.
class AllValues : public x::ImplementType<AllValues> {
public:
    float f = 0;
    int32_t i = 0;
    uint32_t u = 0;
    bool b = false;
    std::u16string s;
    x::Vector3_<float> v;
    x::Vector4_<int32_t> q;
    x::Color4_<float> colour;
    x::Vector2_<float> v2;
    x::Vector4_<float> v4;
    x::Quat quat;
    x::Matrix3x3 m3;
    x::Matrix4x4 m4;
    x::Box_<float> box;
    x::Interval_<float> interval;
    std::vector<float> floats;
    std::vector<std::u16string> strings;

    // Clamps below 0.
    float GetGuarded() const { return guarded_; }
    // A negative value is stored as 0, and the call still counts: SetGuarded(-2) leaves 0 and adds
    // 1 to sets.
    void SetGuarded(float value) { guarded_ = value < 0 ? 0 : value; ++sets; }
    x::Vector3_<float> GetMoved() { return moved_; }
    void SetMoved(const x::Vector3_<float>& value) { moved_ = value; ++sets; }
    std::vector<float> GetWeights() const { return weights_; }
    void SetWeights(const std::vector<float>& value) { weights_ = value; ++sets; }

    int sets = 0;

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"TestAllValues", &x::NewObject<AllValues>);
        cls.AddPublicProperty(u"F", &AllValues::f, u"a float");
        cls.AddPublicProperty(u"I", &AllValues::i);
        cls.AddPublicProperty(u"U", &AllValues::u);
        cls.AddPublicProperty(u"B", &AllValues::b);
        cls.AddPublicProperty(u"S", &AllValues::s);
        cls.AddPublicProperty(u"V", &AllValues::v);
        cls.AddPublicProperty(u"Q", &AllValues::q);
        cls.AddPublicProperty(u"Colour", &AllValues::colour);
        cls.AddPublicProperty(u"V2", &AllValues::v2);
        cls.AddPublicProperty(u"V4", &AllValues::v4);
        cls.AddPublicProperty(u"Quat", &AllValues::quat);
        cls.AddPublicProperty(u"M3", &AllValues::m3);
        cls.AddPublicProperty(u"M4", &AllValues::m4);
        cls.AddPublicProperty(u"Box", &AllValues::box);
        cls.AddPublicProperty(u"Interval", &AllValues::interval);
        cls.AddPublicPropertyList(u"Floats", &AllValues::floats);
        cls.AddPublicPropertyList(u"Strings", &AllValues::strings);
        cls.AddProtectedProperty(u"Guarded", &AllValues::GetGuarded, &AllValues::SetGuarded);
        cls.AddProtectedProperty(u"Moved", &AllValues::GetMoved, &AllValues::SetMoved);
        cls.AddProtectedPropertyList(u"Weights", &AllValues::GetWeights, &AllValues::SetWeights);
    }

private:
    float guarded_ = 0;
    x::Vector3_<float> moved_;
    std::vector<float> weights_;
};

// Every property away from its default, with the texts a writer must escape.
inline void FillEveryValue(AllValues& values)
{
    values.f = -1.25f;
    values.i = -7;
    // Above 2147483647, so a path that squeezes it through a signed 32-bit integer shows up.
    values.u = 4000000000u;
    values.b = true;
    values.s = u"quote \" amp & lt < apos ' tab\t line\nend";
    values.v2 = {0.5f, -2};
    values.v = {1, 2, 3};
    values.v4 = {1, 2, 3, 4};
    values.q = {-1, 0, 7, 65536};
    values.colour = {1, 0.5f, 0.25f, 0.125f};
    values.quat = {0, 0.707107f, 0, 0.707107f};
    values.m3 = x::Matrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // The one element set here; the other fifteen keep what the default constructor gave them.
    values.m4.m[3][0] = 10;
    values.box = {{-1, -2, -3}, {1, 2, 3}};
    values.interval = {0.25f, 4};
    values.floats = {1, 2.5f};
    // The empty last string shows whether a list keeps an element without text.
    values.strings = {u"a", u"b c", u""};
    // These three calls go through the setters, so a fresh object leaves here with sets at 3; a
    // test that counts later calls must start from there.
    values.SetGuarded(3);
    values.SetMoved({0, 1, 0});
    values.SetWeights({0.5f});
}

} // namespace test
