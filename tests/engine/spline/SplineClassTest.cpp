/*
 * Checks how a spline describes itself to reflection and goes through object XML and back. Its
 * class lists the properties, SaveToTag writes them to a tag, and the registry makes a new object
 * from the tag's name, which LoadFromTag then fills.
 */
#include "engine/spline/zoSpline.h"

#include "base/xReflection.h"
#include "base/xml/xXmlDocument.h"
#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

namespace {

std::u16string Text(x::ManipulatedObject& object)
{
    x::xml::Tag tag;
    object.SaveToTag(tag);
    std::u16string text;
    tag.WriteText(text);
    return text;
}

TEST(SplineClass, DescribesToleranceLengthAndBox)
{
    x::StdClass* cls = zo::Spline::GetStaticClass();
    EXPECT_EQ(cls->GetName(), u"Spline");
    EXPECT_EQ(cls->GetBaseCount(), 0);
    ASSERT_EQ(cls->GetPropertyCount(), 3);
    EXPECT_EQ(cls->GetProperty(0)->GetName(), u"m_fEpsilon");
    EXPECT_EQ(cls->GetProperty(1)->GetName(), u"m_fLength");
    EXPECT_EQ(cls->GetProperty(2)->GetName(), u"aabb");
    EXPECT_EQ(cls->GetChildPropertyCount(), 0);
}

// Through object XML: the three properties travel, the points do not.
TEST(SplineClass, ThroughObjectXml)
{
    zo::Spline spline;
    spline.SetPoints({{0, 0, 0}, {3, 4, 0}});
    spline.m_fEpsilon = 0.25f;
    // Set by hand to match the points: (3, 4, 0) lies 5 from the origin.
    spline.m_fLength = 5.0f;
    spline.aabb = x::Box_<float>({0, 0, 0}, {3, 4, 0});
    const std::u16string text = Text(spline);
    EXPECT_NE(text.find(u"<Spline "), std::u16string::npos) << pf::Utf16ToUtf8(text);

    x::xml::Document document;
    document.Parse(text);
    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(document.root.name));
    ASSERT_TRUE(made);
    made->LoadFromTag(document.root);
    auto* loaded = x::DynamicCast<zo::Spline>(made.GetPtr());
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->m_fEpsilon, 0.25f);
    EXPECT_FLOAT_EQ(loaded->m_fLength, 5.0f);
    EXPECT_FLOAT_EQ(loaded->aabb.max.x, 3.0f);
    EXPECT_FLOAT_EQ(loaded->aabb.max.y, 4.0f);
    EXPECT_TRUE(loaded->GetPoints().empty());
    // Saving again and comparing the whole text also covers the parts of the box that the checks
    // above leave out.
    EXPECT_EQ(Text(*loaded), text);
}

} // namespace
