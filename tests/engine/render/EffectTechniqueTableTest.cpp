/*
 * Effect files of one-pass techniques are written to disk, loaded through the engine over a
 * recording device, and checked for the technique that ends up at each entry of the effect's
 * table. A type owns three neighbouring entries, one for each complexity from 0 to 2, and Entry
 * asks the manager for the number of one. The choice falls during the load, so device caps,
 * console variables and scripted failures are set before it. Afterwards the table shows the
 * winners, and the run log shows what was tried, refused or missing.
 */
#include "EffectTestSupport.h"

#include "tests/support/RecordingSceneServices.h"

#include <gtest/gtest.h>

namespace {

using rendertest::Technique;
using test::Narrow;

class EffectTable : public rendertest::EffectFixture {};

// Which technique stands at each entry of "Default" after the load.
TEST_F(EffectTable, TechniquesFillTheirEntriesAndTheNearestLowerOneFillsTheGaps)
{
    // The index into atComplexity is the complexity asked for. In the second row Low stands at 0
    // and High at 2; entry 1 has no technique of its own and takes Low from below rather than High
    // from above.
    struct Case {
        const char* name;
        std::string techniques;
        const char16_t* atComplexity[3];
    } cases[] = {
        {"one technique fills all three", Technique("Only", "int complexity = 0;"), {u"Only", u"Only", u"Only"}},
        {"downward search wins",
         Technique("Low", "int complexity = 0;") + Technique("High", "int complexity = 2;"),
         {u"Low", u"Low", u"High"}},
        {"upward when nothing is below",
         Technique("Middle", "int complexity = 1;"), {u"Middle", u"Middle", u"Middle"}},
        {"complexity 3 is never used",
         Technique("Never", "int complexity = 3;") + Technique("Base", ""), {u"Base", u"Base", u"Base"}},
        {"first in file order wins",
         Technique("First", "int complexity = 1;") + Technique("Second", "int complexity = 1;"),
         {u"First", u"First", u"First"}},
        {"Complexity is read after complexity",
         Technique("Both", "int complexity = 2; int Complexity = 0;") + Technique("Two", "int complexity = 2;"),
         {u"Both", u"Both", u"Two"}},
        {"Ignore takes a technique out",
         Technique("Ignored", "bool Ignore = true;") + Technique("Kept", "bool Ignore = false;"),
         {u"Kept", u"Kept", u"Kept"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "table" + std::to_string(n++) + ".fx";
        Write(file, c.techniques);
        // Widening the name char by char is enough, as the names built here are plain ASCII.
        zo::Effect& effect = Load(std::u16string(file.begin(), file.end()));
        ASSERT_NE(effect.GetInterface(), nullptr);
        for (uint32_t complexity = 0; complexity < 3; ++complexity)
            EXPECT_EQ(Narrow(TechniqueAt(effect, Entry(u"Default", complexity))), Narrow(c.atComplexity[complexity]));
        ASSERT_NE(effect.GetDefaultTechnique(), nullptr);
        EXPECT_EQ(effect.GetDefaultTechnique(), effect.GetTechnique(u"Default"));
        EXPECT_EQ(effect.GetCurrentTechnique(), effect.GetDefaultTechnique());
        EXPECT_EQ(effect.GetCurrentTechniqueIndex(), effect.GetDefaultTechnique()->tableIndex);
        // The default technique is the one at the highest complexity: with Low at 0 and High at 2
        // it is High, and in the row of Both and Two it is Two.
        EXPECT_EQ(Narrow(effect.GetDefaultTechnique()->name), Narrow(c.atComplexity[2]));
    }
}

TEST_F(EffectTable, ATechniqueOfComplexityThreeIsNeitherTriedNorCounted)
{
    // Never also has a type of its own, so a table that counted it would have to hold entries for
    // Unseen as well.
    Write("never.fx", Technique("Base", "") + Technique("Never", "int complexity = 3; string Type = \"Unseen\";"));
    zo::Effect& effect = Load(u"never.fx");
    EXPECT_EQ(Count(u"Technique = Never"), 0u);
    // Rounds up to the end of Default's group of three: were its first entry 3, this would give 6
    // / 3 * 3 = 6.
    EXPECT_EQ(effect.GetTableSize(), (Entry(u"Default", 0) + 3) / 3 * 3);
    for (const auto& technique : effect.GetTechniques()) {
        // Entries of types numbered below Default, if there are such types, stay null in this
        // effect.
        if (technique) {
            EXPECT_EQ(Narrow(technique->name), "Base");
        }
    }
}

// The same name gives the same number in every effect; an effect's table reaches the
// highest type it uses, and each type it lacks below that is reported once an entry.
TEST_F(EffectTable, TypeNumbersAreSharedAndAMissingTypeIsReported)
{
    Write("default.fx", Technique("Plain", ""));
    Write("outline.fx", Technique("Fins", "string Type = \"OutlineOnly\"; int complexity = 1;"));
    zo::Effect& plain = Load(u"default.fx");
    zo::Effect& outline = Load(u"outline.fx");
    const uint32_t outlineEntry = Entry(u"OutlineOnly", 1);
    EXPECT_GT(outlineEntry, Entry(u"Default", 2));
    // outlineEntry is the middle of its group, so the division finds the group's first entry and
    // adding 3 gives its end. For entry 4 that is 4 / 3 * 3 + 3 = 6.
    EXPECT_EQ(outline.GetTableSize(), outlineEntry / 3 * 3 + 3);
    // Fins has complexity 1: entry 0 of the group is filled by the upward search, entry 2 by the
    // downward one.
    EXPECT_EQ(Narrow(TechniqueAt(outline, outlineEntry - 1)), "Fins");
    EXPECT_EQ(Narrow(TechniqueAt(outline, outlineEntry + 1)), "Fins");
    EXPECT_EQ(outline.GetTechnique(u"Default"), nullptr);
    EXPECT_EQ(outline.GetCurrentTechnique(), nullptr);
    // An effect without a current technique reports index 0, so the index alone does not tell
    // whether one is set.
    EXPECT_EQ(outline.GetCurrentTechniqueIndex(), 0);
    EXPECT_EQ(Count(u"^1Missing technique (Effect = effects\\outline.fx, TechniqueType = Default)\n"), 3u);
    EXPECT_EQ(Count(u"^1Missing technique (Effect = effects\\default.fx"), 0u);
    EXPECT_EQ(plain.GetTechnique(u"OutlineOnly"), nullptr);   // beyond its table
    // Filling three entries takes a single trial of the technique.
    EXPECT_EQ(Count(u"Trying (Effect = effects\\outline.fx, Technique = Fins)\n"), 1u);
}

// A vertex shader above the card's limit needs software vertex processing; with the
// emulation off such a technique waits for the second sweep.
TEST_F(EffectTable, SoftwareVertexProcessingWaitsForTheSecondSweepWhileEmulationIsOff)
{
    struct Case {
        const char16_t* emulation;
        const char* atZero;
        bool software;
    } cases[] = {{u"off", "Hardware", false}, {u"on", "Software", true}};
    // Software and Hardware share complexity 0 and Software comes first in the file, so with the
    // emulation on file order gives it the entry. With the emulation off the first sweep passes it
    // over, and Hardware already holds the entry when the second sweep comes. Alone has no rival
    // at complexity 2.
    const std::string techniques = rendertest::Technique("Software", "", "vs_3_0", "ps_2_0") +
                                   rendertest::Technique("Hardware", "", "vs_1_1", "ps_2_0") +
                                   rendertest::Technique("Alone", "int complexity = 2;", "vs_3_0", "ps_2_0");
    // The limit must stand before the loads: vs_1_1 stays within it, while vs_3_0 lies above it
    // and marks its technique as needing software processing.
    Device().caps.VertexShaderVersion = 0xFFFE0200;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.emulation));
        SetText(u"gfx:vertexShadersEmulation", c.emulation);
        const std::string file = "software" + std::to_string(n++) + ".fx";
        Write(file, techniques);
        zo::Effect& effect = Load(std::u16string(file.begin(), file.end()));
        const auto& table = effect.GetTechniques();
        EXPECT_EQ(Narrow(TechniqueAt(effect, Entry(u"Default", 0))), c.atZero);
        EXPECT_EQ(table[Entry(u"Default", 0)]->needsSoftwareVertexProcessing, c.software);
        // Nothing of sweep 0 fills entry 2: the second sweep lets the software one in.
        ASSERT_EQ(Narrow(TechniqueAt(effect, Entry(u"Default", 2))), "Alone");
        EXPECT_TRUE(table[Entry(u"Default", 2)]->needsSoftwareVertexProcessing);

        // Drops the calls made by the load, so the list checked below covers just the switch of
        // technique, Begin and End: software processing goes on once and off once.
        script->calls.clear();
        effect.SetTechnique(table[Entry(u"Default", 2)].GetPtr());
        effect.Begin(false);
        effect.End();
        EXPECT_EQ(script->Calls("SetSoftwareVertexProcessing"),
                  (std::vector<std::string>{"SetSoftwareVertexProcessing(1)", "SetSoftwareVertexProcessing(0)"}));
    }
}

TEST_F(EffectTable, PixelShaderLimitsRefuseTechniquesAboveThem)
{
    struct Case {
        const char16_t* maxPixelShader;
        const char16_t* pixelShaders;
        const char* chosen;
    } cases[] = {
        {u"3.0", u"on", "Two"},
        {u"1.4", u"on", "OneFour"},   // the card has 3.0
        {u"1.3", u"on", "Fixed"},
        {u"3.0", u"off", "Fixed"},
    };
    // All three have complexity 0 and stand in falling order of demand, so the first one accepted
    // wins the entry. Fixed has no shaders and remains when both others are refused.
    const std::string techniques = rendertest::Technique("Two", "", "vs_1_1", "ps_2_0") +
                                   rendertest::Technique("OneFour", "", "vs_1_1", "ps_1_4") +
                                   rendertest::Technique("Fixed", "");
    // The limit is reached by its position, so this test relies on it being the first property of
    // the manager's class.
    x::ClassProperty* limit = zo::EffectManager::GetStaticClass()->GetProperty(0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.maxPixelShader) + " " + Narrow(c.pixelShaders));
        limit->SetText(&Manager(), c.maxPixelShader);
        SetText(u"gfx:pixelShaders", c.pixelShaders);
        const std::string file = "pixel" + std::to_string(n++) + ".fx";
        Write(file, techniques);
        // Starts the log afresh, or the refusals of earlier rows would be counted again below.
        program->lines.clear();
        zo::Effect& effect = Load(std::u16string(file.begin(), file.end()));
        EXPECT_EQ(Narrow(effect.GetDefaultTechnique()->name), c.chosen);
        // One line is expected for each technique refused ahead of the chosen one: none before
        // Two, one before OneFour, two before Fixed. Switching pixel shaders off gives the same
        // message as a low limit.
        EXPECT_EQ(Count(u"Shaders version too high\n"), std::string(c.chosen) == "Two" ? 0u
                                                          : std::string(c.chosen) == "OneFour" ? 1u : 2u);
    }
    // Leaves the limit at 3.0 whichever row comes last in the table.
    limit->SetText(&Manager(), u"3.0");
}

// The device refuses to make the pixel shader: the technique does not validate, and the
// reason reaches the log only while the debug panel is shown.
TEST_F(EffectTable, ATechniqueThatDoesNotValidateIsPassedOver)
{
    // The failure is set once and holds for both rounds. Plain compiles no pixel shader, so it can
    // still validate.
    script->failures["CreatePixelShader"] = pf::D3DERR_INVALIDCALL;
    for (bool panelShown : {false, true}) {
        SCOPED_TRACE(panelShown);
        // Declared inside the loop so the panel exists during this round's load and is gone when
        // the round ends.
        std::unique_ptr<test::RecordingDebugPanel> panel;
        if (panelShown)
            panel = std::make_unique<test::RecordingDebugPanel>();
        const std::string file = panelShown ? "invalid_panel.fx" : "invalid.fx";
        Write(file, Technique("Refused", "", "vs_1_1", "ps_2_0") + Technique("Plain", ""));
        program->lines.clear();
        zo::Effect& effect = Load(std::u16string(file.begin(), file.end()));
        EXPECT_EQ(Narrow(effect.GetDefaultTechnique()->name), "Plain");
        // The short line is logged in both rounds; the panel decides only whether the detailed
        // reason follows.
        EXPECT_EQ(Count(u"Can't validate\n"), 1u);
        const auto reasons = program->Holding(u"^3Failed to validate technique (Effect = effects\\" +
                                              std::u16string(file.begin(), file.end()) + u", Technique = Refused)");
        EXPECT_EQ(reasons.size(), panelShown ? 1u : 0u);
        // Without the panel the list is empty, and reasons[0] must not be touched.
        if (!reasons.empty()) {
            EXPECT_NE(reasons[0].find(u"D3DERR_INVALIDCALL"), std::u16string::npos) << Narrow(reasons[0]);
        }
    }
}

} // namespace
