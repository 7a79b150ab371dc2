/*
 * Checks that EffectOrderInfo is registered once under its name, can be created from that name,
 * and exposes its file name as a property that can be set from text.
 */
#include "engine/render/zoEffectOrderInfo.h"

#include "base/xReflection.h"

#include <gtest/gtest.h>

namespace {

TEST(EffectOrderInfo, RegisteredOnceWithItsFileNameProperty)
{
    x::StdClass* cls = zo::EffectOrderInfo::GetStaticClass();
    EXPECT_EQ(cls, zo::EffectOrderInfo::GetStaticClass());
    EXPECT_EQ(x::ClassRegistry::Instance().FindClass(u"EffectOrderInfo"), cls);
    ASSERT_EQ(cls->GetPropertyCount(), 1);
    EXPECT_EQ(cls->GetProperty(0)->GetName(), u"filename");

    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"EffectOrderInfo"));
    auto* entry = x::DynamicCast<zo::EffectOrderInfo>(made);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->filename, u"");
    // Setting through the property must reach the member itself, not a copy.
    cls->GetProperty(0)->SetText(entry, u"effects\\water.fx");
    EXPECT_EQ(entry->filename, u"effects\\water.fx");
}

} // namespace
