// The light manager's groups and filters, the filter kinds, and how a frame's lights are
// handed to the filters in use and sorted.
#include "NodeFixtures.h"

#include "engine/render/zoPipeline.h"
#include "engine/scene/zoLight.h"
#include "engine/scene/zoLightManager.h"
#include "engine/scene/zoScene.h"

#include <gtest/gtest.h>

namespace {

using V3 = x::Vector3_<float>;

// Makes a light below the scene's root; the root and the returned handle both hold it. Type
// follows Direct3D: 1 is a point light, 2 a spot and 3 directional.
x::H<zo::Light> LightAt(zo::Scene& scene, const std::u16string& group, V3 at, int32_t type = 1)
{
    x::H<zo::Light> light(new zo::Light);
    light->light->light.Type = type;
    light->offsetPos = at;
    light->SetGroupName(group);
    scene.GetRoot()->AddChild(light.GetPtr());
    // Comes after the light has its offset and its parent, as the place of the light depends on
    // both.
    light->Update();
    return light;
}

TEST(LightManager, GroupIdsGoInOrderOfFirstUse)
{
    zo::LightManager manager;
    EXPECT_EQ(manager.GetGroup(u"a"), 0u);
    EXPECT_EQ(manager.GetGroup(u"b"), 1u);
    EXPECT_EQ(manager.GetGroup(u"a"), 0u);
    // The empty name is a group like the others and takes the next free id.
    EXPECT_EQ(manager.GetGroup(u""), 2u);
}

TEST(LightManager, FilterTextsNameGroupsLineByLine)
{
    // An empty piece between two bars is skipped, but a bar at the very start leaves the filter
    // without groups. Carriage return and line feed separate as the bar does. Spaces belong to the
    // name, and two slashes start no comment.
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> groups;
    } cases[] = {
        {u"a|b", {u"a", u"b"}},
        {u"a||b", {u"a", u"b"}},
        {u"|a", {}},
        {u"a\r\nb", {u"a", u"b"}},
        {u" a // b", {u" a // b"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        zo::LightManager manager;
        // A new manager for each case starts its ids at 0. The filter is made before the names are
        // looked up, so the filter hands out the ids: for a|b they are 0 and 1, and GetGroup then
        // finds the same ones.
        zo::LightFilter* filter = manager.GetFilter(c.text);
        ASSERT_NE(filter, nullptr);
        std::vector<uint32_t> expected;
        for (const std::u16string& name : c.groups)
            expected.push_back(manager.GetGroup(name));
        EXPECT_EQ(filter->groups, expected);
        EXPECT_EQ(manager.GetFilter(c.text), filter);   // cached by the exact text
    }
}

TEST(LightManager, AMissingShadowPipelineIsAskedForAgain)
{
    zo::LightManager manager;
    EXPECT_EQ(manager.GetShadowPipeline(), nullptr);
    // A failed first request must not change the answer to the second.
    EXPECT_EQ(manager.GetShadowPipeline(), nullptr);
}

TEST(LightFilters, EachKindAcceptsOnlyActiveLightsOfItsOwn)
{
    x::H<zo::Scene> scene(new zo::Scene);
    x::H<zo::Light> hall = LightAt(*scene, u"hall", {0, 0, 0});
    x::H<zo::Light> bar = LightAt(*scene, u"bar", {0, 0, 0});
    // Has the empty group name, so the filters that name groups turn it down while the one for all
    // lights takes it.
    x::H<zo::Light> unnamed = LightAt(*scene, u"", {0, 0, 0});
    zo::LightFilter* hallOnly = scene->GetLightManager()->GetFilter(u"hall");
    zo::LightFilter* both = scene->GetLightManager()->GetFilter(u"hall|bar");
    zo::LightFilter* nobody = scene->GetLightManager()->GetFilter(u"cellar");
    zo::AllLightFilter all;
    // Is tied to one light's record, so the group plays no part in its answer.
    zo::OneLightFilter one(bar->GetRecord());
    struct Case {
        const zo::LightFilter* filter;
        bool hall, bar, unnamed;
    } cases[] = {
        {hallOnly, true, false, false}, {both, true, true, false}, {nobody, false, false, false},
        {&all, true, true, true},       {&one, false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter->Accepts(hall.GetPtr()), c.hall);
        EXPECT_EQ(c.filter->Accepts(bar.GetPtr()), c.bar);
        EXPECT_EQ(c.filter->Accepts(unnamed.GetPtr()), c.unnamed);
        // A null light is refused by each kind, so callers may pass one on without a check.
        EXPECT_FALSE(c.filter->Accepts(nullptr));
    }
    // Switching the lights off must override each filter, including the two that ignore groups.
    for (zo::Light* light : {hall.GetPtr(), bar.GetPtr(), unnamed.GetPtr()})
        light->active = false;
    for (const Case& c : cases)
        for (zo::Light* light : {hall.GetPtr(), bar.GetPtr(), unnamed.GetPtr()})
            EXPECT_FALSE(c.filter->Accepts(light));
}

TEST(LightFilters, NodesResolveTheirFilterThroughTheScene)
{
    x::H<zo::Scene> scene(new zo::Scene);
    x::H<zo::Node> node = nodetest::MakeNode(u"table");
    node->SetLightFilter(u"hall|bar");
    // The text alone is stored so far: the filter comes from the scene's manager, and the node is
    // in no scene yet.
    EXPECT_EQ(node->GetLightFilter(), nullptr);
    scene->GetRoot()->AddChild(node.GetPtr());
    // Pointer equality holds because the manager caches filters by their text.
    EXPECT_EQ(node->GetLightFilter(), scene->GetLightManager()->GetFilter(u"hall|bar"));
    node->SetLightFilter(u"");
    // An empty text means no filter at all, not one that accepts nothing.
    EXPECT_EQ(node->GetLightFilter(), nullptr);
}

TEST(LightFilters, EachTypeIsListedNearestFirstWhileAllKeepTheirOrder)
{
    nodetest::ScopedFrameCamera camera;
    x::Matrix4x4 view, projection;
    view.SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    projection.SetPerspectiveFov(1.0f, 1.0f, 0.1f, 50.0f);
    camera->SetViewProjection(view, projection);
    x::H<zo::Scene> scene(new zo::Scene);
    // Distances from the camera at the origin: far 3, spot 2, odd 9, near 1 and tie 1. They are
    // announced out of order on purpose, so a list left unsorted would fail.
    x::H<zo::Light> far = LightAt(*scene, u"", {0, 0, 3});
    x::H<zo::Light> spot = LightAt(*scene, u"", {0, 2, 0}, 2);
    x::H<zo::Light> odd = LightAt(*scene, u"", {0, 0, 9}, 7);
    x::H<zo::Light> near = LightAt(*scene, u"", {1, 0, 0});
    x::H<zo::Light> tie = LightAt(*scene, u"", {0, -1, 0});
    zo::Pipeline pipeline;
    pipeline.Clear();
    for (zo::Light* light : {far.GetPtr(), spot.GetPtr(), odd.GetPtr(), near.GetPtr(), tie.GetPtr()})
        pipeline.AddLight(light);
    // The lists per type are read after this; adding lights alone does not put them in order of
    // distance.
    pipeline.Sort();
    const zo::LightFilterArray& lights = *pipeline.GetLightFilter()->GetArray();
    ASSERT_EQ(lights.GetCountOfType(1), 3);
    EXPECT_EQ(&lights.GetLightOfType(1, 0), near->GetRecord());   // at 1, announced before the tie
    EXPECT_EQ(&lights.GetLightOfType(1, 1), tie->GetRecord());
    EXPECT_EQ(&lights.GetLightOfType(1, 2), far->GetRecord());
    EXPECT_EQ(lights.GetCountOfType(2), 1);
    EXPECT_EQ(lights.GetCountOfType(4), 0);
    // A negative type counts as an empty list rather than an index before the first one.
    EXPECT_EQ(lights.GetCountOfType(-1), 0);
    // A type outside 0 to 3 is among all lights only; all keep the announcement order.
    ASSERT_EQ(lights.GetLightCount(), 5);
    const zo::Light* order[] = {far.GetPtr(), spot.GetPtr(), odd.GetPtr(), near.GetPtr(), tie.GetPtr()};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(&lights.GetLight(i), order[i]->GetRecord()) << i;
    EXPECT_TRUE(zo::LightFilter::CloserToCamera(near->GetRecord(), far->GetRecord()));
    // Equal distances compare as not closer, which a sort's ordering requires, and the
    // announcement order then decides between near and tie.
    EXPECT_FALSE(zo::LightFilter::CloserToCamera(near->GetRecord(), tie->GetRecord()));
}

} // namespace
