// Surface properties: ids by first appearance, the effects of each pair in either
// order, a later rule replacing an earlier one, the texture folders' bindings, the
// sounds played at a contact and the particle effects started there; the files are
// checked by xmllint as well.
#include "tests/engine/particles/ParticleFixture.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundBuffer3D.h"
#include "engine/devices/zoSurfacePropertiesMap.h"
#include "engine/particles/zoSmokeParticleSystem.h"
#include "engine/particles/zoSurfaceProps.h"
#include "engine/scene/collision/ceSurfaceProps.h"
#include "platform/os/pfFiles.h"
#include "platform/sound/pfSoundRecording.h"
#include "script/console/zoConsolePrint.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveBuilder.h"
#include "tests/support/XmlLint.h"

#include <cmath>

using test::ParticleFixture;

namespace {

// Shaped as the replay action of a surface sound: it tells the recorded place, value
// and flag, and plays the pair again through the manager.
class ReplayedContact : public zo::SoundEffectInitiator, public zo::ParticleEffectInitiator {
public:
    ReplayedContact(int32_t a, int32_t b, x::Vector3_<float> at, bool important)
        : id1(a), id2(b), position(at), flag(important) {}
    // The sound effect calls this when a pair is played. Each call adds to asked, so a test can
    // see that a contact fetched its parameters once, however many recordings the sound has.
    void GetSoundParams(x::Vector3_<float>& at, int32_t& v, bool& f, bool& play) override
    {
        at = position;
        v = value;
        f = flag;
        play = true;
        ++asked;
    }
    // Leaves asked alone, so that counter speaks for sounds only.
    void GetParticleParams(x::Vector3_<float>& at, x::Vector3_<float>& heading) override
    {
        at = position;
        heading = direction;
    }
    // The cast hands over the sound base alone. The particle side of the same object is still
    // reached from it: the smoke test below gets its place and heading through GetParticleParams.
    void Replay(zo::SurfacePropsManager& manager) { manager.Play(static_cast<zo::SoundEffectInitiator*>(this), id1, id2); }

    int32_t id1, id2;
    x::Vector3_<float> position;
    bool flag;
    int32_t value = 7;
    // One unit long, so the direction of a started smoke shows the template's speed unchanged: 5
    // times (1, 0, 0) is (5, 0, 0).
    x::Vector3_<float> direction{1, 0, 0};
    int asked = 0;
};

// Read from top to bottom, the names give Cloth 0, Ball 1, Wood 2 and Default 3, whatever their
// case. The third rule is the first one's pair turned round. The last has no effects; it is there
// to give "default" an id and to leave a pair with an empty list.
constexpr const char* kProperties = R"xml(<XMLSurfacePropsManager>
  <Effectors>
    <Effector PropName1="Cloth" PropName2="Ball">
      <Effects>
        <SoundEffect Filename="sounds\roll.wav"/>
      </Effects>
    </Effector>
    <Effector PropName1="ball" PropName2="WOOD">
      <Effects>
        <SoundEffect Filename="sounds\knock.wav"/>
        <ParticleEffect Filename="particles\dust.xml"/>
      </Effects>
    </Effector>
    <Effector PropName1="Ball" PropName2="Cloth">
      <Effects>
        <SoundEffect Filename="sounds\hit.wav"/>
      </Effects>
    </Effector>
    <Effector PropName1="Default" PropName2="Ball"/>
  </Effectors>
</XMLSurfacePropsManager>
)xml";

// Cloth.dds is listed twice, in different case and with different surfaces. A lookup that minded
// case, or kept the first entry, would answer Wood for it instead of Cloth.
constexpr const char* kBinding = R"xml(<SurfacesBinder>
  <Surfaces>
    <XMLSurface Filename="Cloth.dds" PropName="Wood"/>
    <XMLSurface Filename="rail.dds" PropName="Wood"/>
    <XMLSurface Filename="CLOTH.DDS" PropName="Cloth"/>
  </Surfaces>
</SurfacesBinder>
)xml";

// The direction's length is the speed: the root of 0 + 9 + 16 is 5. A started clone keeps that
// length and takes its heading from the contact.
constexpr const char* kDust = R"xml(<SmokeParticleSystem emitSpeed="0.1" lifeTime="1" direction="(0, 3, 4)"/>
)xml";

// Gives each test an empty data folder, a pack over it and a sound device that records. The files
// are left to the tests, since some need them missing or broken. The recording is a member, so it
// exists before SetUp creates the engine's sound and outlives its release in TearDown.
class SurfaceFiles : public ParticleFixture {
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        pf::SetCurrentFolder(folder.Native());
        // A parent comes before its child here, textures before textures/table.
        for (const char* name : {"textures", "textures/table", "sounds", "particles"})
            folder.MakeFolder(name);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        zo::g_Sound = new zo::Sound(nullptr);
        zo::g_Sound->SetCooperativeLevel();
    }
    // Releases in the reverse order of SetUp: the sound first, then the packs, and the base
    // fixture last.
    void TearDown() override
    {
        zo::g_Sound.Reset();
        x::g_PackManager.Reset();
        ParticleFixture::TearDown();
    }
    void WriteAll()
    {
        folder.Write("textures/SurfaceProperties.xml", kProperties);
        folder.Write("textures/table/BindSurfaces.xml", kBinding);
        folder.Write("particles/dust.xml", kDust);
        // The rules name sounds without a number, while the files carry one. The hit sound has two
        // variants, 0 and 1, and the others have one, so the count of loaded members tells which
        // rule is in force.
        for (const char* name : {"sounds/roll0.wav", "sounds/knock0.wav", "sounds/hit0.wav", "sounds/hit1.wav"})
            folder.Write(name, test::SilentWave(100, 1));
    }
    // A failed assertion here leaves only this helper, not the calling test, which would go on
    // with the old setting.
    void SetMaterials(const std::u16string& value)
    {
        auto* var = environment->FindVar<x::script::StringVar>(u"gfx:materials");
        ASSERT_NE(var, nullptr);
        var->Set(value);
    }
    // The pointers are borrowed from the device's live list, so they are good only as long as
    // those buffers exist.
    static std::vector<pf::sound::RecordingBuffer*> Playing()
    {
        std::vector<pf::sound::RecordingBuffer*> out;
        for (pf::sound::RecordingBuffer* b : pf::sound::RecordingSound::Current()->live)
            if (b->playing)
                out.push_back(b);
        return out;
    }

    test::TempFolder folder;
    pf::sound::RecordingSound recording;
};

TEST_F(SurfaceFiles, FixturesAreWellFormedForAnIndependentReader)
{
    WriteAll();
    for (const char* name : {"textures/SurfaceProperties.xml", "textures/table/BindSurfaces.xml", "particles/dust.xml"})
        EXPECT_EQ(test::RunXmlLint("--noout", folder.Native(name)), 0) << name;
}

TEST_F(SurfaceFiles, NamesAreNumberedByFirstAppearanceAndPairsInEitherOrder)
{
    WriteAll();
    zo::SurfacePropsManager manager;
    const struct {
        const char16_t* name;
        int32_t id;
    } ids[] = {{u"cloth", 0}, {u"BALL", 1}, {u"Wood", 2}, {u"default", 3}, {u"felt", -1}};
    // Lookups ignore case, and "felt", which no rule names, gives -1 rather than a new id.
    for (const auto& c : ids)
        EXPECT_EQ(manager.GetSurfaceId(c.name), c.id);
    EXPECT_EQ(manager.GetSurfaceName(1), u"ball");
    // Ids outside 0 to 3, on either side, fall back to "Default" with a capital, while the stored
    // names are in lower case.
    EXPECT_EQ(manager.GetSurfaceName(7), u"Default");
    EXPECT_EQ(manager.GetSurfaceName(-1), u"Default");

    // The later rule for (ball, cloth) replaced the first one.
    ASSERT_EQ(manager.GetEffects().count({0, 1}), 1u);
    // The key holds the smaller id first: the rule written as Ball, Cloth would be (1, 0) but is
    // found under (0, 1).
    const auto& clothBall = manager.GetEffects().at({0, 1});
    ASSERT_EQ(clothBall.size(), 1u);
    auto* sound = dynamic_cast<zo::SoundEffect*>(clothBall[0].GetPtr());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetFilename(), u"sounds\\hit.wav");
    ASSERT_NE(sound->GetSounds(), nullptr);
    // Two members are hit0.wav and hit1.wav. The replaced roll sound would have brought one.
    EXPECT_EQ(sound->GetSounds()->GetMembers().size(), 2u);
    // A missing key would make at() throw, so this also shows that a rule without effects is
    // stored.
    EXPECT_TRUE(manager.GetEffects().at({1, 3}).empty());
}

TEST_F(SurfaceFiles, ContactsPlayOneVariantAtThePlaceAndTheSamePairEitherWay)
{
    WriteAll();
    zo::SurfacePropsManager manager;
    // The first turn plays (0, 1) and the second (1, 0); both must reach the same rule.
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        // Stops what the previous turn started, so that the one playing buffer counted below
        // belongs to this contact.
        for (pf::sound::RecordingBuffer* b : pf::sound::RecordingSound::Current()->live)
            b->Finish();
        ReplayedContact contact(order ? 1 : 0, order ? 0 : 1, {1, 2, 3}, true);
        contact.Replay(manager);
        EXPECT_EQ(contact.asked, 1);
        const std::vector<pf::sound::RecordingBuffer*> playing = Playing();
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_EQ(playing[0]->position[0], 1.0f);
        EXPECT_EQ(playing[0]->position[2], 3.0f);
        EXPECT_EQ(playing[0]->minDistance, 1.8f);
        EXPECT_EQ(playing[0]->maxDistance, 30.0f);
        EXPECT_FALSE(playing[0]->looping);
        EXPECT_EQ(playing[0]->cursor, 0u);
    }
    // The variant is the generator's next value modulo the count.
    auto* sound = dynamic_cast<zo::SoundEffect*>(manager.GetEffects().at({0, 1})[0].GetPtr());
    // The draw must be the first after seeding, so nothing that uses the shared generator may come
    // between this and the replay. 41 modulo 2 is 1, the index of the second member.
    x::Rand::Shared().Seed(1);   // 41: the second variant
    ReplayedContact again(0, 1, {0, 0, 0}, false);
    for (pf::sound::RecordingBuffer* b : pf::sound::RecordingSound::Current()->live)
        b->Finish();
    again.Replay(manager);
    zo::SoundBuffer3D* second = sound->GetSounds()->GetMembers()[1].GetPtr();
    EXPECT_TRUE(second->IsPlaying());
    // The plays before this one were important. The flag therefore follows each contact and does
    // not stick to the buffer.
    EXPECT_FALSE(second->IsImportant());
    EXPECT_FALSE(sound->GetSounds()->GetMembers()[0]->IsPlaying());

    // Pairs without rules, and unknown ids, play nothing.
    for (pf::sound::RecordingBuffer* b : pf::sound::RecordingSound::Current()->live)
        b->Finish();
    // Cloth and Wood (0, 2) are both known but share no rule; 5 and 9 are beyond the four ids.
    ReplayedContact none(0, 2, {}, false), unknown(5, 9, {}, false);
    none.Replay(manager);
    unknown.Replay(manager);
    EXPECT_TRUE(Playing().empty());
}

TEST_F(SurfaceFiles, ParticleEffectsStartAClonedSmokeUnlessMaterialsAreVerySimple)
{
    WriteAll();
    zo::SurfacePropsManager manager;
    // Ball against Wood is the one pair with both a sound and a particle effect, so the setting
    // can be seen to stop one and not the other.
    ReplayedContact contact(1, 2, {4, 0, 0}, false);
    contact.direction = {1, 0, 0};
    SetMaterials(u"very_simple");
    contact.Replay(manager);
    EXPECT_EQ(zo::particleManager->GetCount(), 0u);
    EXPECT_EQ(Playing().size(), 1u) << "the sound still plays";

    SetMaterials(u"simple");
    contact.Replay(manager);
    // Exactly one: the replay under very_simple left nothing behind that starts later.
    ASSERT_EQ(zo::particleManager->GetCount(), 1u);
    auto* smoke = dynamic_cast<zo::SmokeParticleSystem*>(zo::particleManager->GetSystems().front().GetPtr());
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->IsEmitting());
    EXPECT_EQ(smoke->GetPosition(), (x::Vector3_<float>{4, 0, 0}));
    // The previous position is moved to the contact as well, not left where the template had it.
    EXPECT_EQ(smoke->GetPreviousPosition(), (x::Vector3_<float>{4, 0, 0}));
    // The template's speed (5) along the contact's heading.
    EXPECT_FLOAT_EQ(smoke->direction.x, 5);
    EXPECT_EQ(smoke->direction.y, 0.0f);

    // The template itself is untouched and the clone is no other object's.
    auto* effect = dynamic_cast<zo::ParticleEffect*>(manager.GetEffects().at({1, 2})[1].GetPtr());
    ASSERT_NE(effect, nullptr);
    auto* prototype = dynamic_cast<zo::SmokeParticleSystem*>(effect->GetTemplate());
    ASSERT_NE(prototype, nullptr);
    // Still the 4 of (0, 3, 4). Had the clone shared its data with the template, this would be 0
    // after the heading was applied.
    EXPECT_EQ(prototype->direction.z, 4.0f);
    EXPECT_FALSE(prototype->IsEmitting());
}

TEST_F(SurfaceFiles, TexturesFindTheirSurfaceThroughTheirFoldersBindingFile)
{
    WriteAll();
    zo::SurfacePropsManager manager;
    // The map finds the surface name for a texture, and the manager turns that name into an id, so
    // the ids below are those of kProperties.
    zo::SurfacePropsMap map(&manager);
    struct Case {
        const char16_t* texture;
        int32_t id;
    } cases[] = {
        {u"textures\\Table\\Cloth.DDS", 0},   // the later entry for cloth.dds wins
        {u"textures\\table\\rail.dds", 2},
        {u"textures\\table\\pocket.dds", 3},  // not bound: "default", which a rule names
        {u"elsewhere.dds", 3},                // no folder, no binding file
    };
    for (const Case& c : cases) {
        // Narrows the name one character at a time, which is enough for the plain ASCII names used
        // here.
        SCOPED_TRACE(std::string(c.texture, c.texture + std::char_traits<char16_t>::length(c.texture)));
        EXPECT_EQ(map.GetSurfaceId(c.texture), c.id);
    }
    ASSERT_EQ(map.GetFolders().count(u"textures\\table\\"), 1u);
    // The two are textures\table\, shared by three of the textures despite the different case, and
    // the empty folder of elsewhere.dds.
    EXPECT_EQ(map.GetFolders().size(), 2u) << "each folder's file is read once";
    zo::SurfacesBinder* binder = map.GetFolders().at(u"textures\\table\\").GetPtr();
    EXPECT_EQ(binder->GetPropName(u"cloth.dds"), u"cloth");
    EXPECT_EQ(binder->GetPropName(u"pocket.dds"), u"Default");
}

TEST_F(SurfaceFiles, MissingFilesLeaveNoSurfacesAndAnEmptyBinderLoggedOnce)
{
    test::LogCapture log;
    // Static so that the hook below can reach it without capturing anything, and cleared because
    // it outlives a single run of the test.
    static std::vector<std::u16string> printed;
    printed.clear();
    // Set only around the constructor, because that is where the message is printed.
    zo::SetProgramLog([](const std::u16string& text) { printed.push_back(text); });
    zo::SurfacePropsManager manager;
    zo::SetProgramLog(nullptr);
    EXPECT_EQ(manager.GetSurfaceId(u"cloth"), -1);
    EXPECT_TRUE(manager.GetEffects().empty());
    EXPECT_EQ(printed, (std::vector<std::u16string>{u"Continue without surfaces`s properties!"}));

    zo::SurfacePropsMap map(&manager);
    // An unbound texture is "Default", but with no rules that name has no id either: -1 here,
    // against 3 in the test above.
    EXPECT_EQ(map.GetSurfaceId(u"textures\\table\\a.dds"), -1);
    EXPECT_EQ(map.GetSurfaceId(u"textures\\table\\b.dds"), -1);
    // The empty binder stays in the map, so the second texture of the folder finds it and the file
    // is not tried or logged again.
    EXPECT_EQ(map.GetFolders().size(), 1u);
    size_t mentions = 0;
    for (const std::u16string& line : log.Lines())
        mentions += line.rfind(u"^1", 0) == 0 && line.find(u"BindSurfaces.xml") != std::u16string::npos;
    EXPECT_EQ(mentions, 1u);

    // A broken file counts as missing, keeping what was read before the error.
    folder.Write("textures/SurfaceProperties.xml", "<XMLSurfacePropsManager><Effectors>");
    zo::SurfacePropsManager broken;
    EXPECT_TRUE(broken.GetEffects().empty());
}

TEST_F(SurfaceFiles, AnEffectThatNamesAFileStillBeingReadIsRefused)
{
    // The properties' own file as an effect's system, and a system file that names itself.
    folder.Write("textures/SurfaceProperties.xml", R"xml(<XMLSurfacePropsManager><Effectors>
      <Effector PropName1="Cloth" PropName2="Ball"><Effects>
        <ParticleEffect Filename="textures\SurfaceProperties.xml"/>
        <ParticleEffect Filename="particles\self.xml"/>
      </Effects></Effector></Effectors></XMLSurfacePropsManager>)xml");
    // The file names itself in another case than the one it was opened by, so the check for files
    // being read has to ignore case. The log repeats the name as the reference wrote it.
    folder.Write("particles/self.xml", R"xml(<XMLSurfacePropsManager><Effectors>
      <Effector PropName1="a" PropName2="b"><Effects><ParticleEffect Filename="PARTICLES\self.xml"/></Effects>
      </Effector></Effectors></XMLSurfacePropsManager>)xml");
    test::LogCapture log;
    zo::SurfacePropsManager manager;
    // The refusals do not end the load: the rule around them is kept, with its names numbered and
    // both effects in its list.
    EXPECT_EQ(manager.GetSurfaceId(u"ball"), 1);
    const auto& effects = manager.GetEffects().at({0, 1});
    ASSERT_EQ(effects.size(), 2u);
    for (const auto& effect : effects) {
        auto* particles = dynamic_cast<zo::ParticleEffect*>(effect.GetPtr());
        ASSERT_NE(particles, nullptr);
        EXPECT_EQ(particles->GetTemplate(), nullptr);   // neither file holds a particle system
    }
    const std::string logged = log.Text();
    for (const char* refused : {"^1Refused textures\\SurfaceProperties.xml: the file is already being loaded",
                                "^1Refused PARTICLES\\self.xml: the file is already being loaded"})
        EXPECT_NE(logged.find(refused), std::string::npos) << refused;
    // An effect without a template must be playable and start nothing.
    ReplayedContact contact(0, 1, {}, false);
    contact.Replay(manager);
    EXPECT_EQ(zo::particleManager->GetCount(), 0u);
}

TEST_F(SurfaceFiles, TheProcessHooksAnswerThroughTheContexts)
{
    // The process's contexts live to the end of the run: nothing of this test's devices
    // may stay in them.
    folder.Write("textures/SurfaceProperties.xml",
                 "<XMLSurfacePropsManager><Effectors><Effector PropName1='Cloth' PropName2='Wood'/></Effectors>"
                 "</XMLSurfacePropsManager>");
    folder.Write("textures/table/BindSurfaces.xml", kBinding);
    // Installed at start-up for the collision meshes and the textures.
    EXPECT_EQ(ce::GetSurfaceId(u"Wood"), 1);
    EXPECT_EQ(ce::GetSurfaceName(0), u"cloth");
    ASSERT_NE(zo::GetSurfacePropertiesMap(), nullptr);
    // The binding file is the shared one, but only two names are numbered here: Cloth is 0, and
    // rail.dds, bound to Wood, gives 1 instead of the 2 of the earlier tests.
    EXPECT_EQ(zo::GetSurfacePropertiesMap()->Find(u"textures\\table\\cloth.dds"), 0);
    EXPECT_EQ(zo::GetSurfacePropertiesMap()->Find(u"textures\\table\\rail.dds"), 1);
}

} // namespace
