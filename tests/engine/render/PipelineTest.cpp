/*
 * Checks how a pipeline takes drawable elements from submission to drawing. It chooses each one's
 * technique, queues it in the phase of its render order, shares the frame's lights out to the
 * filters in use, then sorts and renders phase by phase. The elements append a mark and a pass
 * number to a shared log, so draw order is compared as text such as "A0 F0". A frame runs Clear,
 * then Add and AddLight, then Sort, then Render. Further tests cover retry after a failure, the
 * global pipeline handle, loading from XML, and the renderer's own list of renderables.
 */
#include "engine/devices/zoGameState.h"
#include "engine/render/zoEffectManager.h"
#include "engine/render/zoMaterialOverrideRenderPhase.h"
#include "engine/render/zoMeshLightingRenderPhase.h"
#include "engine/render/zoParticlePhase.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderOrder.h"
#include "engine/render/zoRenderPhaseGroup.h"
#include "engine/render/zoRenderer.h"
#include "tests/engine/render/PipelineTestSupport.h"
#include "tests/support/XmlLint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using V3 = x::Vector3_<float>;
using test::Narrow;

// The helpers build phases and effects in memory, so each test states just the names and orders it
// depends on.
class Pipelines : public rendertest::PipelineFixture {
protected:
    // A mesh phase of that name added to the pipeline.
    zo::RenderPhase* AddPhase(zo::Pipeline& pipeline, const std::u16string& name, bool enabled = true)
    {
        // The handle ends with this function, yet callers go on using the raw pointer it returns.
        // That works because the pipeline holds its own reference to an added phase, so the
        // pointer must not outlive the pipeline.
        x::H<zo::RenderPhase> phase(new zo::MeshRenderPhase);
        phase->SetName(name);
        phase->SetEnabled(enabled);
        pipeline.AddPhase(phase.GetPtr());
        return phase.GetPtr();
    }
    // Elements of an effect whose one technique draws in the named render order.
    test::MarkedElement& ElementIn(const std::string& order, char mark)
    {
        // The counter gives each call a file name of its own, order0.fx, then order1.fx, and so a
        // separate effect. The order of the calls matters to tests that sort by effect.
        const std::string file = "order" + std::to_string(orderFiles++) + ".fx";
        // An empty order leaves the annotation out altogether. Such elements end up in the phase
        // named "Opaque", which the tests below rely on.
        zo::Effect& effect = MakeEffect(file, {""}, order.empty() ? "" : "string renderPhase = \"" + order + "\";");
        return MakeElement(mark, MakeMaterial(effect));
    }
    // Number of effect files made so far by ElementIn within one test.
    int orderFiles = 0;
};

TEST_F(Pipelines, TheTechniqueIndexFollowsTheMaterialsSettingAndTheBias)
{
    // The expected offset is the setting's level (0, 1 or 2) less the bias, held at zero. Complex
    // with bias 1 gives 2 - 1 = 1, while complex with bias 5 and simple with bias 2 both stop at
    // 0. The values are unsigned, so a plain subtraction would wrap round instead of stopping.
    struct Case {
        const char16_t* materials;
        uint32_t bias;
        uint32_t aboveFirst;
    } cases[] = {
        {u"very_simple", 0, 0}, {u"simple", 0, 1}, {u"complex", 0, 2},
        {u"complex", 1, 1},     {u"complex", 5, 0}, {u"simple", 2, 0},
    };
    // Index of the type's lowest level. Expectations are written relative to it, so they don't
    // depend on where the type sits in the table.
    const uint32_t first = Entry(u"Cloth", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.materials) + " bias " + std::to_string(c.bias));
        // The setting has to be in place before the pipeline's setters run, because they are what
        // read it.
        SetText(u"gfx:materials", c.materials);
        zo::Pipeline pipeline;
        pipeline.SetTechniqueType(u"Cloth");
        pipeline.SetTechniqueLodBias(c.bias);
        EXPECT_EQ(pipeline.GetFirstTechniqueIndex(), first);
        EXPECT_EQ(pipeline.GetTechniqueIndex(), first + c.aboveFirst);
    }
    // A later change of the setting reaches the index only through a setter.
    SetText(u"gfx:materials", u"complex");
    zo::Pipeline pipeline;
    pipeline.SetTechniqueType(u"Cloth");
    SetText(u"gfx:materials", u"very_simple");
    EXPECT_EQ(pipeline.GetTechniqueIndex(), first + 2);
    // The bias was not changed before this call, so the move from first + 2 to first comes from
    // the setter reading the setting again.
    pipeline.SetTechniqueLodBias(0);
    EXPECT_EQ(pipeline.GetTechniqueIndex(), first);
}

TEST_F(Pipelines, TheTechniqueComesFromTheTableEntryOfTheIndex)
{
    // The two techniques leave complexity 1 unfilled. One step of bias is still expected to find a
    // technique, the lower one.
    Write("levels.fx", rendertest::Passes("Low", {""}, "int complexity = 0;") +
                           rendertest::Passes("High", {""}, "int complexity = 2;"));
    zo::Effect& effect = Load(u"levels.fx");
    auto& element = MakeElement('E', MakeMaterial(effect));
    // Clearing the technique proves that the one found afterwards was put there by
    // SelectTechnique.
    element.technique = nullptr;
    zo::Pipeline pipeline;
    pipeline.SelectTechnique(&element);
    ASSERT_TRUE(element.technique);
    EXPECT_EQ(Narrow(element.technique->name), "High");
    pipeline.SetTechniqueLodBias(1);
    pipeline.SelectTechnique(&element);
    EXPECT_EQ(Narrow(element.technique->name), "Low");
    // A type the effect has no entries for leaves it without a technique.
    pipeline.SetTechniqueType(u"Unlisted");
    // The element still holds "Low" from the step before, so a null here means the old choice was
    // overwritten, not just left unset.
    pipeline.SelectTechnique(&element);
    EXPECT_EQ(element.technique, nullptr);
    // Without an effect the element keeps what it had.
    auto& bare = MakeElement('B', nullptr);
    // This element has no material and so no effect to choose from. The technique set by hand must
    // come through untouched.
    bare.technique = effect.GetDefaultTechnique();
    pipeline.SelectTechnique(&bare);
    EXPECT_EQ(bare.technique, effect.GetDefaultTechnique());
}

TEST_F(Pipelines, ElementsGoToThePhaseOfTheirRenderOrderOrToTheDefaultPhase)
{
    zo::Pipeline pipeline;
    // The phases are an ordinary one, a disabled one and one that serves as the default. Each
    // element below takes a different route through them.
    zo::RenderPhase* opaque = AddPhase(pipeline, u"Opaque");
    zo::RenderPhase* closed = AddPhase(pipeline, u"Closed", false);
    zo::RenderPhase* fallback = AddPhase(pipeline, u"Fallback");
    pipeline.SetDefaultPhaseName(u"Fallback");
    auto& plain = ElementIn("", 'P');
    auto& shut = ElementIn("Closed", 'C');
    // Names a render order for which this pipeline has no phase, which is the case the default
    // phase exists for.
    auto& stray = ElementIn("Elsewhere", 'S');
    auto& excluded = ElementIn("", 'X');
    excluded.SetExcluded(true);
    auto& bare = MakeElement('B', nullptr);
    struct Case {
        const char* what;
        test::MarkedElement* element;
        zo::RenderPhase* phase;   // null: dropped
    } cases[] = {
        {"its own phase", &plain, opaque},
        {"a disabled phase drops, without falling back", &shut, nullptr},
        {"no phase: the default one", &stray, fallback},
        {"excluded", &excluded, nullptr},
        {"no effect, no technique", &bare, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the queues first lets the counts below speak for a single element.
        pipeline.Clear();
        pipeline.Add(c.element);
        // Looking into all three queues also catches an element that lands in the wrong phase or
        // in two at once.
        for (zo::RenderPhase* phase : {opaque, closed, fallback}) {
            const auto& held = phase->GetQueue()->GetElements();
            EXPECT_EQ(held.size(), phase == c.phase ? 1u : 0u) << Narrow(phase->GetName());
        }
        if (c.phase) {
            // A queued element carries the light filter that was current when it was added, so
            // later filter changes don't alter what lights it.
            EXPECT_EQ(c.element->lightFilter, pipeline.GetLightFilter());
        }
    }
    // A null element is accepted and ignored; getting past this line is the whole check.
    pipeline.Add(nullptr);
    // A default name that names no phase drops what has no phase of its own.
    pipeline.SetDefaultPhaseName(u"Nowhere");
    EXPECT_EQ(pipeline.GetDefaultPhase(), nullptr);
    pipeline.Clear();
    pipeline.Add(&stray);
    EXPECT_TRUE(fallback->GetQueue()->IsEmpty());
    // A disabled default phase takes nothing either.
    pipeline.SetDefaultPhaseName(u"Closed");
    pipeline.Add(&stray);
    EXPECT_TRUE(closed->GetQueue()->IsEmpty());
}

TEST_F(Pipelines, ARenameMovesThePhaseAndEmptiesTheOldSlot)
{
    zo::Pipeline pipeline;
    zo::RenderPhase* first = AddPhase(pipeline, u"Shared");
    // Both phases share one name and therefore one render order id. A slot holds a single phase,
    // so the later one displaces the earlier.
    zo::RenderPhase* second = AddPhase(pipeline, u"Shared");
    const int32_t shared = zo::GetRenderOrderId(u"Shared");
    EXPECT_EQ(pipeline.GetRegisteredPhase(shared), second) << "the one registered last";
    first->SetName(u"Moved");
    // Renaming clears the slot of the old name even though the second phase was the one in it.
    // Elements of that order then have no registered phase, although FindPhase still finds the
    // second phase by its name.
    EXPECT_EQ(pipeline.GetRegisteredPhase(shared), nullptr);
    EXPECT_EQ(pipeline.GetRegisteredPhase(zo::GetRenderOrderId(u"Moved")), first);
    EXPECT_EQ(pipeline.FindPhase(u"Shared"), second);
    EXPECT_EQ(pipeline.FindPhase(u"Moved"), first);
    EXPECT_EQ(pipeline.FindPhase(u"None"), nullptr);
    // A phase without a pipeline only changes its name.
    zo::MeshRenderPhase loose;
    loose.SetName(u"Loose");
    EXPECT_EQ(pipeline.GetRegisteredPhase(zo::GetRenderOrderId(u"Loose")), nullptr);
}

TEST_F(Pipelines, EveryFilterMadeCurrentThisFrameGetsTheFramesLightsAtSort)
{
    zo::Pipeline pipeline;
    zo::LightFilter* standard = pipeline.GetLightFilter();
    // The standard filter counts as in use from the start, before any light or element is added.
    EXPECT_EQ(pipeline.GetFiltersInUse(), (std::vector<zo::LightFilter*>{standard}));
    x::H<zo::AllLightFilter> own(new zo::AllLightFilter), unused(new zo::AllLightFilter);
    // The camera at the origin: the nearer light comes first.
    Device().state.view = x::Matrix4x4::Identity;
    // Distances from the camera are 9, 2 and 1. The inactive light is the nearest, so it would
    // show up first in the sorted lists if it were not left out.
    test::FakeLight far(V3(0, 0, 9)), near(V3(0, 0, 2)), dark(V3(0, 0, 1));
    dark.active = false;
    pipeline.AddLight(&far);
    // SetLightFilter returns the filter it replaces, which lets a caller put it back later.
    EXPECT_EQ(pipeline.SetLightFilter(own.GetPtr()), standard);
    pipeline.AddLight(&near);
    EXPECT_EQ(pipeline.SetLightFilter(standard), own.GetPtr());
    pipeline.AddLight(&dark);
    // The pipeline's own list keeps the inactive light too; it is left out when the filters are
    // filled.
    EXPECT_EQ(pipeline.GetLights().size(), 3u);
    // Lights were added under different current filters, yet both filters must receive the same
    // two. Handing them out waits until Sort, when the frame's lights and filters are known.
    pipeline.Sort();
    // The cast gives both entries of the braced list one type, without which the loop would not
    // compile.
    for (zo::LightFilter* filter : {standard, static_cast<zo::LightFilter*>(own.GetPtr())}) {
        // The lights of one type nearest first; all of them in the order announced.
        const zo::LightFilterArray& lights = *filter->GetArray();
        ASSERT_EQ(lights.GetCountOfType(1), 2);
        // Two orders exist side by side: by type the light at distance 2 precedes the one at 9,
        // while the overall list keeps the order of the AddLight calls.
        EXPECT_EQ(&lights.GetLightOfType(1, 0), &near.info);
        EXPECT_EQ(&lights.GetLightOfType(1, 1), &far.info);
        ASSERT_EQ(lights.GetLightCount(), 2);
        EXPECT_EQ(&lights.GetLight(0), &far.info);
        EXPECT_EQ(&lights.GetLight(1), &near.info);
    }
    // This filter was never made current, so Sort passes it by.
    EXPECT_EQ(unused->GetArray()->GetLightCount(), 0);
    pipeline.Clear();
    EXPECT_TRUE(pipeline.GetLights().empty());
    EXPECT_EQ(pipeline.GetFiltersInUse(), (std::vector<zo::LightFilter*>{standard}));
    EXPECT_EQ(pipeline.GetLightFilter(), standard);
}

// Throws from its pass the first `failures` times it renders.
class FailingPhase : public zo::RenderPhase {
public:
    // The base pass runs first, so the phase's elements are already in the log when the exception
    // leaves. Counting down before the throw lets a later attempt succeed.
    void Pass(int32_t pass) override
    {
        RenderPhase::Pass(pass);
        if (failures > 0) {
            --failures;
            throw x::Exception(u"phase failed");
        }
    }
    int failures = 0;
};

TEST_F(Pipelines, AFailedRenderIsLoggedAndDrawnOnceMoreAndASecondFailureReachesTheCaller)
{
    zo::Material* one = MakeMaterial(MakeEffect("one.fx", {""}));
    zo::Material* wrap = MakeMaterial(MakeEffect("wrap.fx", {""}));
    zo::Pipeline pipeline;
    AddPhase(pipeline, u"Before")->Add(&MakeElement('A', one));
    x::H<FailingPhase> failing(new FailingPhase);
    failing->SetName(u"Failing");
    // The phase gets an effect of its own, apart from that of its elements, so the test can tell
    // whether the wrapping effect was ended.
    failing->SetMaterial(wrap);
    failing->Add(&MakeElement('F', one));
    failing->failures = 1;
    pipeline.AddPhase(failing.GetPtr());
    AddPhase(pipeline, u"After")->Add(&MakeElement('Z', one));
    pipeline.Render();
    // The retry starts again from the first phase, not from the one that failed. The first attempt
    // gives A0 F0, the second A0 F0 Z0, so the phase after the failure is drawn once.
    EXPECT_EQ(Drawn(), "A0 F0 A0 F0 Z0");
    EXPECT_EQ(Count(u"^1Pipeline::Render - phase failed"), 1u);
    EXPECT_FALSE(wrap->GetEffect()->IsActive()) << "the failed phase's effect was ended";
    // Two failures use up both attempts, so the exception leaves Render. Both effects must be
    // inactive even then, or the next use would begin on an effect that is still open.
    failing->failures = 2;
    EXPECT_THROW(pipeline.Render(), x::Exception);
    EXPECT_FALSE(wrap->GetEffect()->IsActive());
    EXPECT_FALSE(one->GetEffect()->IsActive());

    // An element that fails inside its run: its effect is ended before the retry.
    struct Throwing : test::MarkedElement {
        using MarkedElement::MarkedElement;
        void Render() override
        {
            // Drawing before the throw leaves the interrupted pass visible in the log.
            MarkedElement::Render();
            if (failures > 0) {
                --failures;
                throw x::Exception(u"element failed");
            }
        }
        int failures = 1;
    };
    // Two passes show where the retry resumes: T0 from the failed attempt, then T0 and T1 from the
    // full one.
    zo::Material* two = MakeMaterial(MakeEffect("two.fx", {"", ""}));
    zo::Pipeline second;
    zo::RenderPhase* only = AddPhase(second, u"Only");
    x::H<Throwing> throwing(new Throwing('T', two, &log));
    // The element is constructed directly and not through MakeElement, so the test sets its
    // technique itself.
    throwing->technique = two->GetEffect()->GetCurrentTechnique();
    only->Add(throwing.GetPtr());
    // The render that threw also wrote to the log, and nothing has read those marks yet.
    log.clear();
    second.Render();
    EXPECT_EQ(Drawn(), "T0 T0 T1");
    EXPECT_EQ(Count(u"^1Pipeline::Render - element failed"), 1u);
    EXPECT_FALSE(two->GetEffect()->IsActive());
    // The device's light pointer must return to the defaults after a failure as well, or later
    // drawing would use this filter's lights.
    EXPECT_EQ(Device().state.currentLights, &Device().state.defaultLights);
}

TEST_F(Pipelines, RenderElementDrawsEveryPassWithTheCurrentFiltersLights)
{
    zo::Material* two = MakeMaterial(MakeEffect("two.fx", {"", ""}));
    zo::Pipeline pipeline;
    struct Seen : test::MarkedElement {
        using MarkedElement::MarkedElement;
        void Render() override
        {
            MarkedElement::Render();
            // The pointer is recorded during the draw because it is back at the device defaults
            // once RenderElement returns.
            lights = zo::GetGfxDevice()->state.currentLights;
        }
        zo::LightArray* lights = nullptr;
    };
    x::H<Seen> element(new Seen('R', two, &log));
    // Draws at once, without any phase, queue or Sort.
    pipeline.RenderElement(element.GetPtr());
    EXPECT_EQ(Drawn(), "R0 R1");
    EXPECT_EQ(element->lights, pipeline.GetLightFilter()->GetArray());
    EXPECT_EQ(Device().state.currentLights, &Device().state.defaultLights);
    EXPECT_FALSE(two->GetEffect()->IsActive());
    x::H<Seen> bare(new Seen('B', nullptr, &log));
    // With no material there is no effect to run, so the call returns without drawing and nothing
    // is logged.
    pipeline.RenderElement(bare.GetPtr());
    EXPECT_EQ(Drawn(), "");
}

TEST_F(Pipelines, AFrameSortsAndRendersThePhasesInTheirOrder)
{
    zo::Pipeline pipeline;
    zo::RenderPhase* opaque = AddPhase(pipeline, u"Opaque");
    zo::RenderPhase* late = AddPhase(pipeline, u"Late");
    opaque->GetQueue()->SetSortingAlgorithm(new zo::EffectSortingAlgorithm);
    // Effects are made in the order L, B, A but elements are added as L, A, B. Sorting by effect
    // puts B before A, against the order of adding. L comes last despite having the first effect,
    // because phase order outranks sorting within a queue.
    auto& lateOne = ElementIn("Late", 'L');
    auto& second = ElementIn("", 'B');
    auto& first = ElementIn("", 'A');
    pipeline.Clear();
    for (test::MarkedElement* e : {&lateOne, &first, &second})
        pipeline.Add(e);
    pipeline.Sort();
    pipeline.Render();
    pipeline.Clear();
    // The effect made first has the smaller order index.
    EXPECT_EQ(Drawn(), "B0 A0 L0");
    EXPECT_TRUE(opaque->GetQueue()->IsEmpty() && late->GetQueue()->IsEmpty());
}

TEST_F(Pipelines, TheGlobalHandleIsSwappedForAScopeAndPutBack)
{
    EXPECT_EQ(zo::GetGlobalPipeline(), nullptr);
    EXPECT_FALSE(zo::HasRenderPipeline());
    x::H<zo::Pipeline> main(new zo::Pipeline), own(new zo::Pipeline);
    zo::SetGlobalPipeline(main);
    EXPECT_TRUE(zo::HasRenderPipeline());
    try {
        // The guard needs a name, since an unnamed temporary would restore the old pipeline at the
        // end of this statement. The throw then tests that unwinding restores it too.
        zo::ScopedGlobalPipeline swap(own);
        EXPECT_EQ(zo::GetGlobalPipeline(), own.GetPtr());
        throw x::Exception(u"failed while drawing a dynamic texture");
    } catch (const x::Exception&) {
    }
    EXPECT_EQ(zo::GetGlobalPipeline(), main.GetPtr());
}

TEST_F(Pipelines, APipelineFileLoadsItsPhasesGroupsAndEffectOrder)
{
    // One phase is nested inside a group and also named as the default, so loading has to resolve
    // names below the top level. The effects in the order list have no files yet at this point.
    folder.Write("effects/pipeline/test.xml", R"(<Pipeline techniqueType="Default" techniqueLodBias="1" defaultPhaseName="Inner">
  <EffectsOrder><EffectOrderInfo filename="first.fx"/><EffectOrderInfo filename="second.fx"/></EffectsOrder>
  <Phases>
    <RenderPhaseGroup name="Group">
      <Phases>
        <MeshLightingRenderPhase name="Inner"/>
        <PostprocessPhase name="Post" enabled="false"/>
      </Phases>
    </RenderPhaseGroup>
    <MeshRenderPhase name="Sorted">
      <Material><Material effect="effects\pipeline\wrap.fx"/></Material>
      <Queue><RenderQueue><SortingAlgorithm><DistanceSortingAlgorithm/></SortingAlgorithm></RenderQueue></Queue>
    </MeshRenderPhase>
  </Phases>
</Pipeline>)");
    // Written before the load because the "Sorted" phase's material refers to it. Its two passes
    // differ in the reverse annotation, which should give one flag per pass: 1, then 0.
    folder.Write("effects/pipeline/wrap.fx", rendertest::Passes("T", {"bool ReverseRenderOrder = true;", ""}));
    x::H<zo::Pipeline> pipeline = zo::LoadPipeline(u"effects\\pipeline\\test.xml");
    ASSERT_TRUE(pipeline);
    EXPECT_EQ(pipeline->GetTechniqueLodBias(), 1u);
    ASSERT_EQ(pipeline->GetPhases().size(), 2u);
    auto* group = x::DynamicCast<zo::RenderPhaseGroup>(pipeline->GetPhases()[0].GetPtr());
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetPhases().size(), 2u);
    auto* inner = x::DynamicCast<zo::MeshLightingRenderPhase>(group->GetPhases()[0].GetPtr());
    ASSERT_TRUE(inner);
    // The children of a group belong to the pipeline: registered, default, and lit.
    EXPECT_EQ(inner->GetPipeline(), pipeline.GetPtr());
    EXPECT_EQ(pipeline->GetRegisteredPhase(zo::GetRenderOrderId(u"Inner")), inner);
    EXPECT_EQ(pipeline->GetDefaultPhase(), inner);
    EXPECT_FALSE(group->GetPhases()[1]->IsEnabled());
    zo::RenderPhase* sorted = pipeline->GetPhases()[1].GetPtr();
    ASSERT_TRUE(sorted->GetMaterial() && sorted->GetMaterial()->GetEffect());
    EXPECT_EQ(sorted->GetReverseFlags(), (std::vector<uint8_t>{1, 0}));
    EXPECT_TRUE(x::DynamicCast<zo::DistanceSortingAlgorithm>(sorted->GetQueue()->GetSortingAlgorithm()));
    EXPECT_NE(group->GetQueue(), nullptr);
    // The listed effects take their order indices first, in list order.
    Write("second.fx", rendertest::Passes("T", {""}), "");
    Write("first.fx", rendertest::Passes("T", {""}), "");
    // The two loads are arguments of one call, so the language doesn't fix which runs first. The
    // result has to come from the pipeline file's list, not from load order.
    EXPECT_LT(Load(u"first.fx").GetOrderIndex(), Load(u"second.fx").GetOrderIndex());

    zo::Material* one = MakeMaterial(MakeEffect("one.fx", {""}));
    zo::Pipeline& p = *pipeline;
    test::FakeLight light;
    p.Clear();
    p.AddLight(&light);
    p.Add(&MakeElement('I', one));   // opaque: no phase of its own, so the default one
    // Sort follows the last AddLight, as that is the step that passes lights to the filters the
    // phases draw with.
    p.Sort();
    p.Render();
    // A single I0 shows that the element reached the nested phase through its group and was not
    // drawn a second time as a top-level phase.
    EXPECT_EQ(Drawn(), "I0");
}

TEST_F(Pipelines, APipelineFileThatIsMissingOrOfAnotherClassIsAnErrorNamingIt)
{
    // Well-formed XML with a root of another class, so the failure comes after parsing. The next
    // file breaks off inside an attribute and fails in the parser.
    folder.Write("effects/pipeline/material.xml", "<Material/>");
    folder.Write("effects/pipeline/broken.xml", "<Pipeline techniqueType=");
    struct Case {
        const char16_t* file;
        // The expected start of the message. Entries ending in a colon and a space leave the
        // reason open, since its wording comes from the step that failed.
        const char* says;
    } cases[] = {
        {u"effects\\pipeline\\missing.xml", "Can't load pipeline effects\\pipeline\\missing.xml: "},
        {u"effects\\pipeline\\material.xml", "Can't load pipeline effects\\pipeline\\material.xml: its root object is no \"Pipeline\""},
        {u"effects\\pipeline\\broken.xml", "Can't load pipeline effects\\pipeline\\broken.xml: "},
        {u"..\\outside.xml", "Can't load pipeline ..\\outside.xml: the name leaves the data folders"},
        {u"/etc/passwd", "Can't load pipeline /etc/passwd: the name leaves the data folders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.file));
        try {
            zo::LoadPipeline(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const x::Exception& e) {
            // A match at position 0 means the text begins with the expected words.
            EXPECT_EQ(Narrow(e.GetText()).rfind(c.says, 0), 0u) << Narrow(e.GetText());
        }
    }
}

TEST_F(Pipelines, TheShippedPipelinePassesXmlLintAndLoads)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    // Without this variable the shipped data can't be located, so the test stops here and fails
    // instead of passing unchecked.
    ASSERT_NE(source, nullptr);
    const std::string data = std::string(source) + "/data/";
    EXPECT_EQ(test::RunXmlLint("--noout", data + "effects/pipeline/pipeline.xml"), 0);
    // The files are copied into the test's own data folder, from which LoadPipeline resolves its
    // names. The effect goes along with the pipeline file.
    for (const char* file : {"effects/pipeline/pipeline.xml", "effects/pipeline/farthest first.fx"}) {
        std::ifstream in(data + file, std::ios::binary);
        folder.Write(file, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    x::H<zo::Pipeline> pipeline = zo::LoadPipeline(u"effects\\pipeline\\pipeline.xml");
    ASSERT_TRUE(pipeline);
    struct Phase {
        const char16_t* name;
        const char* cls;
        // An empty string means that the queue has no sorting algorithm.
        const char* sort;
        // One flag for each pass of the phase's material. Only the transparent phase reverses its
        // queue.
        std::vector<uint8_t> reverse;
    } phases[] = {
        {u"Opaque", "MeshRenderPhase", "EffectSortingAlgorithm", {0}},
        {u"Lighting", "MeshLightingRenderPhase", "EffectSortingAlgorithm", {0}},
        {u"Transparent", "MeshRenderPhase", "DistanceSortingAlgorithm", {1}},
        {u"Particles", "ParticlePhase", "", {0}},
    };
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(pipeline->GetPhases().size(), std::size(phases));
    for (size_t i = 0; i < std::size(phases); ++i) {
        const Phase& want = phases[i];
        SCOPED_TRACE(Narrow(want.name));
        zo::RenderPhase* phase = pipeline->GetPhases()[i].GetPtr();
        EXPECT_EQ(phase->GetName(), want.name);
        EXPECT_EQ(Narrow(phase->GetClass()->GetName()), want.cls);
        zo::SortingAlgorithm* sort = phase->GetQueue()->GetSortingAlgorithm();
        EXPECT_EQ(sort ? Narrow(sort->GetClass()->GetName()) : "", want.sort);
        EXPECT_EQ(phase->GetReverseFlags(), want.reverse);
        EXPECT_EQ(pipeline->GetRegisteredPhase(zo::GetRenderOrderId(want.name)), phase);
    }
    EXPECT_EQ(pipeline->GetDefaultPhase(), pipeline->GetPhases()[0].GetPtr());
}

TEST(Renderers, TheRenderablesDrawOnceAFrameBeforeTheStatesOwnScene)
{
    // The trailing space it logs separates the two parts, so the expected text shows order as well
    // as presence.
    struct Noting : zo::Renderable {
        explicit Noting(std::string* l) : log(l) {}
        void Render() override { *log += "renderable "; }
        std::string* log;
    };
    struct State : zo::GameState {
        explicit State(std::string* l) : log(l) {}
        void OnRenderScene() override { *log += "scene"; }
        std::string* log;
    };
    std::string log;
    Noting renderable(&log);
    State state(&log);
    zo::GetRenderer()->AddRenderable(&renderable);
    state.RenderScene();
    // The renderer is shared by the whole process and the renderable lives on this stack, so it is
    // taken out before the checks. The second RenderScene then shows the scene drawn alone.
    zo::GetRenderer()->RemoveRenderable(&renderable);
    EXPECT_EQ(log, "renderable scene");
    log.clear();
    state.RenderScene();
    EXPECT_EQ(log, "scene");
}

TEST(Renderers, RenderablesAreAddedRemovedByFirstEntryAndDrawnInOrder)
{
    struct Noting : zo::Renderable {
        Noting(char m, std::string* l) : mark(m), log(l) {}
        void Render() override { *log += mark; }
        char mark;
        std::string* log;
    };
    std::string log;
    Noting a('a', &log), b('b', &log);
    zo::Renderer renderer;
    renderer.AddRenderable(&a);
    renderer.AddRenderable(&b);
    // Adding the same object again makes a second entry, so it is drawn twice: a, b, a.
    renderer.AddRenderable(&a);
    renderer.RenderAll();
    EXPECT_EQ(log, "aba");
    renderer.RemoveRenderable(&a);
    // Removing null changes nothing. The "ba" below shows that the earlier call took the first a
    // and kept the last; removing the last would leave "ab", removing both "b".
    renderer.RemoveRenderable(nullptr);
    log.clear();
    renderer.RenderAll();
    EXPECT_EQ(log, "ba");
    EXPECT_EQ(x::ClassRegistry::Instance().FindClass(u"Renderer"), zo::Renderer::GetStaticClass());
}

} // namespace
