// The replay actions on the recording sound device: a positional sound read by name (one
// loaded under it shared) and played again as one of its variants at the recorded place
// and distances from its start at its own volume; names that leave it silent; and a
// surface contact played again through the surface properties, which ask the action for
// its place, value and flag.
#include "tests/game/objects/ObjectsFixture.h"
#include "tests/game/objects/ReplayFixtures.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xRand.h"
#include "engine/devices/zoSound.h"
#include "engine/particles/zoSurfaceProps.h"
#include "game/objects/replay_action.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveBuilder.h"

namespace {

using replaytest::Bytes;
using V3 = x::Vector3_<float>;

Bytes Sound3DForm(const std::u16string& name)
{
    test::SffBuilder b = replaytest::Form();
    b.WideString(name).Vector(1, 2, 3).Floats({2, 40});
    return replaytest::FormBytes(b);
}

class ReplayActions : public objtest::ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        pf::GetCurrentFolder(previous_);
        ASSERT_EQ(pf::SetCurrentFolder(folder_.Native()), 0);
        folder_.MakeFolder("sounds");
        folder_.MakeFolder("textures");
        for (const char* name : {"sounds/boom0.wav", "sounds/boom1.wav", "sounds/hit0.wav"})
            folder_.Write(name, test::SilentWave(100, 1));
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        zo::g_Sound = new zo::Sound(nullptr);
        zo::g_Sound->SetCooperativeLevel();
        x::Rand::Shared().Seed(1);
    }
    void TearDown() override
    {
        zo::g_Sound.Reset();
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(previous_);
        ObjectsTest::TearDown();
    }
    static pf::sound::RecordingBuffer* Recorded(zo::SoundBuffer* buffer)
    {
        return pf::sound::RecordingSound::Of(buffer->GetInterface());
    }
    std::vector<pf::sound::RecordingBuffer*> Playing() const
    {
        std::vector<pf::sound::RecordingBuffer*> out;
        for (pf::sound::RecordingBuffer* b : recording_.live)
            if (b->playing)
                out.push_back(b);
        return out;
    }

    pf::sound::RecordingSound recording_;
    test::TempFolder folder_;
    std::string previous_;
};

TEST_F(ReplayActions, APositionalSoundPlaysOneVariantAtThePlaceFromItsStart)
{
    x::H<zo::Sound3DReplayAction> action(new zo::Sound3DReplayAction);
    const Bytes form = Sound3DForm(u"sounds\\boom.wav");
    EXPECT_EQ(replaytest::ReadInto(*action, form), 0u);
    ASSERT_NE(action->GetSound(), nullptr);
    const auto& members = action->GetSound()->GetMembers();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(replaytest::Written(*action), form);
    EXPECT_TRUE(replaytest::MatchesGoldenFile("sound3d.bin", form));
    // A second action of the same name shares the loaded sound.
    x::H<zo::Sound3DReplayAction> again(new zo::Sound3DReplayAction);
    replaytest::ReadInto(*again, form);
    EXPECT_EQ(again->GetSound(), action->GetSound());

    int32_t volumes[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        members[i]->SetVolume(0.5f);
        pf::sound::RecordingBuffer* b = Recorded(members[i].GetPtr());
        ASSERT_NE(b, nullptr);
        volumes[i] = b->volume;
        b->cursor = 64;   // left where an earlier play stopped
    }
    // The generator's first value from seed 1 is 41: the second variant.
    action->Execute();
    pf::sound::RecordingBuffer* played = Recorded(members[1].GetPtr());
    ASSERT_EQ(Playing(), std::vector<pf::sound::RecordingBuffer*>{played});
    EXPECT_EQ(V3(played->position[0], played->position[1], played->position[2]), V3(1, 2, 3));
    EXPECT_TRUE(played->pendingPosition);   // deferred to the frame's commit
    EXPECT_EQ(played->minDistance, 2.0f);
    EXPECT_EQ(played->maxDistance, 40.0f);
    EXPECT_EQ(played->cursor, 0u);
    EXPECT_FALSE(played->looping);
    EXPECT_EQ(played->plays, 1);
    EXPECT_EQ(played->volume, volumes[1]);
    EXPECT_EQ(members[1]->GetVolume(), 0.5f);
    EXPECT_EQ(Recorded(members[0].GetPtr())->cursor, 64u);
}

TEST_F(ReplayActions, EmptyOrMissingNamesLeaveTheActionSilent)
{
    const struct {
        const char16_t* name;
        bool kept;   // a name inside the data folders stays the action's, sound or not
    } cases[] = {
        {u"", false},
        {u"sounds\\none.wav", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        x::H<zo::Sound3DReplayAction> action(new zo::Sound3DReplayAction);
        replaytest::ReadInto(*action, Sound3DForm(u"sounds\\boom.wav"));
        ASSERT_NE(action->GetSound(), nullptr);
        EXPECT_EQ(replaytest::ReadInto(*action, Sound3DForm(c.name)), 0u);
        if (c.kept)
            EXPECT_TRUE(action->GetSound() && action->GetSound()->GetMembers().empty());
        else
            EXPECT_EQ(action->GetSound(), nullptr);
        EXPECT_EQ(action->maxDistance, 40.0f);
        action->Execute();
        EXPECT_TRUE(Playing().empty());
        EXPECT_EQ(replaytest::Written(*action), Sound3DForm(c.kept ? c.name : u""));
    }
}

TEST_F(ReplayActions, NamesInAnotherFormThanWrittenAreRefusedOnReading)
{
    // Each would read as some sound, or none, and write back another name.
    const std::u16string names[] = {
        u"..\\..\\boom.wav", u"/tmp/boom.wav", u"c:\\boom.wav",
        std::u16string(u"sounds\\boom.wav\0x", 17), u"sounds\\\\boom.wav", u"sounds//boom.wav",
        u"sounds\\..\\sounds\\boom.wav", u".\\sounds\\boom.wav", u"sounds\\", u"sounds\\boom.wav\n",
    };
    for (const std::u16string& name : names) {
        SCOPED_TRACE(pf::Utf16ToUtf8(name));
        x::H<zo::Sound3DReplayAction> action(new zo::Sound3DReplayAction);
        try {
            replaytest::ReadInto(*action, Sound3DForm(name));
            ADD_FAILURE() << "read";
        } catch (const x::Exception& e) {
            EXPECT_EQ(e.GetText().rfind(u"Sound3DReplayAction: refused sound name '", 0), 0u) << pf::Utf16ToUtf8(e.GetText());
            EXPECT_EQ(e.GetText().find(u'\0'), std::u16string::npos);
        }
        EXPECT_EQ(action->GetSound(), nullptr);
    }
}

TEST_F(ReplayActions, AContactPlaysThePairsEffectsWithTheActionsPlaceAndFlag)
{
    // "cloth" is surface 0, "ball" 1; only the pair of the two has an effect.
    folder_.Write("textures/SurfaceProperties.xml", R"xml(<XMLSurfacePropsManager>
  <Effectors>
    <Effector PropName1="Cloth" PropName2="Ball">
      <Effects>
        <SoundEffect Filename="sounds\hit.wav"/>
      </Effects>
    </Effector>
    <Effector PropName1="Wood" PropName2="Wood"/>
  </Effectors>
</XMLSurfacePropsManager>
)xml");
    zo::SurfacePropsManager manager;
    zo::SurfacePropsManager* surfaces = &manager;
    ASSERT_EQ(surfaces->GetSurfaceId(u"ball"), 1);
    auto* effect = dynamic_cast<zo::SoundEffect*>(surfaces->GetEffects().at({0, 1}).at(0).GetPtr());
    ASSERT_TRUE(effect && effect->GetSounds() && effect->GetSounds()->GetMembers().size() == 1);
    zo::SoundBuffer3D* hit = effect->GetSounds()->GetMembers()[0].GetPtr();

    x::H<zo::SoundEffectReplayAction> action(new zo::SoundEffectReplayAction);
    action->SetSurfaceProps(surfaces);
    action->surface1 = 1;   // the larger id first, as recorded
    action->surface2 = 0;
    action->position = {4, 5, 6};
    action->value = 9;
    action->flag = true;

    // The initiator's answers, whatever the asker had in its variables.
    V3 at{-1, -1, -1};
    int32_t value = 0;
    bool flag = false, play = false;
    action->GetSoundParams(at, value, flag, play);
    EXPECT_EQ(at, V3(4, 5, 6));
    EXPECT_EQ(value, 9);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(play);

    action->Execute();
    const std::vector<pf::sound::RecordingBuffer*> playing = Playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0], Recorded(hit));
    EXPECT_EQ(V3(playing[0]->position[0], playing[0]->position[1], playing[0]->position[2]), V3(4, 5, 6));
    // The surface's sound keeps its own distances; the flag marks the buffer.
    EXPECT_EQ(playing[0]->minDistance, zo::SoundEffect::kMinDistance);
    EXPECT_EQ(playing[0]->maxDistance, zo::SoundEffect::kMaxDistance);
    EXPECT_TRUE(hit->IsImportant());

    // A pair without effects plays nothing.
    playing[0]->Finish();
    action->surface1 = 2;
    action->surface2 = 2;
    action->Execute();
    action->surface1 = 7;
    action->Execute();
    EXPECT_TRUE(Playing().empty());
}

} // namespace
