/*
 * Checks the defaults of a queue element and the way a group stands in for its members: averaging
 * their positions, drawing them in the order added and passing exclusion on. The members live in
 * handles held by the test, so resetting a handle shows how the group treats a member that has
 * gone.
 */
#include "engine/render/zoMaterial.h"
#include "engine/render/zoRenderQueueElement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using V3 = x::Vector3_<float>;

// An element at a point that notes its drawing.
class Placed : public zo::RenderQueueElement {
public:
    // The log is kept as a plain pointer and must outlive the element.
    Placed(V3 at, std::string* log, char mark) : at_(at), log_(log), mark_(mark) {}
    V3 GetPosition() override { return at_; }
    void Render() override { *log_ += mark_; }

private:
    V3 at_;
    std::string* log_;
    char mark_;
};

TEST(RenderQueueElements, APlainElementMadeByNameHasTheDefaults)
{
    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"RenderQueueElement"));
    auto* element = x::DynamicCast<zo::RenderQueueElement>(made.GetPtr());
    ASSERT_TRUE(element);
    EXPECT_EQ(element->GetPosition(), V3(0, 0, 0));
    EXPECT_EQ(element->GetMaterial(), nullptr);
    EXPECT_EQ(element->GetEffect(), nullptr);
    EXPECT_EQ(element->GetTechniqueOffset(), 0);
    EXPECT_EQ(element->GetBounds(), x::Box_<float>(V3(0, 0, 0), V3(0, 0, 0)));
    EXPECT_EQ(element->lightFilter, nullptr);
    EXPECT_EQ(element->technique, nullptr);
    EXPECT_FALSE(element->IsExcluded());
    element->Render();
    zo::RenderQueueElementGroup group;
    // The group has no class of its own in the registry sense: it reports that of the plain
    // element.
    EXPECT_EQ(group.GetClass(), zo::RenderQueueElement::GetStaticClass());
}

TEST(RenderQueueElements, AGroupAveragesItsLiveMembersAndDrawsThemInOrder)
{
    std::string log;
    x::H<Placed> first(new Placed(V3(0, 0, 0), &log, 'a'));
    x::H<Placed> second(new Placed(V3(2, 4, 6), &log, 'b'));
    zo::RenderQueueElementGroup group;
    // An empty group answers with the origin instead of dividing by a count of zero.
    EXPECT_EQ(group.GetPosition(), V3(0, 0, 0));
    group.Render();
    EXPECT_EQ(log, "");
    group.Add(first.GetPtr());
    group.Add(second.GetPtr());
    // A member added twice counts twice. It is drawn again at the end, and the average becomes
    // (0+2+0)/3, (0+4+0)/3, (0+6+0)/3.
    group.Add(first.GetPtr());
    group.Render();
    EXPECT_EQ(log, "aba");
    EXPECT_EQ(group.GetPosition(), V3(2.0f / 3, 4.0f / 3, 2));
    x::H<Placed> third(new Placed(V3(2, 4, 6), &log, 'c'));
    zo::RenderQueueElementGroup pair;
    pair.Add(first.GetPtr());
    pair.Add(third.GetPtr());
    EXPECT_EQ(pair.GetPosition(), V3(1, 2, 3));
    // With its handle gone the member drops out of both the average and the drawing, though it was
    // never removed from the group.
    third.Reset();
    EXPECT_EQ(pair.GetPosition(), V3(0, 0, 0));
    log.clear();
    pair.Render();
    EXPECT_EQ(log, "a");
}

TEST(RenderQueueElements, ExclusionReachesEveryLiveMember)
{
    std::string log;
    x::H<Placed> a(new Placed(V3(), &log, 'a')), b(new Placed(V3(), &log, 'b'));
    zo::RenderQueueElementGroup group;
    group.Add(a.GetPtr());
    group.Add(b.GetPtr());
    group.SetExcluded(true);
    EXPECT_TRUE(a->IsExcluded() && b->IsExcluded());
    // The switch back must pass over the dead member and still reach the live one.
    b.Reset();
    group.SetExcluded(false);
    EXPECT_FALSE(a->IsExcluded());
}

TEST(RenderQueueElements, TheEffectIsTheMaterials)
{
    struct WithMaterial : zo::RenderQueueElement {
        zo::Material material;
        zo::Material* GetMaterial() override { return &material; }
    } element;
    // The effect is looked up through the overridden GetMaterial; a material without an effect
    // gives null.
    EXPECT_EQ(element.GetEffect(), nullptr);
    zo::RenderQueueElement copy(element);
    EXPECT_FALSE(copy.IsExcluded());
}

} // namespace
