// Light nodes in scene files and in the frame: the record chunk, the colour controller
// and its offsets, groups, announcements to the pipeline and the copy.
#include "ChunkOutline.h"
#include "SceneFixtures.h"

#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderer.h"
#include "engine/scene/zoLight.h"
#include "engine/scene/zoLightManager.h"
#include "tests/fuzz/node/NodeBytes.h"
#include "tests/support/SffBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using scenetest::Bytes;
using scenetest::Loaded;
using V3 = x::Vector3_<float>;

// The 104-byte record and the active byte of a spot light, as the light parameters chunk holds them.
test::SffBuilder& Record(test::SffBuilder& b, uint8_t active = 1)
{
    // The type comes first, then diffuse, specular and ambient with four floats each: 4 + 48 = 52
    // bytes.
    b.Int32(2).Floats({1, 0.5f, 0.25f, 1, 0.2f, 0.2f, 0.2f, 1, 0.1f, 0.1f, 0.1f, 1});
    // Position and direction add 24 bytes and the seven floats add 28, which makes 104. Those
    // seven are range, falloff, the three attenuations, theta and phi. The active byte follows as
    // the 105th.
    return b.Vector(1, 5, 2).Vector(0, -1, 0).Floats({100, 1, 1, 0.5f, 20, 0.3f, 0.6f}).Byte(active);
}

// Holds the same values as Record(), so the bytes a light writes can be matched against the
// builder's. Position and direction go into the light's offsets and not into the live record, and
// SaveLightParams stays at its default. Change both functions together.
x::H<zo::Light> MakeSpot()
{
    x::H<zo::Light> light(new zo::Light);
    pf::D3DLIGHT9& l = light->light->light;
    l.Type = 2;
    l.Diffuse = {1, 0.5f, 0.25f, 1};
    l.Specular = {0.2f, 0.2f, 0.2f, 1};
    l.Ambient = {0.1f, 0.1f, 0.1f, 1};
    l.Range = 100, l.Falloff = 1, l.Attenuation0 = 1, l.Attenuation1 = 0.5f, l.Attenuation2 = 20;
    l.Theta = 0.3f, l.Phi = 0.6f;
    light->offsetPos = {1, 5, 2};
    light->offsetDir = {0, -1, 0};
    return light;
}

// Looks at the root's direct children and doesn't descend further. The pointer is borrowed: it is
// good only while something, usually the scene, still holds the light.
zo::Light* FirstLight(zo::Scene& scene)
{
    for (const x::H<zo::Node>& node : scene.GetRoot()->GetChildren())
        if (auto* light = dynamic_cast<zo::Light*>(node.GetPtr()))
            return light;
    return nullptr;
}

// The chunk bytes a builder holds, without the file header.
Bytes ChunkBytes(const test::SffBuilder& b)
{
    // An empty builder yields the header alone, so its length tells how much to cut from the
    // front.
    const Bytes all = b.Build(), header = test::SffBuilder().Build();
    return Bytes(all.begin() + std::ptrdiff_t(header.size()), all.end());
}

// Puts the light chunk into a scene chunk and loads the result. The chunk passed in must already
// be closed, because the single Close() here is meant for the scene.
x::H<zo::Scene> SceneOf(const test::SffBuilder& lightChunk)
{
    test::SffBuilder b;
    b.Id(zo::SceneID).Raw(ChunkBytes(lightChunk)).Close();
    return Loaded(b.Build());
}

// True if part occurs as one unbroken run, so a record with an extra or missing byte inside it
// doesn't match.
bool Holds(const Bytes& bytes, const Bytes& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// Exact comparison is enough because the tests use it on colours that are stored and read back,
// not computed.
bool Same(const pf::D3DCOLORVALUE& a, const x::Color4_<float>& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(Light, RecordChunkIsWrittenFieldByFieldAndOnlyWhenAsked)
{
    x::H<zo::Light> light = MakeSpot();
    test::SffBuilder expected;
    expected.Id(zo::LightParamsID);
    // The closing mark belongs to the expected bytes, so a match also shows that nothing is
    // written between the active byte and the chunk's end.
    Record(expected).Close();
    const Bytes record = ChunkBytes(expected);
    // The same light is written twice and only the flag changes in between, so the flag alone
    // decides whether the record appears.
    EXPECT_FALSE(Holds(fuzz::NodeBytes(*light, u"a.sff"), record));
    light->SaveLightParams = true;
    EXPECT_TRUE(Holds(fuzz::NodeBytes(*light, u"a.sff"), record));

    // Without the record a reloaded light is all zero, type 0 included.
    x::H<zo::Scene> scene(new zo::Scene);
    // The flag stays off here. The spot has type 2 and Attenuation2 20 before saving, so the zeros
    // read back show that neither value reached the file.
    x::H<zo::Light> plain = MakeSpot();
    scene->GetRoot()->AddChild(plain.GetPtr());
    x::H<zo::Scene> back = Loaded(scenetest::Saved(*scene));
    zo::Light* read = FirstLight(*back);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->light->light.Type, 0);
    EXPECT_EQ(read->light->light.Attenuation2, 0.0f);
    EXPECT_FALSE(read->SaveLightParams);
}

TEST(Light, OffsetsAndRecordSurviveSaveAndReload)
{
    x::H<zo::Scene> scene(new zo::Scene);
    x::H<zo::Light> light = MakeSpot();
    light->SaveLightParams = true;
    // Set against the default, so that the check after loading can't pass on a freshly made
    // light's own value.
    light->active = false;
    scene->GetRoot()->AddChild(light.GetPtr());
    // A frame moved the live record; the file keeps the offsets.
    light->light->light.Position = {9, 9, 9};
    // The second round saves what the first one read. It would lose the record if reading a record
    // did not also turn SaveLightParams on again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        scene = Loaded(scenetest::Saved(*scene));
        zo::Light* read = FirstLight(*scene);
        ASSERT_NE(read, nullptr);
        // The saved position is the offset (1, 5, 2) and not the (9, 9, 9) put into the live
        // record.
        EXPECT_EQ(read->offsetPos, V3(1, 5, 2));
        EXPECT_EQ(read->offsetDir, V3(0, -1, 0));
        EXPECT_FALSE(read->active);
        EXPECT_TRUE(read->SaveLightParams);
        EXPECT_TRUE(read->IsRegistered());
        EXPECT_EQ(read->light->light.Type, 2);
        EXPECT_EQ(read->light->light.Phi, 0.6f);
        EXPECT_TRUE(Same(read->light->light.Diffuse, {1, 0.5f, 0.25f, 1}));
    }
}

TEST(Light, ControllerOffsetsComeFromTheWholeRecordInEitherChunkOrder)
{
    test::SffBuilder recordFirst, controllerFirst;
    // The controller chunk is empty in both layouts, so the colours and position found in its
    // offsets can only have come from the record.
    recordFirst.Id(zo::LightID).Id(zo::LightParamsID);
    Record(recordFirst).Close().Id(zo::LightCID).Close().Close();
    controllerFirst.Id(zo::LightID).Id(zo::LightCID).Close().Id(zo::LightParamsID);
    Record(controllerFirst).Close().Close();
    for (const test::SffBuilder* chunk : {&recordFirst, &controllerFirst}) {
        x::H<zo::Scene> scene = SceneOf(*chunk);
        zo::Light* light = FirstLight(*scene);
        ASSERT_NE(light, nullptr);
        ASSERT_NE(light->controlLight, nullptr);
        const pf::D3DLIGHT9& l = light->light->light;
        // The offsets must be filled whichever chunk is read last; filling them while reading just
        // one of the two chunks would fail for one order.
        EXPECT_TRUE(Same(l.Diffuse, light->controlLight->diffuse.GetOffset()));
        EXPECT_TRUE(Same(l.Ambient, light->controlLight->ambient.GetOffset()));
        EXPECT_TRUE(Same(l.Specular, light->controlLight->specular.GetOffset()));
        EXPECT_EQ(light->controlLight->pos.GetOffset(), V3(1, 5, 2));
        // A frame writes the controller's colours: the light keeps its own.
        light->Update();
        EXPECT_TRUE(Same(light->light->light.Diffuse, {1, 0.5f, 0.25f, 1}));
        // A controller that holds nothing but offsets must not make the light count as animated.
        EXPECT_TRUE(light->IsStatic());
    }
}

TEST(Light, TheControllerIsSavedBeforeTheRecordAndOldFilesStillLoad)
{
    struct Case {
        const char* what;
        bool controller, record;
        int lights;   // on one controller
        const char* outline;
    };
    // In these outlines 1300 appears where a light brings its controller and 801 where it saves
    // its record, with 1300 in front. In the last case the second light has 20 in place of 1300,
    // since the controller was already written with the first.
    const Case cases[] = {
        {"record alone", false, true, 1, "100(800(801 54))"},
        {"controller alone", true, false, 1, "100(800(1300 54))"},
        {"controller and record", true, true, 1, "100(800(1300 801 54))"},
        {"two lights on one controller", true, true, 2, "100(800(1300 801 54) 800(20 801 54))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x::H<zo::Scene> scene(new zo::Scene);
        // Made for each case but handed to the lights only when the case asks for a controller.
        x::H<zo::LightC> shared(new zo::LightC);
        for (int i = 0; i < c.lights; ++i) {
            x::H<zo::Light> light = MakeSpot();
            light->SaveLightParams = c.record;
            if (c.controller)
                light->controlLight = shared;
            scene->GetRoot()->AddChild(light.GetPtr());
        }
        const Bytes saved = scenetest::Saved(*scene);
        EXPECT_EQ(scenetest::ChunkOutline(saved), c.outline);
        x::H<zo::Scene> back = Loaded(saved);
        zo::Light* read = FirstLight(*back);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->controlLight != nullptr, c.controller);
        // The colours are compared only when the file holds both, as the controller takes them
        // from the record.
        if (c.controller && c.record) {
            EXPECT_TRUE(Same(read->light->light.Diffuse, read->controlLight->diffuse.GetOffset()));
        }
    }

    // A file of the record-first order loads with its colours and is written anew in the
    // controller-first order.
    test::SffBuilder recordFirst;
    // Built by hand because saving a light puts the controller first and so can't produce this
    // order.
    recordFirst.Id(zo::LightID).Id(zo::LightParamsID);
    Record(recordFirst).Close().Id(zo::LightCID).Close().Close();
    x::H<zo::Scene> old = SceneOf(recordFirst);
    zo::Light* light = FirstLight(*old);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->controlLight, nullptr);
    // The literal colour is checked before the comparison with the controller, which would also
    // hold if both were zero.
    EXPECT_TRUE(Same(light->light->light.Diffuse, {1, 0.5f, 0.25f, 1}));
    EXPECT_TRUE(Same(light->light->light.Diffuse, light->controlLight->diffuse.GetOffset()));
    EXPECT_EQ(scenetest::ChunkOutline(scenetest::Saved(*old)), "100(800(1300 801 54))");
}

TEST(Light, LightsSavedWithOneControllerShareItAfterReloading)
{
    x::H<zo::Scene> scene(new zo::Scene);
    x::H<zo::LightC> shared(new zo::LightC);
    for (int i = 0; i < 2; ++i) {
        x::H<zo::Light> light = MakeSpot();
        light->SaveLightParams = true;
        light->controlLight = shared;
        scene->GetRoot()->AddChild(light.GetPtr());
    }
    x::H<zo::Scene> back = Loaded(scenetest::Saved(*scene));
    const zo::NodeList& nodes = back->GetRoot()->GetChildren();
    // Must stop the test on a mismatch, because the two nodes are indexed right after.
    ASSERT_EQ(nodes.size(), 2u);
    auto* a = dynamic_cast<zo::Light*>(nodes[0].GetPtr());
    auto* b = dynamic_cast<zo::Light*>(nodes[1].GetPtr());
    ASSERT_TRUE(a && b && a->controlLight);
    // The first controller is known to be non-null by now, so equality also rules out a missing
    // one on the second light.
    EXPECT_EQ(a->controlLight, b->controlLight);
    // Both kept their colours, the second light's controller read as a reference too.
    EXPECT_TRUE(Same(b->light->light.Diffuse, a->controlLight->diffuse.GetOffset()));
}

TEST(Light, ReaderErrorsNameTheLight)
{
    struct Case {
        const char* what;
        test::SffBuilder chunk;
        const char16_t* error;
    };
    // The case array below takes copies of these builders, so they have to be filled before it is
    // set up.
    test::SffBuilder unknown, unclosed, shortRecord;
    unknown.Id(zo::LightID).Id(77).Close();   // 77 is no chunk's id
    unclosed.Id(zo::LightID).Id(zo::LightParamsID);
    // Another chunk's id stands where the record's closing mark belongs.
    Record(unclosed).Id(zo::NameID);
    // One integer and two floats give 12 bytes of the 104 that the record needs.
    shortRecord.Id(zo::LightID).Id(zo::LightParamsID).Int32(1).Floats({1, 1});
    const Case cases[] = {
        {"unknown child", unknown, u"Invalid child of Light"},
        {"record without close", unclosed, u"CloseID not found"},
        {"short record", shortRecord, u"Invalid size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SffBuilder file;
        file.Id(zo::SceneID).Raw(ChunkBytes(c.chunk)).Close();
        const std::u16string error = scenetest::SceneError(file.Build());
        // Searches within the message, so the reader may put more text around the expected words.
        EXPECT_NE(error.find(c.error), std::u16string::npos) << std::string(error.begin(), error.end());
    }
}

TEST(Light, TypeTextAndLightGroupAttributeChooseTheGroup)
{
    test::SffBuilder chunk;
    // The count is in name and value pairs: LightGroup is "hall" and type is "lamps".
    chunk.Id(zo::LightID).Id(zo::AttributesID).Int32(2);
    chunk.WideString(u"LightGroup").WideString(u"hall").WideString(u"type").WideString(u"lamps");
    chunk.Close().Close();
    x::H<zo::Scene> scene = SceneOf(chunk);
    zo::Light* light = FirstLight(*scene);
    ASSERT_NE(light, nullptr);
    // The type text wins over what the attribute said.
    EXPECT_EQ(light->GroupName, u"lamps");
    // The light's Group is the id that its scene's manager gives for the name, so it is compared
    // with a fresh lookup.
    EXPECT_EQ(light->Group, scene->GetLightManager()->GetGroup(u"lamps"));
    EXPECT_NE(light->Group, scene->GetLightManager()->GetGroup(u"hall"));
}

TEST(Light, GroupIdsFollowTheScene)
{
    x::H<zo::Light> light(new zo::Light);
    // Named before it joins a scene: the name is kept, and the id is looked up when the light is
    // added.
    light->SetGroupName(u"bar");
    EXPECT_EQ(light->Group, 0u);   // outside scenes
    x::H<zo::Scene> scene(new zo::Scene);
    zo::LightManager& manager = *scene->GetLightManager();
    // Takes id 0 first, so "bar" gets 1 on joining. Otherwise its id inside the scene would look
    // the same as the 0 it has outside.
    EXPECT_EQ(manager.GetGroup(u"first"), 0u);
    scene->GetRoot()->AddChild(light.GetPtr());
    EXPECT_EQ(light->Group, 1u);
    EXPECT_EQ(manager.GetGroup(u"first"), 0u);
    EXPECT_EQ(light->light->GetScene(), scene.GetPtr());
    scene->GetRoot()->RemoveChild(light.GetPtr());
    EXPECT_EQ(light->Group, 0u);
    EXPECT_EQ(light->light->GetScene(), nullptr);
}

TEST(Light, ActiveLightsAnnounceThemselvesEvenFarOutsideTheView)
{
    nodetest::ScopedFrameCamera camera;
    x::Matrix4x4 view, projection;
    // The camera looks from the origin along +z with a far plane at 50, so a light at z = -500
    // lies behind it and well out of range.
    view.SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    projection.SetPerspectiveFov(1.0f, 1.0f, 0.1f, 50.0f);
    camera->SetViewProjection(view, projection);
    x::H<zo::Pipeline> pipeline(new zo::Pipeline);
    zo::ScopedGlobalPipeline global(pipeline);
    x::H<zo::Scene> scene(new zo::Scene);
    x::H<zo::Light> behind = MakeSpot(), off = MakeSpot();
    behind->offsetPos = {0, 0, -500};
    off->active = false;
    for (zo::Light* light : {behind.GetPtr(), off.GetPtr()})
        scene->GetRoot()->AddChild(light);
    scene->Update();
    // Emptied after the update, so the list checked below holds only what BuildBatch announces.
    pipeline->Clear();
    scene->BuildBatch();
    ASSERT_EQ(pipeline->GetLights().size(), 1u);
    EXPECT_EQ(pipeline->GetLights()[0], static_cast<zo::PipelineLight*>(behind.GetPtr()));
    // Placed by its node and aimed at offsetDir; the inactive one kept its record.
    EXPECT_EQ(behind->light->light.Position.z, -500.0f);
    // offsetDir is a point to aim at: from (0, 0, -500) to (0, -1, 0) the way is (0, -1, 500),
    // which normalised has a z of about 0.999998.
    EXPECT_NEAR(behind->light->light.Direction.z, 1.0f, 1e-3f);
    EXPECT_EQ(off->light->light.Position.x, 0.0f);
    // The box reaches 20 to each side of the light, which matches the spot's Attenuation2 and not
    // its Range of 100; in z that is -500 - 20 = -520 to -480.
    const x::Box_<float> box = behind->GetWorldBox();
    EXPECT_EQ(box.min, V3(-20, -20, -520));
    EXPECT_EQ(box.max, V3(20, 20, -480));
}

TEST(Light, AddObjectTakesOnlyARecord)
{
    x::H<zo::Light> light(new zo::Light);
    x::H<zo::Node> node(new zo::Node);
    zo::LightInfoExt* before = light->GetRecord();
    // A plain node is ignored: it neither becomes a child nor disturbs the record the light was
    // made with.
    light->AddObject(node.GetPtr());
    EXPECT_TRUE(light->GetChildren().empty());
    EXPECT_EQ(light->GetRecord(), before);
    x::H<zo::LightInfoExt> record(new zo::LightInfoExt);
    // The light takes this very object in place of its old record, so before is not to be
    // dereferenced from here on.
    light->AddObject(record.GetPtr());
    EXPECT_EQ(light->GetRecord(), record.GetPtr());
}

TEST(Light, ACopyOwnsItsRecordAndKeepsActiveAndGroup)
{
    x::H<zo::Scene> scene(new zo::Scene);
    x::H<zo::Light> light = MakeSpot();
    light->controlLight = new zo::LightC;
    light->SaveLightParams = true;
    light->active = false;
    // This value sits beside the D3DLIGHT9 structure, so copying that structure alone would lose
    // it.
    light->light->SetPenumbraMax(7);
    scene->GetRoot()->AddChild(light.GetPtr());
    light->SetGroupName(u"hall");
    x::H<zo::Light> copy(static_cast<zo::Light*>(light->Clone()));
    EXPECT_NE(copy->GetRecord(), light->GetRecord());
    EXPECT_EQ(copy->GetRecord()->light.Attenuation2, 20.0f);
    EXPECT_EQ(copy->GetRecord()->GetPenumbraMax(), 7.0f);
    // The controller is shared with the copy, unlike the record, so a change to it reaches both
    // lights.
    EXPECT_EQ(copy->controlLight, light->controlLight);
    // The flag isn't carried over, so a copy that is to be saved with its record needs it set
    // again.
    EXPECT_FALSE(copy->SaveLightParams);
    EXPECT_FALSE(copy->IsRegistered());
    EXPECT_FALSE(copy->active);
    EXPECT_EQ(copy->GroupName, u"hall");
    EXPECT_EQ(copy->Group, light->Group);
}

TEST(Light, ReadLightsJoinTheRenderersListUntilTheyDie)
{
    // Compares addresses without dereferencing the light. The cast gives the address of its
    // Renderable base, which is what the list holds.
    auto listed = [](zo::Light* light) {
        const auto& all = zo::GetRenderer()->GetRenderables();
        return std::find(all.begin(), all.end(), static_cast<zo::Renderable*>(light)) != all.end();
    };
    test::SffBuilder chunk;
    chunk.Id(zo::LightID).Close();
    x::H<zo::Scene> scene = SceneOf(chunk);
    zo::Light* read = FirstLight(*scene);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(listed(read));
    // Once the scene is gone read dangles, so the light's departure is checked by the list's
    // length and not by looking it up.
    const size_t before = zo::GetRenderer()->GetRenderables().size();
    scene = nullptr;
    EXPECT_EQ(zo::GetRenderer()->GetRenderables().size(), before - 1);
    // A light made with new stays out of the list; the one above got in by being read from a file.
    x::H<zo::Light> made(new zo::Light);
    EXPECT_FALSE(listed(made.GetPtr()));
}

} // namespace
