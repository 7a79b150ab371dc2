/*
 * Checks how render phases turn a queue, a material and the pipeline's lights into element draws
 * and device calls. Two records are compared: the call texts the fake device keeps in
 * script->calls, and the fixture's log, where a marked element leaves its mark and which Drawn()
 * empties as it reads. A test that counts device calls therefore clears script->calls just before
 * the Render it measures. Materials and plain elements come from the fixture, while local element
 * types look at the device state in the middle of a draw.
 */
#include "engine/render/zoMaterialOverrideRenderPhase.h"
#include "engine/render/zoMeshLightingRenderPhase.h"
#include "engine/render/zoParticlePhase.h"
#include "engine/render/zoRenderPhaseGroup.h"
#include "tests/engine/render/PipelineTestSupport.h"

#include <gtest/gtest.h>

namespace {

using V3 = x::Vector3_<float>;
using Box = x::Box_<float>;

class RenderPhases : public rendertest::PipelineFixture {
protected:
    // The blending states the recording device saw, in order: "on", "off", "src/dst".
    std::vector<std::string> BlendCalls() const
    {
        // The prefix "SetRenderState(19," is 18 characters long and the closing bracket one more,
        // so size minus 19 leaves just the value: "SetRenderState(19,5)" has 20 characters and
        // gives "src5". Other calls are passed over and repeats are kept, because the tests
        // compare the whole sequence.
        std::vector<std::string> out;
        for (const std::string& call : script->calls) {
            if (call == "SetRenderState(27,0)")
                out.push_back("off");
            else if (call == "SetRenderState(27,1)")
                out.push_back("on");
            else if (call.rfind("SetRenderState(19,", 0) == 0)
                out.push_back("src" + call.substr(18, call.size() - 19));
            else if (call.rfind("SetRenderState(20,", 0) == 0)
                out.push_back("dst" + call.substr(18, call.size() - 19));
        }
        return out;
    }
};

TEST_F(RenderPhases, AnEmptyPlainPhaseDrawsAQuadAPassAndAMeshPhaseNone)
{
    // Two passes, so a phase that draws one screen quad for each pass of its material must show 2,
    // and one that draws only its queue must show 0.
    zo::Material* two = MakeMaterial(MakeEffect("two.fx", {"", ""}));
    struct Case {
        const char* phase;
        size_t quads;
    } cases[] = {{"RenderPhase", 2}, {"MeshRenderPhase", 0}, {"PostprocessPhase", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        // Creating the phase by class name checks its registration as well; the assertion below
        // ends the test before an empty handle could be used.
        x::H<zo::RenderPhase> phase(x::DynamicCast<zo::RenderPhase>(
            x::ClassRegistry::Instance().CreateObject(std::u16string(c.phase, c.phase + strlen(c.phase)))));
        ASSERT_TRUE(phase);
        phase->SetMaterial(two);
        script->calls.clear();
        phase->Render();
        EXPECT_EQ(ScreenQuads(), c.quads);
        // The material stays set, so only the switch can bring the count of the plain and
        // post-process phases down from 2 to 0.
        phase->SetEnabled(false);
        script->calls.clear();
        phase->Render();
        EXPECT_EQ(ScreenQuads(), 0u);
    }
    // A post-process pass draws its quad whatever the queue holds.
    zo::PostprocessPhase post;
    post.SetMaterial(two);
    // The element must leave no mark: the phase has a filled queue here and still draws its two
    // quads and nothing else.
    post.Add(&MakeElement('A', two));
    script->calls.clear();
    post.Render();
    EXPECT_EQ(ScreenQuads(), 2u);
    EXPECT_EQ(Drawn(), "");
}

TEST_F(RenderPhases, ReverseFlagsComeFromThePassesOfTheMaterial)
{
    // Only the middle of the three passes carries the annotation, so a flag applied to the whole
    // material or to the wrong pass would show.
    zo::Material* wrap = MakeMaterial(MakeEffect("wrap.fx", {"", "bool ReverseRenderOrder = true;", ""}));
    zo::Material* one = MakeMaterial(MakeEffect("one.fx", {""}));
    zo::RenderPhase phase;
    // Without a material the phase still reports one forward pass.
    EXPECT_EQ(phase.GetReverseFlags(), (std::vector<uint8_t>{0}));
    phase.SetMaterial(wrap);
    EXPECT_EQ(phase.GetReverseFlags(), (std::vector<uint8_t>{0, 1, 0}));
    phase.Add(&MakeElement('A', one));
    phase.Add(&MakeElement('B', one));
    phase.Render();
    // Three passes over the queue: forward, reversed, forward. The digit stays 0 because it
    // belongs to the elements' own one-pass material, not to the pass of the phase.
    EXPECT_EQ(Drawn(), "A0 B0 B0 A0 A0 B0");
    phase.SetMaterial(nullptr);
    EXPECT_EQ(phase.GetReverseFlags(), (std::vector<uint8_t>{0}));
}

TEST_F(RenderPhases, ALightingPhaseDrawsOncePerLightAddingTheFurtherOnesWhereTheirBoxReaches)
{
    zo::Material* one = MakeMaterial(MakeEffect("one.fx", {""}));
    zo::Pipeline pipeline;
    // The inactive light has the same box as the near one, so its effect on the near element can
    // be told apart only by the light count noted during the draw.
    test::FakeLight near(V3(0, 0, 0)), far(V3(50, 0, 0)), off(V3(0, 0, 0));
    near.bounds = Box(V3(-1, -1, -1), V3(1, 1, 1));
    far.bounds = Box(V3(49, -1, -1), V3(51, 1, 1));
    off.bounds = Box(V3(-1, -1, -1), V3(1, 1, 1));
    off.active = false;
    struct Case {
        const char* phase;
        std::vector<std::string> blend;
    } cases[] = {
        {"MeshLightingRenderPhase", {"off", "on", "src2", "dst2", "off"}},
        {"AlphablendMeshLightingRenderPhase", {"on", "src5", "dst6", "on", "src5", "dst2", "off"}},
    };
    // The two classes differ only in blending. One draws the first light with blending off and
    // adds the rest with 2/2; the other starts with 5/6 and goes on with 5/2. Both set the further
    // blending once for the two further lights and switch it off at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        x::H<zo::MeshLightingRenderPhase> phase(x::DynamicCast<zo::MeshLightingRenderPhase>(
            x::ClassRegistry::Instance().CreateObject(std::u16string(c.phase, c.phase + strlen(c.phase)))));
        ASSERT_TRUE(phase);
        phase->SetName(u"Lit");
        pipeline.AddPhase(phase.GetPtr());
        // One pipeline serves both cases, so it is emptied before the lights go in again; the four
        // expected draws leave no room for lights left from the case before.
        pipeline.Clear();
        // Order matters: the light added first is the one that draws the whole queue whatever its
        // box.
        for (zo::PipelineLight* light : std::initializer_list<zo::PipelineLight*>{&near, &far, &off})
            pipeline.AddLight(light);
        // What each draw sees: its mark and how many lights the device holds.
        struct Lit : test::MarkedElement {
            using MarkedElement::MarkedElement;
            void Render() override
            {
                // The base class writes the mark first, so the log and the counts line up entry by
                // entry.
                MarkedElement::Render();
                notes->push_back(std::to_string(zo::GetGfxDevice()->state.currentLights->GetLightCount()));
            }
            // Render uses this without a check, so it must be set before the phase draws.
            std::vector<std::string>* notes = nullptr;
        };
        std::vector<std::string> counts;
        x::H<Lit> atNear(new Lit('N', one, &log)), atFar(new Lit('F', one, &log));
        atNear->notes = atFar->notes = &counts;
        // This box lies inside those of the near and the inactive light, the next one only inside
        // that of the far light.
        atNear->bounds = Box(V3(0, 0, 0), V3(0.5f, 0.5f, 0.5f));
        atFar->bounds = Box(V3(50, 0, 0), V3(50.5f, 0.5f, 0.5f));
        phase->Add(atNear.GetPtr());
        phase->Add(atFar.GetPtr());
        // Adding an element to the phase hands it the phase's light filter, through which the
        // phase decides what lights the draw sees.
        EXPECT_EQ(atNear->lightFilter, phase->GetLightFilter());
        // These elements bypass MakeElement, so the technique it would have set is set here.
        atNear->technique = atFar->technique = one->GetEffect()->GetCurrentTechnique();
        script->calls.clear();
        phase->Render();
        // All for the first light; the far one only in the far light's box; the inactive
        // light's box meets the near element, which is drawn with no light.
        EXPECT_EQ(Drawn(), "N0 F0 F0 N0");
        EXPECT_EQ(counts, (std::vector<std::string>{"1", "1", "1", "0"}));
        EXPECT_EQ(BlendCalls(), c.blend);
        // The filter's array is emptied after the draw, so it keeps no light beyond the render.
        EXPECT_EQ(phase->GetLightFilter()->GetArray()->GetLightCount(), 0);
        pipeline.Clear();
        script->calls.clear();
        phase->Render();   // an empty queue draws nothing
        EXPECT_EQ(Drawn(), "");
        EXPECT_TRUE(BlendCalls().empty());
    }
}

TEST_F(RenderPhases, AnOverridePhaseDrawsEveryElementWithItsOwnMaterialAndLetsGoOfTheStateEvent)
{
    // One pass here against two in the override effect, so the number of draws tells which effect
    // led.
    zo::Material* own = MakeMaterial(MakeEffect("own.fx", {""}));
    zo::Effect& overrideEffect = MakeEffect("override.fx", {"", ""});
    zo::MaterialOverrideRenderPhase phase;
    phase.Add(&MakeElement('A', own));
    phase.Add(&MakeElement('B', nullptr));
    phase.Render();
    EXPECT_EQ(Drawn(), "") << "no material, nothing drawn";

    phase.SetMaterial(MakeMaterial(overrideEffect));
    struct Firing : test::MarkedElement {
        using MarkedElement::MarkedElement;
        void Render() override
        {
            // The counts are taken during the draw, and the event is fired there too, as a state
            // change made by an element would do. A second pass overwrites the fields, so the test
            // reads the values of the last draw.
            MarkedElement::Render();
            handlers = zo::GetGfxDevice()->state.OnChange.GetConnectionCount();
            zo::GetGfxDevice()->state.OnChange.Fire();
            running = overrideEffect->IsActive();
        }
        size_t handlers = 0;
        bool running = false;
        zo::Effect* overrideEffect = nullptr;
    };
    x::H<Firing> firing(new Firing('F', own, &log));
    firing->overrideEffect = &overrideEffect;
    phase.Add(firing.GetPtr());
    const size_t before = Device().state.OnChange.GetConnectionCount();
    phase.Render();
    // Two rounds, one for each pass of the override effect, including B, which has no material. A
    // dash stands where draws through an element's own effect show a pass number.
    EXPECT_EQ(Drawn(), "A- B- F- A- B- F-");
    // Exactly one handler is connected while drawing, and the count is back to its old value after
    // Render; a handler left behind would be called for later state changes.
    EXPECT_EQ(firing->handlers, before + 1);
    EXPECT_TRUE(firing->running);
    EXPECT_EQ(Device().state.OnChange.GetConnectionCount(), before);
    EXPECT_FALSE(overrideEffect.IsActive());
}

TEST_F(RenderPhases, AGroupRendersItsChildrenEachPassAndPassesItsSwitchesOn)
{
    zo::Material* one = MakeMaterial(MakeEffect("one.fx", {""}));
    zo::Material* twoPass = MakeMaterial(MakeEffect("two.fx", {"", ""}));
    x::H<zo::RenderPhaseGroup> group(new zo::RenderPhaseGroup);
    x::H<zo::RenderPhase> first(new zo::MeshRenderPhase), second(new zo::MeshRenderPhase);
    first->SetName(u"First");
    second->SetName(u"Second");
    group->SetName(u"Group");
    group->AddPhase(first.GetPtr());
    // A null phase is left out, hence two children below.
    group->AddPhase(nullptr);
    group->AddPhase(second.GetPtr());
    EXPECT_EQ(group->GetPhases().size(), 2u);
    EXPECT_EQ(group->FindPhase(u"Second"), second.GetPtr());
    // The search takes in the group itself as well as its children and compares names with case,
    // so "second" finds nothing.
    EXPECT_EQ(group->FindPhase(u"Group"), group.GetPtr());
    EXPECT_EQ(group->FindPhase(u"second"), nullptr);
    group->Add(&MakeElement('G', one));   // the group's own queue is never drawn
    first->Add(&MakeElement('A', one));
    second->Add(&MakeElement('B', one));
    group->SetMaterial(twoPass);
    group->Render();
    // The children take turns within each pass of the group's material; running each child through
    // both passes would give "A0 A0 B0 B0".
    EXPECT_EQ(Drawn(), "A0 B0 A0 B0");
    group->SetEnabled(false);
    EXPECT_FALSE(first->IsEnabled() || second->IsEnabled());
    group->Render();
    EXPECT_EQ(Drawn(), "");
    group->SetEnabled(true);
    // Clearing reaches the children's queues too, not just the group's own.
    group->Clear();
    EXPECT_TRUE(group->GetQueue()->IsEmpty() && first->GetQueue()->IsEmpty() && second->GetQueue()->IsEmpty());
}

// The particle mesh as the particle library will give it: each step noted.
class RecordingParticles : public zo::PipelineParticles {
public:
    // The steps carry a trailing space except the last, so the joined text shows the call order
    // directly.
    void TakeCameraOrientation() override { steps += "camera "; }
    void BeginEffect() override { steps += "begin "; }
    void PrepareSystems() override { steps += "prepare "; }
    void EndEffect() override { steps += "end"; }
    std::string steps;
};

TEST_F(RenderPhases, TheParticlePhaseDrawsItsQueueThroughTheParticleMeshOnly)
{
    zo::Material* one = MakeMaterial(MakeEffect("one.fx", {""}));
    zo::ParticlePhase phase;
    phase.Add(&MakeElement('P', one));
    phase.Render();
    EXPECT_EQ(Drawn(), "") << "no particle mesh";
    RecordingParticles particles;
    zo::SetPipelineParticles(&particles);
    phase.SetEnabled(false);   // the particle phase does not ask
    phase.Render();
    // The pipeline was given a plain pointer to a local object, so it is taken back before that
    // object goes out of scope.
    zo::SetPipelineParticles(nullptr);
    EXPECT_EQ(particles.steps, "camera begin prepare end");
    EXPECT_EQ(Drawn(), "P0");
}

} // namespace
