/*
 * Tests the object that holds the shader version limits and numbers techniques, and the check that
 * compares a device's shader versions with a required pair. The limits go in as text through
 * reflected properties and come back both as text and as packed version words. The check reads the
 * capability words of the current device and adds a failure text to a report. The fixture
 * therefore writes the adapter's capabilities before it creates the device, and hands each run a
 * fresh report.
 */
#include "engine/render/zoEffectManager.h"
#include "engine/render/zoShaderVersionTest.h"

#include "base/xReflection.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

namespace {

using test::Narrow;

TEST(EffectManager, ReflectedWithTheTwoVersionTextsInOrder)
{
    // The order of the properties matters here: the later tests reach the pixel limit as property
    // 0 and the vertex limit as property 1.
    x::StdClass* cls = zo::EffectManager::GetStaticClass();
    EXPECT_EQ(x::ClassRegistry::Instance().FindClass(u"EffectManager"), cls);
    ASSERT_EQ(cls->GetPropertyCount(), 2);
    EXPECT_EQ(cls->GetProperty(0)->GetName(), u"MaxPixelShaderVersion");
    EXPECT_EQ(cls->GetProperty(0)->GetDescription(), u"Ограничение максимальной версии пиксельных шейдеров");
    EXPECT_EQ(cls->GetProperty(1)->GetName(), u"MaxVertexShaderVersion");
    EXPECT_EQ(cls->GetProperty(1)->GetDescription(), u"Ограничение максимальной версии вертексных шейдеров");

    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"EffectManager"));
    auto* manager = x::DynamicCast<zo::EffectManager>(made);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(cls->GetProperty(0)->GetText(manager), u"3.0");
    EXPECT_EQ(cls->GetProperty(1)->GetText(manager), u"3.0");
    // The word is a stage prefix, 0xFFFF for pixel and 0xFFFE for vertex, then one byte each for
    // major and minor, so 3.0 ends in 0300.
    EXPECT_EQ(manager->GetMaxPixelShaderVersion(), 0xFFFF0300u);
    EXPECT_EQ(manager->GetMaxVertexShaderVersion(), 0xFFFE0300u);
}

// Each text is written over "3.0": what "%d.%d" reads before the first mismatch changes.
TEST(EffectManager, VersionTextsReadAsFarAsTheyMatch)
{
    // "%d" skips blanks before a number but the literal dot does not, so " 2. 1" reads as 2.1
    // while "2 .1" stops after the 2. Text that fails at the first number leaves 3.0 alone. Each
    // number gives just its low byte to the word: a minor of -1 becomes FF, and 99999999999 is
    // held at 2147483647, whose low byte is FF too.
    struct Case {
        const char16_t* text;
        const char16_t* read;
        uint32_t pixelWord;
    } cases[] = {
        {u"1.4", u"1.4", 0xFFFF0104},   {u"2", u"2.0", 0xFFFF0200},     {u"2.", u"2.0", 0xFFFF0200},
        {u"2.x", u"2.0", 0xFFFF0200},   {u" 2. 1", u"2.1", 0xFFFF0201}, {u"2 .1", u"2.0", 0xFFFF0200},
        {u".5", u"3.0", 0xFFFF0300},    {u"abc", u"3.0", 0xFFFF0300},   {u"", u"3.0", 0xFFFF0300},
        {u"+1.-1", u"1.-1", 0xFFFF01FF}, {u"99999999999.1", u"2147483647.1", 0xFFFFFF01},
    };
    x::StdClass* cls = zo::EffectManager::GetStaticClass();
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        x::H<zo::EffectManager> manager(new zo::EffectManager);
        cls->GetProperty(0)->SetText(manager.GetPtr(), c.text);
        EXPECT_EQ(cls->GetProperty(0)->GetText(manager.GetPtr()), c.read);
        EXPECT_EQ(manager->GetMaxPixelShaderVersion(), c.pixelWord);
        cls->GetProperty(1)->SetText(manager.GetPtr(), c.text);
        EXPECT_EQ(cls->GetProperty(1)->GetText(manager.GetPtr()), c.read);
        // The same text gives the same low half for both stages; the prefixes 0xFFFF and 0xFFFE
        // differ by 0x10000.
        EXPECT_EQ(manager->GetMaxVertexShaderVersion(), c.pixelWord - 0x10000);
    }
}

TEST(EffectManager, TechniqueTypesAreNumberedInTheOrderFirstAskedFor)
{
    // An index is the type's number times three plus the second argument, which must be below 3.
    // "shadow" is the third type seen, so argument 1 gives 2 * 3 + 1 = 7. A refused call must not
    // use up a number, or "Default" would not start at 0.
    x::H<zo::EffectManager> manager(new zo::EffectManager);
    EXPECT_EQ(manager->GetTechniqueIndex(u"Default", 3), std::nullopt);
    EXPECT_EQ(manager->GetTechniqueTypeName(0), u"");   // refused before it was numbered
    EXPECT_EQ(manager->GetTechniqueIndex(u"Default", 2), 2u);
    EXPECT_EQ(manager->GetTechniqueIndex(u"Shadow", 0), 3u);
    EXPECT_EQ(manager->GetTechniqueIndex(u"Default", 0), 0u);
    EXPECT_EQ(manager->GetTechniqueIndex(u"shadow", 1), 7u);   // case counts
    EXPECT_EQ(manager->GetTechniqueIndex(u"Shadow", 2), 5u);
    EXPECT_EQ(manager->GetTechniqueTypeName(0), u"Default");
    EXPECT_EQ(manager->GetTechniqueTypeName(1), u"Shadow");
    EXPECT_EQ(manager->GetTechniqueTypeName(2), u"shadow");
    EXPECT_EQ(manager->GetTechniqueTypeName(3), u"");
}

class ShaderVersion : public test::DeviceFixture {
protected:
    std::vector<std::u16string> Run(zo::ShaderVersionTest& check)
    {
        zo::SystemRequirementsReport report;
        check.Test(report);
        return report.GetFailures();
    }
    void MakeCard(uint32_t vs, uint32_t ps)
    {
        // The capabilities go into the script first, because MakeAll creates the device from it.
        script->adapters[0].caps.VertexShaderVersion = vs;
        script->adapters[0].caps.PixelShaderVersion = ps;
        MakeAll();
    }
};

TEST_F(ShaderVersion, WithoutADeviceOnlyThatIsReported)
{
    // No MakeCard call comes before this, so there is no device to ask; the required words are
    // still packed from the constructor's numbers.
    zo::ShaderVersionTest check(1, 1, 1, 1);
    EXPECT_EQ(Run(check), (std::vector<std::u16string>{u"Failed to test shaders version: no device"}));
    EXPECT_EQ(check.GetRequiredVertexShaderVersion(), 0xFFFE0101u);
    EXPECT_EQ(check.GetRequiredPixelShaderVersion(), 0xFFFF0101u);
}

TEST_F(ShaderVersion, EitherStageBelowTheRequirementFailsWithBothVersions)
{
    struct Case {
        uint32_t vs, ps;
        bool passes;
    } cases[] = {
        {0xFFFE0101, 0xFFFF0104, true},  {0xFFFE0300, 0xFFFF0300, true},  {0xFFFE0100, 0xFFFF0300, false},
        {0xFFFE0300, 0xFFFF0100, false}, {0xFFFE0000, 0xFFFF0000, false},
    };
    MakeCard(0xFFFE0300, 0xFFFF0300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vs);
        // The device's own copy is changed, so one device serves the whole table.
        Device().caps.VertexShaderVersion = c.vs;
        Device().caps.PixelShaderVersion = c.ps;
        zo::ShaderVersionTest check(1, 1, 1, 1);
        const std::vector<std::u16string> expected =
            c.passes ? std::vector<std::u16string>{}
                     : std::vector<std::u16string>{
                           u"Videocard doesn't support required shader model (Vertex shaders 1.1, Pixel shaders 1.1)"};
        EXPECT_EQ(Run(check), expected);
    }
    // The device still holds the last case's versions, 0.0 for both stages, so this higher
    // requirement fails as well.
    zo::ShaderVersionTest high(2, 0, 3, 1);
    EXPECT_EQ(Run(high), (std::vector<std::u16string>{
                             u"Videocard doesn't support required shader model (Vertex shaders 2.0, Pixel shaders 3.1)"}));
}

TEST_F(ShaderVersion, ADerivedTestSaysItInItsOwnWords)
{
    class Worded : public zo::ShaderVersionTest {
    public:
        Worded() : ShaderVersionTest(1, 1, 1, 1) {}
        void ReportFailure(zo::SystemRequirementsReport& report) override { report.AddFailure(u"Shader model 1.1"); }
    };
    // Pixel version 1.0 is one step below the required 1.1, which is enough to reach the
    // overridden report.
    MakeCard(0xFFFE0101, 0xFFFF0100);
    Worded check;
    EXPECT_EQ(Run(check), (std::vector<std::u16string>{u"Shader model 1.1"}));
}

} // namespace
