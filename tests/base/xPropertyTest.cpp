/*
 * Drives the reflection properties of one test class through their text, element and binary forms.
 * Small helpers look a property up by name and return its text, its bytes or the parser's error,
 * and the tables feed them. Some properties reach a field directly and others go through a getter
 * and setter; the two kinds differ when a text is broken, since direct fields keep what was read
 * and setters are not called. The object's sets counter shows how often a setter ran, so tests
 * clear it after preparing values.
 */
#include "tests/base/AllValues.h"
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Props = test::AllValues;

x::ClassProperty* Prop(const char16_t* name)
{
    x::ClassProperty* p = Props::GetStaticClass()->FindProperty(name);
    // ASSERT_NE cannot be used in a function that returns a value, so a missing name is reported
    // here and null is still returned. Callers use the pointer at once, so the name has to exist.
    EXPECT_NE(p, nullptr) << pf::Utf16ToUtf8(name);
    return p;
}

// The parser's message, or "ok" when the text was taken.
std::string Set(Props& object, const char16_t* property, const std::u16string& text)
{
    try {
        Prop(property)->SetText(&object, text);
    } catch (const x::Exception& e) {
        // Only the part after the first "): " is compared, so the tables need not repeat what the
        // exception puts before it.
        const std::u16string& full = e.GetText();
        return pf::Utf16ToUtf8(full.substr(full.find(u"): ") + 3));
    }
    return "ok";
}

std::string Get(Props& object, const char16_t* property)
{
    return pf::Utf16ToUtf8(Prop(property)->GetText(&object));
}

TEST(PropertyTemplates, TypeNamesAndCodes)
{
    // A single value has the same code for element and value, while a Vector3 has element code 4,
    // value code 6 and 3 elements. Containers report 0 for all three. Properties with a getter and
    // setter, such as Moved, report the same as plain fields.
    struct Case { const char16_t* property; const char16_t* type; int32_t element, value, count; } cases[] = {
        {u"F", u"float", 4, 4, 1},           {u"I", u"int", 3, 3, 1},
        {u"U", u"unsigned", 3, 3, 1},        {u"B", u"bool", 2, 2, 1},
        {u"S", u"string", 5, 5, 1},          {u"V", u"Vector3", 4, 6, 3},
        {u"Colour", u"Color4", 4, 7, 4},     {u"V2", u"Vector2", 4, 6, 2},
        {u"V4", u"Vector4", 4, 6, 4},        {u"Quat", u"Quat", 4, 6, 4},
        {u"M3", u"Matrix3x3", 4, 6, 9},      {u"M4", u"Matrix4x4", 4, 6, 16},
        {u"Box", u"Box", 4, 6, 6},           {u"Interval", u"Interval", 4, 6, 2},
        {u"Q", u"Vector4_int", 3, 6, 4},     {u"Floats", u"Container_float", 0, 0, 0},
        {u"Strings", u"Container_string", 0, 0, 0}, {u"Guarded", u"float", 4, 4, 1},
        {u"Moved", u"Vector3", 4, 6, 3},      {u"Weights", u"Container_float", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.property));
        x::ClassProperty* p = Prop(c.property);
        EXPECT_EQ(p->GetTypeName(), c.type);
        // Index 7 lies past the end of most of these types; the answer must not depend on it.
        EXPECT_EQ(p->GetElementType(7), c.element);
        EXPECT_EQ(p->GetValueType(), c.value);
        EXPECT_EQ(p->GetElementCount(), c.count);
    }
    EXPECT_EQ(Prop(u"F")->GetDescription(), u"a float");
    EXPECT_EQ(x::TypedName<bool>(u"EffectScalarParam"), u"EffectScalarParam_bool");
    EXPECT_EQ(x::TypedName<float>(u"AbsoluteVariation"), u"AbsoluteVariation_float");
    EXPECT_EQ(x::TypeName<void>(), u"void");
    // const and the reference are dropped before the name is chosen.
    EXPECT_EQ(x::TypeName<const std::u16string&>(), u"string");
}

TEST(PropertyTemplates, TextsWrittenAndRead)
{
    // out is empty where an error is expected and is not compared then. Numbers may be followed by
    // other text, which is ignored, while a string takes its whole text, spaces included. A minus
    // may stand before .5, but a bare .5 or a plus is refused. 1e20 prints the digits of the
    // nearest float, and 1e-7 vanishes in six decimals.
    struct Case { const char16_t* property; std::u16string in; std::string result, out; } cases[] = {
        {u"F", u"1.5", "ok", "1.500000"},
        {u"F", u"1e-7", "ok", "0.000000"},
        {u"F", u"1e20", "ok", "100000002004087734272.000000"},
        {u"F", u"-.5", "ok", "-0.500000"},
        {u"F", u"2.5e3", "ok", "2500.000000"},
        {u"F", u".5", "floating point number expected", ""},
        {u"F", u"+1", "floating point number expected", ""},
        {u"I", u"-12", "ok", "-12"},
        {u"I", u"0x10", "ok", "16"},
        {u"I", u"  7 trailing", "ok", "7"},
        {u"I", u"+5", "number expected", ""},
        {u"U", u"4000000000", "ok", "4000000000"},
        {u"U", u"-1", "number expected", ""},
        {u"B", u"TrUe", "ok", "1"},
        {u"B", u"FALSE", "ok", "0"},
        {u"B", u"1", "ok", "1"},
        {u"B", u"yes", "boolean constant expected", ""},
        {u"S", u"a'b", "ok", "a'b"},
        {u"S", u"", "ok", ""},
        {u"S", u"  spaced <&> ", "ok", "  spaced <&> "},
        {u"V", u"(1, -2.5, 3)", "ok", "(1.000000, -2.500000, 3.000000)"},
        {u"V", u"( 1 ,2,3 ) and more", "ok", "(1.000000, 2.000000, 3.000000)"},
        {u"Q", u"(1, -2, 0x10, 4)", "ok", "(1, -2, 16, 4)"},
        {u"Quat", u"(0, 0, 0, 1)", "ok", "(0.000000, 0.000000, 0.000000, 1.000000)"},
        {u"Box", u"(1,2,3,4,5,6)", "ok", "(1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000)"},
        {u"Interval", u"(-1, 1)", "ok", "(-1.000000, 1.000000)"},
        {u"M3", u"(1,0,0, 0,1,0, 5,6,1)",
         "ok", "(1.000000, 0.000000, 0.000000, 0.000000, 1.000000, 0.000000, 5.000000, 6.000000, 1.000000)"},
        {u"M4", u"(1,2,3,4 ,5,6,7,8, 9,10,11,12, 13,14,15,16) // rows",
         "ok", "(1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000, 7.000000, 8.000000, 9.000000, "
               "10.000000, 11.000000, 12.000000, 13.000000, 14.000000, 15.000000, 16.000000)"},
        {u"Floats", u"1 2", "ok", "1.000000 2.000000 "},
        {u"Floats", u"", "ok", ""},
        {u"Strings", u"'a' 'b c'", "ok", "'a' 'b c' "},
        {u"Strings", u"  ", "ok", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.property) + " <- " + pf::Utf16ToUtf8(c.in));
        // A new object for each case, so no value can be left over from the row before.
        Props object;
        EXPECT_EQ(Set(object, c.property, c.in), c.result);
        if (c.result == "ok") {
            EXPECT_EQ(Get(object, c.property), c.out);
            // A written text reads back to the same value.
            Props again;
            // The comparison is between texts: 1e-7 was written as 0.000000, reads back as 0 and
            // still agrees.
            EXPECT_EQ(Set(again, c.property, Prop(c.property)->GetText(&object)), "ok");
            EXPECT_EQ(Get(again, c.property), c.out);
        }
    }
}

TEST(PropertyTemplates, BrokenTextsKeepWhatWasRead)
{
    Props object;
    // The field is filled in place as the text is read: 1 and 2 replace 7 and 8 before the missing
    // comma is found, and 9 stays.
    object.v = {7, 8, 9};
    EXPECT_EQ(Set(object, u"V", u"(1, 2)"), "',' expected");
    EXPECT_EQ(Get(object, u"V"), "(1.000000, 2.000000, 9.000000)");

    // A list held directly is emptied first and then filled, so the old 5 is gone and the elements
    // before the error remain.
    object.floats = {5};
    EXPECT_EQ(Set(object, u"Floats", u"1 2 x 3"), "floating point number expected");
    EXPECT_EQ(object.floats, (std::vector<float>{1, 2}));

    // With a setter the text is read into a separate value, and the setter gets it only when all
    // of it was good. The broken text therefore leaves 5 in place and the counter at 0.
    object.SetWeights({5});
    object.sets = 0;
    EXPECT_EQ(Set(object, u"Weights", u"1 x"), "floating point number expected");
    EXPECT_EQ(object.GetWeights(), std::vector<float>{5});
    EXPECT_EQ(object.sets, 0);
    EXPECT_EQ(Set(object, u"Moved", u"(1, 2"), "',' expected");
    EXPECT_EQ(Set(object, u"Guarded", u"x"), "floating point number expected");
    EXPECT_EQ(object.sets, 0);

    EXPECT_EQ(Set(object, u"Weights", u"3 4"), "ok");
    EXPECT_EQ(object.GetWeights(), (std::vector<float>{3, 4}));
    // Two elements, but one call: the setter gets the finished list.
    EXPECT_EQ(object.sets, 1);
}

TEST(PropertyTemplates, SettersSeeOneWholeValuePerChange)
{
    Props object;
    EXPECT_EQ(Set(object, u"Guarded", u"-3"), "ok");
    EXPECT_EQ(Get(object, u"Guarded"), "0.000000");   // the setter clamps
    EXPECT_EQ(object.sets, 1);

    object.SetMoved({1, 2, 3});
    object.sets = 0;
    // There is no field to write into, so the whole value is fetched, element 2 is replaced and
    // the result goes to the setter once. The other two elements have to survive this.
    Prop(u"Moved")->SetElementText(&object, u"9", 2);
    EXPECT_EQ(Get(object, u"Moved"), "(1.000000, 2.000000, 9.000000)");
    EXPECT_EQ(object.sets, 1);
    EXPECT_EQ(Prop(u"Moved")->GetElementText(&object, 1), u"2.000000");
}

TEST(PropertyTemplates, ElementOperations)
{
    Props object;
    object.v = {1, 2, 3};
    x::ClassProperty* v = Prop(u"V");
    v->SetElementText(&object, u"5", 2);
    EXPECT_EQ(Get(object, u"V"), "(1.000000, 2.000000, 5.000000)");
    EXPECT_EQ(v->GetElementText(&object, 0), u"1.000000");
    v->SetElementText(&object, u"6", 3);   // out of range: nothing
    // A bad index reads as an empty text, not as an error.
    EXPECT_EQ(v->GetElementText(&object, -1), u"");
    EXPECT_EQ(Get(object, u"V"), "(1.000000, 2.000000, 5.000000)");

    object.q.y = 4;
    EXPECT_EQ(Prop(u"Q")->GetElementText(&object, 1), u"4");
    object.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    Prop(u"Colour")->SetElementText(&object, u"1", 2);
    EXPECT_EQ(Get(object, u"Colour"), "(0.100000, 0.200000, 1.000000, 0.400000)");
    object.m4 = x::Matrix4x4::Identity;
    Prop(u"M4")->SetElementText(&object, u"7", 12);   // row 3, column 0: the translation x
    EXPECT_EQ(object.m4.m[3][0], 7);
    Prop(u"I")->SetElementText(&object, u"42", 9);   // a scalar ignores the index
    EXPECT_EQ(Prop(u"I")->GetElementText(&object, 3), u"42");

    // Lists have no access by element: setting does nothing, reading gives an empty text, even at
    // index 0 where an element exists.
    object.floats = {1};
    Prop(u"Floats")->SetElementText(&object, u"2", 0);
    EXPECT_EQ(Prop(u"Floats")->GetElementText(&object, 0), u"");
    EXPECT_EQ(object.floats, std::vector<float>{1});
}

std::vector<uint8_t> Bytes(Props& object, const char16_t* property)
{
    x::mStream stream;
    Prop(property)->WriteBinary(&object, stream);
    // Copied out because the stream ends with this function.
    return std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size);
}

TEST(PropertyTemplates, BinaryForms)
{
    Props object;
    object.f = 1.0f;
    object.i = -2;
    object.u = 0x01020304;
    object.b = true;
    object.s = u"ab";
    object.v = {1, 0, -2};
    object.floats = {1, 2};
    object.SetGuarded(2.0f);
    // Numbers are stored with the low byte first, so 0x01020304 becomes 04 03 02 01. A bool takes
    // one byte, and a string has a lead byte followed by two bytes for each character. A list
    // writes nothing at all.
    struct Case { const char16_t* property; std::vector<uint8_t> bytes; } cases[] = {
        {u"F", {0x00, 0x00, 0x80, 0x3F}},
        {u"I", {0xFE, 0xFF, 0xFF, 0xFF}},
        {u"U", {0x04, 0x03, 0x02, 0x01}},
        {u"B", {0x01}},
        {u"S", {0x82, 'a', 0, 'b', 0}},
        {u"V", {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {u"Floats", {}},
        {u"Guarded", {0x00, 0x00, 0x00, 0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.property));
        EXPECT_EQ(Bytes(object, c.property), c.bytes);
        Props read;
        x::mStream stream(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), true);
        Prop(c.property)->ReadBinary(&read, stream);
        // The list wrote no bytes, so the new object stays empty and cannot equal the source; only
        // its empty output is checked.
        if (!c.bytes.empty()) {
            EXPECT_EQ(Get(read, c.property), Get(object, c.property));
        }
    }
}

TEST(PropertyTemplates, NumberTexts)
{
    EXPECT_EQ(x::DoubleToStr(0.5), u"0.500000");
    EXPECT_EQ(x::DoubleToStr(-2), u"-2.000000");
    const std::u16string huge = x::DoubleToStr(1e300);
    // 1e300 has 301 digits before the point, and the point with six decimals adds 7, so the text
    // must not be cut to a fixed short length.
    EXPECT_EQ(huge.size(), 301u + 7u);
    EXPECT_EQ(huge.substr(huge.size() - 7), u".000000");
    EXPECT_EQ(x::IntToStr(-7), u"-7");
    EXPECT_EQ(x::ToText(2.5f), u"2.500000");
    x::Vector3_<float> t;
    x::FromText(t, u"(1,2,3)");
    EXPECT_EQ(x::ToText(t), u"(1.000000, 2.000000, 3.000000)");
    std::u16string s;
    // A string is not parsed, so the spaces at both ends stay.
    x::FromText(s, u" whole text ");
    EXPECT_EQ(s, u" whole text ");
}

TEST(PropertyTemplates, AddingBeforeRegistrationAddsNothing)
{
    test::LogCapture capture;
    // This class is never registered. Each of the three ways to add a property must then log its
    // error and return without adding, and none of them may throw.
    x::H<x::StdClass> cls(new x::StdClass);
    cls->AddPublicProperty(u"F", &Props::f);
    cls->AddProtectedProperty(u"Guarded", &Props::GetGuarded, &Props::SetGuarded);
    cls->AddPublicPropertyList(u"Floats", &Props::floats);
    EXPECT_EQ(cls->GetPropertyCount(), 0);
    // One error for each attempt: the first refusal does not silence the next ones.
    EXPECT_EQ(capture.ReflectionErrors(), std::vector<std::u16string>(3, u"Register class first"));
}

} // namespace
