/*
 * Checks the order in which a queue draws its elements, pass by pass, and how sorting, the box
 * test and light filters bear on it. Tests fill the fixture's queue, call Render and compare the
 * marks with pass numbers from Drawn(). Neighbours that share a technique form a run, so the order
 * of the queue, whether given or sorted, decides how passes are grouped. The sorts are checked on
 * the element lists themselves.
 */
#include "engine/render/zoEffectManager.h"
#include "engine/render/zoRenderQueue.h"
#include "tests/engine/render/PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using V3 = x::Vector3_<float>;
using Box = x::Box_<float>;

class RenderQueues : public rendertest::PipelineFixture {
protected:
    void Fill(std::initializer_list<test::MarkedElement*> list)
    {
        // The order of the arguments is the drawing order unless a test sorts the queue.
        for (test::MarkedElement* element : list)
            queue.Add(element);
    }
    zo::RenderQueue queue;
};

TEST_F(RenderQueues, ARunDrawsItsFirstPassAsVisitedAndItsFurtherPassesWhenItEnds)
{
    zo::Material* two = MakeMaterial(MakeEffect("two.fx", {"", ""}));
    zo::Material* other = MakeMaterial(MakeEffect("one.fx", {""}));
    zo::Material* three = MakeMaterial(MakeEffect("three.fx", {"", "", ""}));
    auto& a = MakeElement('A', two);
    auto& b = MakeElement('B', two);
    // A run is held together by the technique, not the material: C has a material of its own and
    // still joins A and B.
    auto& c = MakeElement('C', MakeMaterial(*two->GetEffect()));   // same technique, own material
    auto& d = MakeElement('D', other);
    Fill({&a, &b, &c, &d});
    queue.Render(false);
    // D has another technique and so ends the run: the second pass of A, B and C is drawn before
    // D's first.
    EXPECT_EQ(Drawn(), "A0 B0 C0 A1 B1 C1 D0");
    queue.Render(true);
    // Reversed, D is a run by itself and comes first; the second passes of the other three follow
    // the reversed order too.
    EXPECT_EQ(Drawn(), "D0 C0 B0 A0 C1 B1 A1");

    zo::RenderQueue single;
    single.Add(&MakeElement('S', three));
    single.Render(false);
    EXPECT_EQ(Drawn(), "S0 S1 S2");
    // Every effect is ended and the device's own lights are back.
    for (const auto& effect : effects)
        EXPECT_FALSE(effect->IsActive());
    EXPECT_EQ(Device().state.currentLights, &Device().state.defaultLights);
}

TEST_F(RenderQueues, TheBoxTestSkipsAnElementInEveryPass)
{
    zo::Material* two = MakeMaterial(MakeEffect("two.fx", {"", ""}));
    auto& a = MakeElement('A', two);
    auto& b = MakeElement('B', two);
    auto& c = MakeElement('C', two);
    a.bounds = Box(V3(0, 0, 0), V3(1, 1, 1));
    // Lies wholly outside the box that ends at 2, so B must be missing from the first pass and
    // also from the later pass drawn at the end of the run.
    b.bounds = Box(V3(5, 5, 5), V3(6, 6, 6));
    c.bounds = Box(V3(2, 0, 0), V3(3, 1, 1));   // touches the box
    Fill({&a, &b, &c});
    queue.SetBox(Box(V3(0, 0, 0), V3(2, 2, 2)));
    queue.SetBoxTest(true);
    queue.Render(false);
    EXPECT_EQ(Drawn(), "A0 C0 A1 C1");
    // The box stays set; only the switch decides whether it is used.
    queue.SetBoxTest(false);
    queue.Render(false);
    EXPECT_EQ(Drawn(), "A0 B0 C0 A1 B1 C1");
}

TEST_F(RenderQueues, AnElementsLightFilterIsTheDevicesWhileItDraws)
{
    zo::Material* one = MakeMaterial(MakeEffect("one.fx", {""}));
    x::H<zo::AllLightFilter> filter(new zo::AllLightFilter);
    struct Seen : test::MarkedElement {
        using MarkedElement::MarkedElement;
        // Notes which light array is current instead of leaving a mark, so the log stays empty
        // here.
        void Render() override { lights = zo::GetGfxDevice()->state.currentLights; }
        zo::LightArray* lights = nullptr;
    };
    x::H<Seen> lit(new Seen('L', one, &log)), plain(new Seen('P', one, &log));
    lit->technique = plain->technique = one->GetEffect()->GetCurrentTechnique();
    lit->lightFilter = filter.GetPtr();
    // The filtered element goes first and shares its technique with the plain one, so the default
    // lights must come back between two elements of one run, not only at the end.
    queue.Add(lit.GetPtr());
    queue.Add(plain.GetPtr());
    queue.Render(false);
    EXPECT_EQ(lit->lights, filter->GetArray());
    EXPECT_EQ(plain->lights, &Device().state.defaultLights);
    EXPECT_EQ(Device().state.currentLights, &Device().state.defaultLights);
}

TEST_F(RenderQueues, ClearEmptiesAndFreesAndSortingWithoutAnAlgorithmKeepsTheOrder)
{
    zo::Material* one = MakeMaterial(MakeEffect("one.fx", {""}));
    EXPECT_TRUE(queue.IsEmpty());
    auto& b = MakeElement('B', one);
    auto& a = MakeElement('A', one);
    Fill({&b, &a});
    EXPECT_FALSE(queue.IsEmpty());
    queue.Sort();
    EXPECT_EQ(queue.GetElements(), (zo::RenderQueueElements{&b, &a}));
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    // Zero capacity shows that the storage is given back, not just the size reset.
    EXPECT_EQ(queue.GetCapacity(), 0u);
}

TEST_F(RenderQueues, TheEffectSortFollowsTheEffectOrderThenTechniqueMaterialFilterAndElement)
{
    std::vector<x::H<zo::EffectOrderInfo>> order;
    for (const char16_t* name : {u"late.fx", u"early.fx"}) {
        order.emplace_back(new zo::EffectOrderInfo);
        order.back()->filename = name;
    }
    // "late.fx" leads this list, while "early.fx" is loaded first below. The assertion on the
    // indices makes sure that the list, not the load order, ranks the effects.
    Manager().SetEffectsOrder(order);
    zo::Effect& early = MakeEffect("early.fx", {""});
    zo::Effect& late = MakeEffect("late.fx", {""});
    ASSERT_LT(late.GetOrderIndex(), early.GetOrderIndex());
    zo::Material* lateA = MakeMaterial(late);
    zo::Material* lateB = MakeMaterial(late);
    zo::Material* earlyA = MakeMaterial(early);
    x::H<zo::AllLightFilter> first(new zo::AllLightFilter), second(new zo::AllLightFilter);

    auto& none = MakeElement('N', nullptr);
    // A material without an effect, to be ranked along with the element that has no material at
    // all.
    materials.emplace_back(new zo::Material);
    auto& noEffect = MakeElement('M', materials.back().GetPtr());
    auto& e1 = MakeElement('E', earlyA);
    auto& l2 = MakeElement('b', lateB);
    auto& l1f2 = MakeElement('y', lateA);
    auto& l1f1 = MakeElement('x', lateA);
    auto& l1f1again = MakeElement('z', lateA);
    // Creation order is set against the stronger keys. The 'y' element is older than 'x' and 'z'
    // but has the later filter, 'b' is older than all three but has the later material, and 'E' is
    // older still but has the later effect.
    l1f2.lightFilter = second.GetPtr();
    l1f1.lightFilter = l1f1again.lightFilter = first.GetPtr();
    zo::EffectSortingAlgorithm sort;
    zo::RenderQueueElements list{&none, &e1, &l1f1again, &noEffect, &l2, &l1f2, &l1f1};
    // Elements without an effect sort last (by creation); within the late effect the
    // material made first leads, then the filter made first, then the element made first.
    const zo::RenderQueueElements want{&l1f1, &l1f1again, &l1f2, &l2, &e1, &none, &noEffect};
    for (int turn = 0; turn < 4; ++turn) {
        // Sort works in place, so from the second turn on the input is the wanted order with its
        // first element moved to the end.
        std::rotate(list.begin(), list.begin() + 1, list.end());
        sort.Sort(list);
        EXPECT_EQ(list, want) << "turn " << turn;
    }
}

TEST_F(RenderQueues, TheDistanceSortPutsTheNearestFirstAndAReversedDrawTheFarthest)
{
    zo::Material* one = MakeMaterial(MakeEffect("one.fx", {""}));
    // The camera stands at (0, 0, -10) looking along +z.
    Device().state.view = x::Matrix4x4::Identity;
    // A view that only adds 10 to z puts the camera at z = -10.
    Device().state.view.m[3][2] = 10;
    auto& five = MakeElement('5', one);
    auto& oneAway = MakeElement('1', one);
    auto& three = MakeElement('3', one);
    five.position = V3(0, 0, -5);
    // This element and the next lie at view depth 0, so only the true distances, 1 and 3, separate
    // them; the first one is 5 away.
    oneAway.position = V3(0, 1, -10);
    three.position = V3(3, 0, -10);
    Fill({&five, &oneAway, &three});
    queue.SetSortingAlgorithm(new zo::DistanceSortingAlgorithm);
    queue.Sort();
    EXPECT_EQ(queue.GetElements(), (zo::RenderQueueElements{&oneAway, &three, &five}));
    queue.Render(true);
    // Marks 5, 3 and 1, each followed by pass number 0.
    EXPECT_EQ(Drawn(), "50 30 10");
}

} // namespace
