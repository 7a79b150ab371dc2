/*
 * Checks the variation classes, which hold a value and a spread and, in the partial ones tested
 * here, draw random values around it. The tests look at them as classes registered by name with
 * two properties, as draws from a number between 0 and 32767, as setters that clamp and fire the
 * changed event, and as XML attributes. Setting a property's text and loading from a tag show the
 * same clamping and events as the direct setters, so a change to those rules has to hold on all
 * three ways in.
 */
#include "base/xVariation.h"

#include "base/xml/xXmlDocument.h"
#include "base/xml/xXmlTag.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A receiver of the changed event that counts.
struct ChangeCounter : x::BasicObject {
    int fired = 0;
    void OnChanged() { ++fired; }
};

// The first seed whose first draw is the number wanted.
uint32_t SeedDrawing(int32_t wanted)
{
    // Tries seeds from 0 upward. The number wanted must be one that Next can give, since the loop
    // has no other end.
    for (uint32_t seed = 0;; ++seed)
        if (x::Rand(seed).Next() == wanted)
            return seed;
}

std::u16string Attribute(x::ManipulatedObject* object, const std::u16string& name)
{
    x::xml::Tag tag;
    object->SaveToTag(tag);
    // Stays when the object saved no attribute of that name, because GetAttribute then leaves
    // value alone.
    std::u16string value = u"(none)";
    tag.GetAttribute(name, value);
    return value;
}

TEST(Variation, TheFiveRegisteredClasses)
{
    // The variation has the value's type in the absolute classes but is a float fraction in the
    // partial ones, so PartialVariation_int pairs an int with a float.
    struct Case {
        const char16_t* name;
        const char16_t* valueType;
        const char16_t* variationType;
        const char16_t* variationDescription;
    } cases[] = {
        {u"AbsoluteVariation_int", u"int", u"int", u"Variation of value (absolute)"},
        {u"AbsoluteVariation_float", u"float", u"float", u"Variation of value (absolute)"},
        {u"AbsoluteVariation_Vector3", u"Vector3", u"Vector3", u"Variation of value (absolute)"},
        {u"PartialVariation_int", u"int", u"float", u"Variation of value (partial)"},
        {u"PartialVariation_float", u"float", u"float", u"Variation of value (partial)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        x::Class* cls = x::ClassRegistry::Instance().FindClass(c.name);
        ASSERT_NE(cls, nullptr);
        // The lines below index both properties, so a wrong count has to stop the test.
        ASSERT_EQ(cls->GetPropertyCount(), 2);
        EXPECT_EQ(cls->GetProperty(0)->GetName(), u"Value");
        EXPECT_EQ(cls->GetProperty(0)->GetDescription(), u"Value");
        EXPECT_EQ(cls->GetProperty(0)->GetTypeName(), c.valueType);
        EXPECT_EQ(cls->GetProperty(1)->GetName(), u"Variation");
        EXPECT_EQ(cls->GetProperty(1)->GetDescription(), c.variationDescription);
        EXPECT_EQ(cls->GetProperty(1)->GetTypeName(), c.variationType);
        EXPECT_EQ(cls->GetChildPropertyCount(), 0);
        EXPECT_EQ(cls->GetMethodCount(), 0);

        // Made by name, a variation starts at zero.
        x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(c.name));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetClass(), cls);
        const bool vector = std::u16string(c.valueType) == u"Vector3";
        const std::u16string zero = vector ? u"(0.000000, 0.000000, 0.000000)"
                                           : std::u16string(c.valueType) == u"int" ? u"0" : u"0.000000";
        EXPECT_EQ(cls->GetProperty(0)->GetText(made.GetPtr()), zero);
        EXPECT_EQ(cls->GetProperty(1)->GetText(made.GetPtr()),
                  std::u16string(c.variationType) == u"int" ? u"0" : vector ? zero : u"0.000000");
    }
}

TEST(Variation, PartialFloatDrawsEvenlyWithinItsSpread)
{
    // The spread is a share of the value: 10 * 0.5 = 5. Draw maps 0 to 10 + 5 and 32767 to 10 - 5,
    // in a straight line between; 16383 lands at about 10.00015.
    x::PartialVariation<float> v(10.0f, 0.5f);
    EXPECT_EQ(v.Draw(0), 15.0f);
    EXPECT_NEAR(v.Draw(32767), 5.0f, 1e-5f);
    EXPECT_NEAR(v.Draw(16383), 15.0 - 5.0 * 16383 * 2 / 32767, 1e-5);

    // Through the shared generator: the drawn number decides.
    const uint32_t saved = x::Rand::Shared().GetState();
    x::Rand::Shared().Seed(SeedDrawing(0));
    EXPECT_EQ(v.GetRandomValue(), 15.0f);
    x::Rand::Shared().Seed(SeedDrawing(32767));
    EXPECT_NEAR(v.GetRandomValue(), 5.0f, 1e-5f);
    // A fixed seed makes the 2000 draws repeatable. The bounds below then check that they stay
    // within 5 to 15 and come within 0.1 of both ends.
    x::Rand::Shared().Seed(7);
    float low = 100, high = -100;
    for (int i = 0; i < 2000; ++i) {
        const float drawn = v.GetRandomValue();
        low = std::min(low, drawn);
        high = std::max(high, drawn);
    }
    EXPECT_GE(low, 5.0f - 1e-5f);
    EXPECT_LE(high, 15.0f);
    EXPECT_LT(low, 5.1f);
    EXPECT_GT(high, 14.9f);
    // The generator is shared, so its state goes back to what it was before this test.
    x::Rand::Shared().Seed(saved);

    x::PartialVariation<float> still(2.5f, 0);
    EXPECT_EQ(still.Draw(12345), 2.5f);
}

TEST(Variation, PartialIntTruncatesTowardZero)
{
    x::PartialVariation<int32_t> one(1, 0);
    x::PartialVariation<int32_t> three(3, 0.5f);
    std::set<int32_t> seen;
    // Covers the whole range of the drawn number; with a spread of 0 none of them may move the
    // value off 1.
    for (int32_t r = 0; r <= 32767; ++r) {
        EXPECT_EQ(one.Draw(r), 1);
        seen.insert(three.Draw(r));
    }
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4}));   // 3 + 1.5 truncates to 4, 3 - 1.5 to 1: never 5
    EXPECT_EQ(three.Draw(0), 4);
    EXPECT_EQ(three.Draw(32767), 1);
    // The ends are -4.5 and -1.5. Rounding down would give -5 and -2, truncation gives -4 and -1.
    x::PartialVariation<int32_t> negative(-3, 0.5f);
    EXPECT_EQ(negative.Draw(0), -4);   // -3 - 1.5 toward zero
    EXPECT_EQ(negative.Draw(32767), -1);
}

TEST(Variation, SettersClampAndFireOncePerSet)
{
    x::H<x::PartialVariation<float>> v(new x::PartialVariation<float>);
    ChangeCounter counter;
    v->changed.Connect(&counter, &ChangeCounter::OnChanged);
    struct Case { float set; float stored; } cases[] = {{1.7f, 1}, {-0.2f, 0}, {0.25f, 0.25f}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const int before = counter.fired;
        v->SetVariation(c.set);
        EXPECT_EQ(v->GetVariation(), c.stored);
        EXPECT_EQ(counter.fired, before + 1);
    }
    v->SetValue(4);
    // Five variations and one value make six: both setters fire the same event.
    EXPECT_EQ(counter.fired, 6);

    // Through the property as a tool or a file sets it; a text that cannot be read
    // raises the parser's error, keeps the value and fires nothing.
    x::ClassProperty* variation = v->GetClass()->FindProperty(u"Variation");
    // The text path clamps too: 3.5 is stored as 1 and fires once.
    variation->SetText(v.GetPtr(), u"3.5");
    EXPECT_EQ(v->GetVariation(), 1.0f);
    EXPECT_EQ(counter.fired, 7);
    EXPECT_NE(test::ErrorText([&] { variation->SetText(v.GetPtr(), u"lots"); }), u"(no error)");
    EXPECT_EQ(v->GetVariation(), 1.0f);
    EXPECT_EQ(counter.fired, 7);
}

TEST(Variation, XmlAttributesAndLoading)
{
    x::H<x::AbsoluteVariation<x::Vector3_<float>>> absolute(new x::AbsoluteVariation<x::Vector3_<float>>);
    absolute->SetValue({1, 2, 3});
    absolute->SetVariation({0.5f, 0, 0.25f});
    EXPECT_EQ(Attribute(absolute.GetPtr(), u"Value"), u"(1.000000, 2.000000, 3.000000)");
    EXPECT_EQ(Attribute(absolute.GetPtr(), u"Variation"), u"(0.500000, 0.000000, 0.250000)");

    x::H<x::PartialVariation<float>> partial(new x::PartialVariation<float>(2.5f, 0.25f));
    x::xml::Tag tag;
    partial->SaveToTag(tag);
    // The element takes the name under which the class is registered.
    EXPECT_EQ(tag.name, u"PartialVariation_float");
    EXPECT_EQ(Attribute(partial.GetPtr(), u"Value"), u"2.500000");
    EXPECT_EQ(Attribute(partial.GetPtr(), u"Variation"), u"0.250000");

    x::xml::Document document;
    document.Parse(u"<PartialVariation_int Value=\"12\" Variation=\"1.5\"/>");
    x::H<x::PartialVariation<int32_t>> loaded(new x::PartialVariation<int32_t>);
    ChangeCounter counter;
    loaded->changed.Connect(&counter, &ChangeCounter::OnChanged);
    // Loading clamps as the setter does, 1.5 to 1, and fires once for each of the two attributes.
    loaded->LoadFromTag(document.root);
    EXPECT_EQ(loaded->GetValue(), 12);
    EXPECT_EQ(loaded->GetVariation(), 1.0f);
    EXPECT_EQ(counter.fired, 2);
}

} // namespace
