/*
 * Loads effects from short shader sources and checks what their annotations lead to: which passes
 * are begun, the render order and mesh filters of a technique, the list a parameter ends up in,
 * and how the typed accessors log or fail. Small factories defined here stand in for the engine's
 * own and make the choices visible. The factory groups and the pipeline probe are set through free
 * functions and outlast one effect, so a test sets them before Load and the fixture clears them
 * afterwards.
 */
#include "EffectTestSupport.h"

#include "engine/frame/zoDXException.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoRenderOrder.h"

#include <gtest/gtest.h>

namespace {

using test::Narrow;

// A condition that refuses its pass: made for every pass annotation named "skip".
class Refusing : public zo::EffectPassCondition {
public:
    // One refusing condition is enough to pass over the whole pass, even when other annotations
    // stand beside it.
    bool Test() override { return false; }
};
// Goes by the annotation's name alone: its value is not read, so "skip = false" would refuse the
// pass too. Other names get null, which means no condition.
class RefusingFactory : public zo::EffectPartFactory<zo::EffectPassCondition> {
public:
    zo::EffectPassCondition* Create(zo::Effect*, pf::D3DXHANDLE, const pf::D3DXPARAMETER_DESC& d) override
    {
        return std::string(d.Name) == "skip" ? new Refusing : nullptr;
    }
};

// Every parameter becomes an object that counts its applications.
class CountingParam : public zo::EffectParam {
public:
    // Keeps the name it was made for, so the tests can read the lists without asking the effect.
    explicit CountingParam(std::string name) : name(std::move(name)) {}
    void Apply() override { ++applied; }
    std::string name;
    int applied = 0;
};
class CountingFactory : public zo::EffectPartFactory<zo::EffectParam> {
public:
    zo::EffectParam* Create(zo::Effect*, pf::D3DXHANDLE, const pf::D3DXPARAMETER_DESC& d) override
    {
        // Null for "Unmade" shows that a parameter without an object is left out of both lists,
        // whatever scope it names.
        return std::string(d.Name) == "Unmade" ? nullptr : new CountingParam(d.Name);
    }
};

// A filter that keeps the words it was given.
class WordsFilter : public zo::MeshFilter {
public:
    // The argument hides the field of the same name, hence the explicit this.
    void SetParameters(const std::vector<std::u16string>& words) override { this->words = words; }
    std::vector<std::u16string> words;
};

class EffectPasses : public rendertest::EffectFixture {
protected:
    void TearDown() override
    {
        // The hooks would otherwise carry over into the next test;
        // WithoutTheConditionGroupEveryPassRuns depends on finding no group set.
        zo::SetEffectPassConditionFactories(nullptr);
        zo::SetEffectParamFactories(nullptr);
        zo::SetRenderPipelineProbe(nullptr);
        EffectFixture::TearDown();
    }
    // The passes NextPass begins, in order, until it answers false.
    std::vector<int32_t> Walk(zo::Effect& effect)
    {
        // NextPass has to be called between Begin and End. The limit of ten turns a walk that does
        // not end into a failed comparison instead of a hang.
        std::vector<int32_t> passes;
        effect.Begin(false);
        while (effect.NextPass() && passes.size() < 10)
            passes.push_back(effect.GetCurrentPass());
        effect.End();
        return passes;
    }
};

TEST_F(EffectPasses, PassesWhoseConditionsFailArePassedOver)
{
    x::H<zo::EffectPartFactoryGroup<zo::EffectPassCondition>> group(new zo::EffectPartFactoryGroup<zo::EffectPassCondition>);
    group->Add(x::H<zo::EffectPartFactory<zo::EffectPassCondition>>(new RefusingFactory));
    zo::SetEffectPassConditionFactories(group.GetPtr());
    // Passes keep their own index when others are left out: with B refused, the walk gives 0 and
    // 2, not 0 and 1. When the sole pass is refused, the first NextPass already answers false.
    struct Case {
        const char* passes;
        std::vector<int32_t> begun;
    } cases[] = {
        {"pass A { } pass B < bool skip = true; > { } pass C { }", {0, 2}},
        {"pass A { } pass B { } pass C < bool skip = true; int other = 1; > { }", {0, 1}},
        {"pass A < bool skip = true; > { }", {}},
        {"pass A < int other = 1; > { } pass B { }", {0, 1}},
    };
    // Gives each case a file name of its own, so that no case can meet the source of an earlier
    // one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passes);
        const std::string file = "passes" + std::to_string(n++) + ".fx";
        Write(file, std::string("technique T { ") + c.passes + " }\n");
        zo::Effect& effect = Load(std::u16string(file.begin(), file.end()));
        script->calls.clear();
        EXPECT_EQ(Walk(effect), c.begun);
        EXPECT_FALSE(effect.IsActive());
        EXPECT_EQ(effect.GetCurrentPass(), -1);
    }
}

TEST_F(EffectPasses, WithoutTheConditionGroupEveryPassRuns)
{
    // The annotation is the same one that refuses a pass above; with no group to make a condition
    // from it, it has no effect.
    Write("all.fx", "technique T { pass A < bool skip = true; > { } pass B { } }\n");
    zo::Effect& effect = Load(u"all.fx");
    EXPECT_EQ(Walk(effect), (std::vector<int32_t>{0, 1}));
    effect.Begin(false);
    // Starts a pass by index without walking there through NextPass; End alone is enough to reset
    // the current pass to -1.
    EXPECT_TRUE(effect.BeginPass(1));
    EXPECT_EQ(effect.GetCurrentPass(), 1);
    EXPECT_EQ(effect.CommitChanges(), pf::D3D_OK);
    effect.End();
    EXPECT_EQ(effect.GetCurrentPass(), -1);
}

TEST_F(EffectPasses, AnnotationsChooseTheRenderOrderAndTheMeshFilters)
{
    // A technique asks for a filter through an annotation called after it plus "MeshFilter", so
    // "Words" is found from WordsMeshFilter. It has to be registered before the file is loaded.
    zo::RegisterMeshFilter(u"Words", [] { return static_cast<zo::MeshFilter*>(new WordsFilter); });
    Write("orders.fx",
          rendertest::Technique("Plain", "") +
              rendertest::Technique("Blended", "string Type = \"Blend\"; bool alphaBlend = true;") +
              rendertest::Technique("Phased", "string Type = \"Phase\"; string renderPhase = \"Glow\";") +
              rendertest::Technique("Filtered", "string Type = \"Filter\"; string WordsMeshFilter = \"0.25  extra\";"
                                                " int NoSuchMeshFilter = 1;"));
    zo::Effect& effect = Load(u"orders.fx");
    auto technique = [&](const char16_t* type) { return effect.GetTechnique(type); };
    EXPECT_EQ(technique(u"Default")->renderOrder, zo::GetRenderOrderId(u"Opaque"));
    EXPECT_EQ(technique(u"Blend")->renderOrder, zo::GetRenderOrderId(u"Opaque"));   // no pipeline
    EXPECT_EQ(technique(u"Phase")->renderOrder, zo::GetRenderOrderId(u"Glow"));
    EXPECT_EQ(zo::GetRenderOrderName(technique(u"Phase")->renderOrder), u"Glow");
    EXPECT_EQ(technique(u"Default")->meshFilters, nullptr);
    ASSERT_NE(technique(u"Filter")->meshFilters, nullptr);
    const auto& filters = technique(u"Filter")->meshFilters->GetFilters();
    // NoSuchMeshFilter names nothing registered and adds no entry. The size must hold before the
    // cast below, which takes the first filter to be a WordsFilter.
    ASSERT_EQ(filters.size(), 1u);
    // The annotation's text is split at blanks, and the double blank in "0.25  extra" does not
    // yield an empty word.
    EXPECT_EQ(static_cast<WordsFilter*>(filters[0].GetPtr())->words, (std::vector<std::u16string>{u"0.25", u"extra"}));

    // With the probe answering true, alphaBlend now decides: true gives Transparent and false
    // gives Opaque. The same annotation gave Opaque above, where no probe was set. A technique
    // without a Type counts as "Default".
    zo::SetRenderPipelineProbe([] { return true; });
    Write("orders_piped.fx", rendertest::Technique("Blended", "bool alphaBlend = true;") +
                                 rendertest::Technique("Unblended", "string Type = \"Blend\"; bool alphaBlend = false;"));
    zo::Effect& piped = Load(u"orders_piped.fx");
    EXPECT_EQ(piped.GetTechnique(u"Default")->renderOrder, zo::GetRenderOrderId(u"Transparent"));
    EXPECT_EQ(piped.GetTechnique(u"Blend")->renderOrder, zo::GetRenderOrderId(u"Opaque"));
}

TEST_F(EffectPasses, ParametersGoToTheirScopesAndTheEffectAppliesItsOwn)
{
    x::H<zo::EffectPartFactoryGroup<zo::EffectParam>> group(new zo::EffectPartFactoryGroup<zo::EffectParam>);
    group->Add(x::H<zo::EffectPartFactory<zo::EffectParam>>(new CountingFactory));
    zo::SetEffectParamFactories(group.GetPtr());
    Write("scopes.fx", "float Plain;\n"
                       "float Mat < string Scope = \"Material\"; >;\n"
                       "float Inst < string Scope = \"Instance\"; >;\n"
                       "float Wrong < string Scope = \"material\"; >;\n"
                       "float Unmade < string Scope = \"Material\"; >;\n" +
                           rendertest::Technique("T", ""),
          "");
    zo::Effect& effect = Load(u"scopes.fx");
    // The cast is sound because the group's one factory makes nothing but CountingParam objects.
    auto names = [](const std::vector<x::H<zo::EffectParam>>& list) {
        std::vector<std::string> out;
        for (const auto& p : list)
            out.push_back(static_cast<CountingParam*>(p.GetPtr())->name);
        return out;
    };
    // A parameter without a scope stays with the effect, and so does Wrong: scope names are
    // case-sensitive, so "material" is logged as invalid and ignored. Material and Instance
    // parameters share the second list, in the order of the source.
    EXPECT_EQ(names(effect.GetEffectParameters()), (std::vector<std::string>{"Plain", "Wrong"}));
    EXPECT_EQ(names(effect.GetParameters()), (std::vector<std::string>{"Mat", "Inst"}));
    EXPECT_EQ(Count(u"^3'material': invalid scope\n"), 1u);
    // One application comes from Begin(true) and End, and the second from ApplyParameters. The
    // parameter with the Material scope stays at 0, as applying it is left to others.
    effect.Begin(true);
    effect.End();
    effect.ApplyParameters();
    EXPECT_EQ(static_cast<CountingParam*>(effect.GetEffectParameters()[0].GetPtr())->applied, 2);
    EXPECT_EQ(static_cast<CountingParam*>(effect.GetParameters()[0].GetPtr())->applied, 0);
}

TEST_F(EffectPasses, TypedSettersAreLoggedWhileRenderCallsAreLogged)
{
    Write("setters.fx", "float4x4 M; float4 V; int I; float F; texture Tex;\n" + rendertest::Technique("T", ""), "");
    zo::Effect& effect = Load(u"setters.fx");
    // Run twice, once before and once after logging is requested, so the two runs differ in
    // nothing but the log. Names are passed where handles are expected, which D3DX accepts.
    auto callAll = [&] {
        effect.SetMatrix("M", x::Matrix4x4());
        effect.SetMatrixTranspose("M", x::Matrix4x4());
        effect.SetVector("V", {1, 2, 3, 4});
        const x::Vector4_<float> v = effect.GetVector("V");
        EXPECT_EQ(v.z, 3.0f);
        effect.SetInt("I", 7);
        effect.SetFloat("F", 0.5f);
        effect.SetTexture("Tex", nullptr);
    };
    program->lines.clear();
    callAll();
    EXPECT_EQ(Count(u"Effect::"), 0u);
    environment->RequestLogRenderCalls();
    callAll();
    EXPECT_EQ(program->Holding(u"Effect::"),
              (std::vector<std::u16string>{u"Effect::SetMatrix()\n", u"Effect::SetMatrixTranspose()\n",
                                           u"Effect::SetVector()\n", u"Effect::GetVector()\n", u"Effect::SetInt()\n",
                                           u"Effect::SetFloat()\n", u"Effect::SetTexture()\n"}));
    // Read back only after the log was compared, because these two calls are not in the expected
    // list.
    EXPECT_EQ(effect.GetInt("I"), 7);
    EXPECT_EQ(effect.GetFloat("F"), 0.5f);
    // A setter never throws: a bad handle only leaves its result.
    effect.SetInt("NoSuch", 1);
    // SetInt leaves the failure in the last result, while SetBool throws for an unknown name, as
    // the table in the next test shows.
    EXPECT_TRUE(pf::FAILED(zo::GetLastDXResult()));
}

TEST_F(EffectPasses, VerifyingReadersNameTheirPlaceWhenTheCallFails)
{
    Write("readers.fx", "bool B = true; string S = \"text\";\n" + rendertest::Technique("T", ""), "");
    zo::Effect& effect = Load(u"readers.fx");
    EXPECT_TRUE(effect.GetBool("B"));
    effect.SetBool("B", false);
    EXPECT_FALSE(effect.GetBool("B"));
    EXPECT_EQ(effect.GetString("S"), u"text");
    EXPECT_EQ(effect.GetParameterDesc("S").Type, pf::D3DXPT_STRING);
    EXPECT_EQ(effect.GetTechniqueDesc("T").Passes, 1u);
    struct Case {
        const char* reader;
        // The line number is part of the error text that is checked, so each accessor must go on
        // reporting exactly this number.
        int line;
        std::function<void()> call;
    } cases[] = {
        {"GetTechniqueDesc", 506, [&] { effect.GetTechniqueDesc("Nothing"); }},
        {"GetParameterDesc", 519, [&] { effect.GetParameterDesc("Nothing"); }},
        {"GetInt", 549, [&] { effect.GetInt("Nothing"); }},
        {"GetBool", 557, [&] { effect.GetBool("Nothing"); }},
        {"SetBool", 564, [&] { effect.SetBool("Nothing", true); }},
        {"GetFloat", 571, [&] { effect.GetFloat("Nothing"); }},
        {"GetString", 579, [&] { effect.GetString("Nothing"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        try {
            c.call();
            // Reached when the call returned normally. An exception of another type is not caught
            // here and fails the test through the framework.
            ADD_FAILURE() << "no error";
        } catch (const zo::DXException& e) {
            const std::string place = "Error (file = zoEffect, line = " + std::to_string(c.line) + ")\n";
            // Searching backwards from position 0 can match at the very start only, so this asks
            // whether the text begins with the place; what follows it is free.
            EXPECT_EQ(Narrow(e.GetText()).rfind(place, 0), 0u) << Narrow(e.GetText());
        }
    }
}

} // namespace
