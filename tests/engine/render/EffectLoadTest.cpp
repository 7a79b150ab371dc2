/*
 * Loads small effect files written for each test and checks what zo::LoadEffect leaves behind: a
 * registered effect with its technique and order index, or an exception and an effect without an
 * interface. Tests that expect success mostly go through the fixture's Load, while those that
 * expect an exception or must drop the effect themselves call zo::LoadEffect with a handle of
 * their own. How often a step ran is read from counts of log lines. The device is steered through
 * its shader caps and a queue of cooperative-level answers, which have to be set before the load
 * that uses them.
 */
#include "EffectTestSupport.h"

#include "base/xDFFPack.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoResourceControl.h"
#include "tests/engine/frame/FrameTestSupport.h"
#include "tests/support/DffBuilder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using rendertest::Technique;
using test::Narrow;

class EffectLoad : public rendertest::EffectFixture {};

TEST_F(EffectLoad, ALoadedEffectIsRegisteredLoggedAndShared)
{
    Write("shared.fx", Technique("Only", ""));
    zo::Effect& effect = Load(u"shared.fx");
    // The registered name is the whole path below the data root; the file name is only its last
    // part.
    EXPECT_EQ(effect.GetName(), u"effects\\shared.fx");
    EXPECT_EQ(effect.GetFileName(), u"shared.fx");
    EXPECT_EQ(zo::ResourceControl::Instance()->Find(u"effects\\shared.fx"), &effect);
    EXPECT_EQ(Count(u"Loading effects\\shared.fx\n"), 1u);
    EXPECT_EQ(Count(u"^4effects\\shared.fx loaded\n"), 1u);
    EXPECT_EQ(&Load(u"shared.fx"), &effect);
    // Still one after the second Load, so the shared effect came from the registry and its file
    // was not read again.
    EXPECT_EQ(Count(u"Loading "), 1u);
}

TEST_F(EffectLoad, ACompileErrorNamesTheFileAndRegistersNothing)
{
    Write("broken.fx", "float4 Bad() : COLOR { return undefinedName; }\n"
                       "technique T { pass P0 { PixelShader = compile ps_2_0 Bad(); } }\n");
    x::H<zo::Effect> effect;
    try {
        zo::LoadEffect(effect, u"effects\\broken.fx", false, true);
        // FAIL returns from the test and throws nothing, so the handler below sees only what
        // LoadEffect threw.
        FAIL() << "loaded";
    } catch (const zo::DXException& e) {
        const std::string text = Narrow(e.GetText());
        EXPECT_EQ(text.rfind("Effect - failed to load file \"effects\\broken.fx\"\n", 0), 0u) << text;
        EXPECT_NE(text.find("'undefinedName' : unknown variable"), std::string::npos) << text;   // the compiler's own
    }
    // The handle is filled even though the load threw. What it holds has no interface, no entry in
    // the registry and no order index, for which -1 stands.
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetInterface(), nullptr);
    EXPECT_EQ(zo::ResourceControl::Instance()->Find(u"effects\\broken.fx"), nullptr);
    EXPECT_EQ(effect->GetOrderIndex(), -1);
}

TEST_F(EffectLoad, NamesThatLeaveTheDataRootsAreRefused)
{
    // A complete effect, lying one folder above effects, so that the first name, seen from there,
    // leads to a file that would compile. The refusal is then about the path and not the contents.
    folder.Write("outside.fx", std::string(rendertest::kBodies) + Technique("T", ""));
    for (const char16_t* name : {u"..\\outside.fx", u"/tmp/outside.fx", u"C:\\outside.fx"}) {
        SCOPED_TRACE(Narrow(name));
        x::H<zo::Effect> effect;
        EXPECT_THROW(zo::LoadEffect(effect, name, true, true), x::Exception);
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->GetInterface(), nullptr);
    }
}

TEST_F(EffectLoad, IncludedFilesAreFoundInTheEffectFoldersAndNeverOutside)
{
    folder.Write("effects/common.fxh", "float4 Tint = float4(1, 0, 0, 1);\n");
    folder.Write("secret.fxh", "float4 Tint;\n");
    Write("includer.fx", "#include \"common.fxh\"\n" + std::string(rendertest::kBodies) + Technique("T", ""), "");
    zo::Effect& effect = Load(u"includer.fx");
    ASSERT_NE(effect.GetInterface(), nullptr);
    // Tint is declared only in the included file, so finding it proves that the include's text was
    // compiled in.
    EXPECT_NE(effect.GetInterface()->GetParameterByName(nullptr, "Tint"), nullptr);
    // Found through the packs only after effects\pipeline\ and effects\ were searched.
    for (const char* include : {"..\\secret.fxh", "/etc/hostname", "missing.fxh"}) {
        SCOPED_TRACE(include);
        // The same name can be used in each turn because a failed load registers nothing that a
        // later load could find.
        Write("bad_include.fx", "#include \"" + std::string(include) + "\"\n" + Technique("T", ""), "");
        x::H<zo::Effect> refused;
        EXPECT_THROW(zo::LoadEffect(refused, u"effects\\bad_include.fx", true, true), zo::DXException);
    }
}

// The pack is an archive only; the disk holds other texts under the same names. Only the
// effect named by gfx:debugEffects compiles from the disk.
TEST_F(EffectLoad, OnlyTheEffectNamedByDebugEffectsCompilesFromTheDisk)
{
    const std::string bodies = rendertest::kBodies;
    test::DffBuilder archive;
    // The setting is compared with the file name alone, so both folders' lines.fx match. The name
    // xlines.fx ends in the same letters but is another file, and Lines.fx differs in case; these
    // two come from the archive.
    const std::u16string names[] = {u"effects\\lines.fx", u"effects\\pipeline\\lines.fx", u"effects\\xlines.fx",
                                    u"effects\\Lines.fx"};
    for (const std::u16string& name : names)
        archive.File(name, bodies + Technique("Packed", ""));
    folder.Write("effects.dff", archive.Build());
    for (const char* path : {"effects/lines.fx", "effects/pipeline/lines.fx", "effects/xlines.fx"})
        folder.Write(path, bodies + Technique("OnDisk", ""));
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::DFFPack(u"effects.dff")));
    SetText(u"gfx:debugEffects", u"lines.fx");

    const char* expected[] = {"OnDisk", "OnDisk", "Packed", "Packed"};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(Narrow(names[i]));
        // Declared inside the loop, so each effect is released before the next name is loaded.
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, names[i], true, true);
        ASSERT_TRUE(effect && effect->GetDefaultTechnique());
        EXPECT_EQ(Narrow(effect->GetDefaultTechnique()->name), expected[i]);
    }
    SetText(u"gfx:debugEffects", u"");
}

TEST_F(EffectLoad, CompilerWarningsAreLoggedAsErrorsAndTheLoadGoesOn)
{
    // An attribute the compiler does not know is only a warning.
    Write("warned.fx",
          "float4 PS() : COLOR { [unknownattr] for (int i = 0; i < 2; i++) {} return 1; }\n" +
              Technique("T", "", "", "ps_2_0"),
          "");
    zo::Effect& effect = Load(u"warned.fx");
    ASSERT_NE(effect.GetInterface(), nullptr);
    // The search text includes the first line break: the compiler's message follows the heading
    // within the same entry, and that entry ends in a line break of its own.
    const auto warnings = program->Holding(u"^1Effect - warning in file \"effects\\warned.fx\"\n");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].back(), u'\n');
    EXPECT_NE(effect.GetDefaultTechnique(), nullptr);
}

TEST_F(EffectLoad, NoUsableTechniqueAfterFiveAttemptsEndsInTheRequirementsError)
{
    // Ignore rules out the file's only technique although it compiles, so every attempt fails for
    // a reason that no device reset can mend.
    Write("unusable.fx", Technique("T", "bool Ignore = true;"));
    x::H<zo::Effect> effect;
    try {
        zo::LoadEffect(effect, u"effects\\unusable.fx", false, true);
        FAIL() << "loaded";
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(),
                  u"Failed to load effect. Perhaps your videocard doesn't meet minimum system requirements");
        EXPECT_EQ(e.GetCode(), 1);
    }
    // Both sweeps try it in each of the five attempts.
    EXPECT_EQ(Count(u"Trying (Effect = effects\\unusable.fx, Technique = T)\n"), 10u);
    // The device was never lost, so the repeated attempts must not be reported as a loss.
    EXPECT_EQ(Count(u"Device lost. Trying again."), 0u);
    EXPECT_NE(frametest::ReadLog(program->runLog).find("Error: no valid technique found (effects\\unusable.fx)"),
              std::string::npos);
}

TEST_F(EffectLoad, AFileCutShortBeforeItsFirstTechniqueIsNamedWithWhy)
{
    // The shipped 2D states cut before their technique, and a file of declarations only.
    for (const std::string& text : {std::string("// The states of every 2D draw"), std::string("float4 Tint;\n")}) {
        SCOPED_TRACE(text);
        // The first text leaves the compiler nothing at all and the second a valid declaration.
        // Both must end in the same message, which names the file instead of blaming the video
        // card.
        Write("cut.fx", text, "");
        x::H<zo::Effect> effect;
        try {
            zo::LoadEffect(effect, u"effects\\cut.fx", true, true);
            FAIL() << "loaded";
        } catch (const x::Exception& e) {
            EXPECT_EQ(Narrow(e.GetText()), "Effect - no technique in file \"effects\\cut.fx\"");
        }
        EXPECT_EQ(Count(u"Trying "), 0u);   // no device is to blame: nothing is tried
    }
}

// The card refuses the pixel shader until the device comes back from a reset.
TEST_F(EffectLoad, ALostDeviceIsRestoredBetweenAttempts)
{
    struct Restorer {
        // Raises the pixel shader version from 1.1 to 3.0, so the ps_2_0 technique becomes valid
        // at the moment the device is restored and not before.
        void Restored() { zo::GetGfxDevice()->caps.PixelShaderVersion = 0xFFFF0300; }
    } restorer;
    Device().OnRestored.Connect(&restorer, &Restorer::Restored);
    Device().caps.PixelShaderVersion = 0xFFFF0101;
    script->cooperativeLevel = {pf::D3DERR_DEVICENOTRESET, pf::D3DERR_DEVICENOTRESET};
    Write("lost.fx", Technique("T", "", "vs_1_1", "ps_2_0"));
    zo::Effect& effect = Load(u"lost.fx");
    // The restorer is a local object, so its connection has to go before the test returns and the
    // device signals again.
    Device().OnRestored.Disconnect(&restorer, &Restorer::Restored);
    EXPECT_NE(effect.GetDefaultTechnique(), nullptr);
    EXPECT_EQ(Count(u"Device lost. Trying again.\n"), 1u);
    EXPECT_EQ(Count(u"Device lost. Restoring...\n"), 1u);
    // Two sweeps fail in the first attempt, the device is reset, and the first sweep of the second
    // attempt succeeds: 2 + 1 = 3.
    EXPECT_EQ(Count(u"Trying (Effect = effects\\lost.fx, Technique = T)\n"), 3u);
}

TEST_F(EffectLoad, ADeviceThatCannotBeResetYetIsOnlyAskedAgain)
{
    Device().caps.PixelShaderVersion = 0xFFFF0101;
    // One answer for each pause between the five attempts. A lost device cannot be reset yet, so
    // the loader just tries again.
    script->cooperativeLevel = {pf::D3DERR_DEVICELOST, pf::D3DERR_DEVICELOST, pf::D3DERR_DEVICELOST,
                                pf::D3DERR_DEVICELOST};
    Write("still_lost.fx", Technique("T", "", "vs_1_1", "ps_2_0"));
    x::H<zo::Effect> effect;
    EXPECT_THROW(zo::LoadEffect(effect, u"effects\\still_lost.fx", false, true), x::Exception);
    EXPECT_EQ(Count(u"Device lost. Trying again."), 0u);
    // Each attempt refuses the technique in both sweeps, 5 times 2, since no reset came to raise
    // the version.
    EXPECT_EQ(Count(u"Shaders version too high\n"), 10u);
    EXPECT_TRUE(script->cooperativeLevel.empty());   // asked after each of the first four
}

TEST_F(EffectLoad, TheDeviceNeedsAResetOnceItCanBeReset)
{
    struct Case {
        pf::HResult answer;
        bool needed;
        bool logged;
    } cases[] = {
        {pf::D3D_OK, false, false},
        {pf::D3DERR_DEVICELOST, false, false},
        {pf::D3DERR_DEVICENOTRESET, true, false},
        {pf::D3DERR_DRIVERINTERNALERROR, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new capture for each case, so the driver error of one cannot be found in the log of
        // another.
        test::LogCapture log;
        script->cooperativeLevel = {c.answer};
        EXPECT_EQ(Device().IsResetNeeded(), c.needed);
        // The answer is kept as the last result in every case, success included.
        EXPECT_EQ(zo::GetLastDXResult(), c.answer);
        EXPECT_EQ(log.Text().find("^1Direct3D driver internal error") != std::string::npos, c.logged);
    }
}

// A reset only forwards to the compiled effect: the file is not read again.
TEST_F(EffectLoad, DeviceLossForwardsWithoutReadingTheFileAgain)
{
    Write("kept.fx", Technique("Before", ""));
    zo::Effect& effect = Load(u"kept.fx");
    // Changes the file behind the loaded effect. If the restore read it again, the default
    // technique would be called After.
    Write("kept.fx", Technique("After", ""));
    bool changed = false;
    // The signal calls a member function on an object, so the local flag is reached through a
    // pointer.
    struct Watcher {
        bool* changed;
        void Changed() { *changed = true; }
    } watcher{&changed};
    effect.OnChanged.Connect(&watcher, &Watcher::Changed);
    zo::ResourceControl::Instance()->ReleaseDeviceResources();
    // Restoring follows the release, as in a real reset. OnChanged must stay silent, because the
    // techniques are still the same objects to those who use the effect.
    zo::ResourceControl::Instance()->RestoreDeviceResources();
    effect.OnChanged.Disconnect(&watcher, &Watcher::Changed);
    EXPECT_EQ(Narrow(effect.GetDefaultTechnique()->name), "Before");
    EXPECT_FALSE(changed);
    EXPECT_EQ(Count(u"Loading "), 1u);
}

TEST_F(EffectLoad, ListedEffectsShareTheirIndexAndUnlistedOnesGiveTheirsBack)
{
    auto entry = [](const char16_t* name) {
        x::H<zo::EffectOrderInfo> info(new zo::EffectOrderInfo);
        info->filename = name;
        return info;
    };
    // The list holds an empty entry and a second order_a.fx, and neither may use up a number: if a
    // is n, then b is n + 1 and c is n + 2.
    Manager().SetEffectsOrder({entry(u"order_a.fx"), nullptr, entry(u"order_b.fx"), entry(u"order_a.fx"),
                               entry(u"order_c.fx")});
    for (const char* name : {"order_a.fx", "order_b.fx", "order_c.fx", "order_u1.fx", "order_u2.fx", "order_u3.fx",
                              "order_u4.fx"})
        Write(name, Technique("T", ""));
    // A second file of a listed name in another folder, to show that the index goes by the file
    // name and not the path.
    folder.Write("effects/pipeline/order_a.fx", std::string(rendertest::kBodies) + Technique("T", ""));

    const int32_t a = Load(u"order_a.fx").GetOrderIndex();
    const int32_t b = Load(u"order_b.fx").GetOrderIndex();
    EXPECT_EQ(b, a + 1);   // in list order, the second mention of a taking nothing
    EXPECT_EQ(Load(u"pipeline\\order_a.fx").GetOrderIndex(), a);   // by file name

    // A handle of the test's own, so that clearing it below releases the effect and frees its
    // index.
    x::H<zo::Effect> first;
    zo::LoadEffect(first, u"effects\\order_u1.fx", false, true);
    const int32_t u1 = first->GetOrderIndex();
    const int32_t u2 = Load(u"order_u2.fx").GetOrderIndex();
    EXPECT_NE(u1, u2);
    EXPECT_NE(u1, a);
    EXPECT_NE(u1, b);
    first = nullptr;
    // The freed number goes to the next unlisted effect, while order_u2.fx still holds its own.
    EXPECT_EQ(Load(u"order_u3.fx").GetOrderIndex(), u1);
    // A listed effect keeps its index for the next effect of its name.
    x::H<zo::Effect> listed;
    zo::LoadEffect(listed, u"effects\\order_c.fx", false, true);
    const int32_t c = listed->GetOrderIndex();
    EXPECT_EQ(c, b + 1);
    listed = nullptr;
    // The index of order_c.fx stays reserved even with no such effect loaded, so an unlisted one
    // must get another.
    EXPECT_NE(Load(u"order_u4.fx").GetOrderIndex(), c);
    // No effect at all gives 0, unlike the -1 of an effect that failed to load.
    EXPECT_EQ(Manager().GetOrderIndex(nullptr), 0);
}

} // namespace
