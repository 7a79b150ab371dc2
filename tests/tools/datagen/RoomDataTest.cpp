// The generated room, spectators, joint markers and sounds read as the game reads them,
// headless on the recording devices: every name resolves in the generated root and loads
// through its reader; the room seats forty spectators in five rows and dresses them;
// both actors build skeletons whose nine channels move every part about its joint; a
// seeded population shows the share it draws.
#include "base/xObjectXml.h"
#include "base/xRand.h"
#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoAnimC.h"
#include "engine/anim/zoCompoundAnimC.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoSurfaceProps.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoSkeletonManager.h"
#include "game/table/snooker_room.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "tools/datagen/actor_figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

using Recorded = datatest::DataEngine<datatest::DataDevice::Recording>;
using datagen::actor::kBoneCount;

// Picks the case of Loads that opens a name, and with it the checks that name gets. That switch
// has no default, so a value added here without a case there would let its names pass unchecked.
enum class Reader { Scene, NodeFile, Channel, Blender, Binder, Image, Sound };

struct Name {
    const char16_t* name;
    Reader reader;
    // Compared only in the Sound case, so a Sound row must give it: left at 0, a loaded sound of
    // real length fails the comparison.
    double seconds = 0;   // a sound's length
};

// Every fixed name of the room, the spectators, the joints and the sounds that the game
// opens, with the reader it goes through. The crowd's figures are the room's own list.
const Name kNames[] = {
    {u"scene\\room\\scene.sff", Reader::Scene},
    {u"scene\\room\\floor.png", Reader::Image},
    {u"scene\\room\\wall.png", Reader::Image},
    {u"scene\\room\\stand.png", Reader::Image},
    {u"scene\\room\\seat.png", Reader::Image},
    {u"scene\\room\\BindSurfaces.xml", Reader::Binder},
    {u"scene\\room\\banner_end.png", Reader::Image},
    {u"scene\\room\\banners\\bar\\banner_end.png", Reader::Image},
    {u"scene\\room\\banners\\riverside\\banner_end.png", Reader::Image},
    {u"actors\\man\\skin.sff", Reader::NodeFile},
    {u"actors\\woman\\skin.sff", Reader::NodeFile},
    {u"actors\\man\\animations.xml", Reader::Blender},
    {u"actors\\woman\\animations.xml", Reader::Blender},
    {u"engine\\physicsserver\\BallAndSocketJoint.sff", Reader::NodeFile},
    {u"engine\\physicsserver\\HingeJoint.sff", Reader::NodeFile},
    {u"engine\\physicsserver\\SliderJoint.sff", Reader::NodeFile},
    {u"engine\\physicsserver\\UniversalJoint.sff", Reader::NodeFile},
    {u"engine\\physicsserver\\Hinge2Joint.sff", Reader::NodeFile},
    {u"sounds\\3d\\Cue2Ball0.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Cue2Ball1.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Cue2Ball_Soft0.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Cue2Ball_Soft1.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Ball2Ball0.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Ball2Ball1.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Ball2Ball_Soft0.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Ball2Ball_Soft1.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Ball2Cusion0.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Ball2Cusion1.wav", Reader::Sound, 0.3},
    {u"sounds\\3d\\Ball2Pocket0.wav", Reader::Sound, 0.5},
    {u"sounds\\3d\\Ball2Pocket1.wav", Reader::Sound, 0.5},
    {u"sounds\\3d\\r_applasue.wav", Reader::Sound, 3.0},
    {u"sounds\\3d\\r_chalk.wav", Reader::Sound, 0.8},
    {u"sounds\\3d\\tap_table.wav", Reader::Sound, 0.4},
};

// The channels' node files beside each animation list.
const char16_t* const kChannelFiles[] = {u"idle.sff",    u"clap0.sff",   u"clap1.sff",   u"clap2.sff",  u"motion0.sff",
                                         u"motion1.sff", u"motion2.sff", u"motion3.sff", u"motion4.sff"};

// Walks the whole subtree and adds up triangles per mesh instance, so one mesh of 100 triangles
// drawn through three instances counts 300. An instance without a mesh adds nothing. The root must
// not be null, since the walk reads its children unchecked.
uint32_t Triangles(zo::Node* root)
{
    uint32_t triangles = 0;
    // Held in a std::function because the lambda calls itself through the captured variable, which
    // an auto variable could not do in its own initialiser.
    std::function<void(zo::Node*)> walk = [&](zo::Node* node) {
        if (auto* mesh = dynamic_cast<zo::MeshNode*>(node))
            for (const auto& instance : mesh->GetInstances())
                triangles += instance->GetMesh() ? instance->GetMesh()->GetTriangleCount() : 0;
        // A skin hangs on the bones, not on a mesh node, so it needs its own branch. Counting it
        // at bone 0 alone keeps a skin reachable from several bones from being added once per
        // bone.
        if (auto* bone = dynamic_cast<zo::BoneNode*>(node); bone && bone->index == 0 && bone->GetSkin())
            for (const auto& instance : bone->GetSkin()->GetInstances())
                triangles += instance->GetMesh() ? instance->GetMesh()->GetTriangleCount() : 0;
        for (const x::H<zo::Node>& child : node->GetChildren())
            walk(child.GetPtr());
    };
    walk(root);
    return triangles;
}

// Puts a sound device over the recording engine for each test. The base is set up first and torn
// down last, so the device and the skeletons are gone before the engine under them.
class RecordedWithSound : public Recorded {
protected:
    void SetUp() override
    {
        Recorded::SetUp();
        zo::g_Sound = new zo::Sound(nullptr);
        zo::g_Sound->SetCooperativeLevel();
        // A global that outlives the test, zeroed here and again in TearDown so that no test
        // starts with the time another left.
        zo::FrameTime = 0;
    }
    void TearDown() override
    {
        zo::FrameTime = 0;
        // Done here and not in the test bodies because a failed ASSERT leaves a body early, while
        // TearDown still runs. It is also reached after tests that never called Install.
        zo::SkeletonManager::Remove();
        zo::g_Sound.Reset();
        Recorded::TearDown();
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlives the
    // zo::Sound made and reset between them.
    pf::sound::RecordingSound recording_;
};

// A loaded sound's length on the recording device, or -1.
double SecondsOf(zo::SoundBuffer* sound)
{
    pf::sound::RecordingBuffer* b = sound ? pf::sound::RecordingSound::Of(sound->GetInterface()) : nullptr;
    // The zero byte rate is turned away too, since the length is a division by it. The -1 lies far
    // from every length in kNames, so the caller's comparison fails instead of the test crashing.
    if (!b || b->format.avgBytesPerSec == 0)
        return -1;
    EXPECT_EQ(b->format.channels, 1);
    EXPECT_EQ(b->format.bitsPerSample, 16);
    // For example, 16-bit mono at 22050 samples a second is 44100 bytes a second, and 13230 bytes
    // then give 0.3 s. The cast comes before the division, as whole numbers would give 0.
    return double(b->bytes.size()) / b->format.avgBytesPerSec;
}

// Opens one name through its reader and checks what came out. A fatal assertion returns from this
// function only, so the caller's loop goes on and one run reports every name that fails.
void Loads(const Name& n)
{
    SCOPED_TRACE(x::ToNarrow(n.name));
    switch (n.reader) {
    case Reader::Scene: {
        x::H<zo::Scene> scene = zo::LoadSceneFile(n.name);
        ASSERT_NE(scene, nullptr);
        EXPECT_GT(Triangles(scene->GetRoot()), 0u);
        // Triangles counts by instance, so a mesh placed fifty times weighs fifty times against
        // this limit.
        EXPECT_LT(Triangles(scene->GetRoot()), 30000u);
        break;
    }
    case Reader::NodeFile: {
        x::H<zo::Node> node = zo::LoadNodeFile(n.name);
        ASSERT_NE(node, nullptr);
        EXPECT_GT(Triangles(node.GetPtr()), 0u);
        break;
    }
    case Reader::Channel: {
        // Every bone's node carries its key curves.
        x::H<zo::Node> node = zo::LoadNodeFile(n.name);
        ASSERT_NE(node, nullptr);
        int tracks = 0;
        std::function<void(zo::Node*)> walk = [&](zo::Node* at) {
            tracks += x::DynamicCast<zo::AnimC>(at->GetControl()) != nullptr;
            for (const x::H<zo::Node>& child : at->GetChildren())
                walk(child.GetPtr());
        };
        walk(node.GetPtr());
        // Only the total is compared, which catches a missing or an extra track but not one on the
        // wrong node. The actors' test below looks at each bone's own animations.
        EXPECT_EQ(tracks, kBoneCount);
        break;
    }
    case Reader::Blender: {
        x::H<zo::AnimBlender> blender(x::DynamicCast<zo::AnimBlender>(x::LoadObject(n.name).GetPtr()));
        ASSERT_NE(blender, nullptr);
        // Done before the map's size is read, so that the count is of the list just loaded.
        blender->RebuildChannelMap();
        // The nine channels and the set that holds them.
        EXPECT_EQ(blender->GetChannelMap().size(), size_t(g::SnkSpectator::kChannelCount) + 1);
        // The size alone would accept a misnamed channel, so each name is looked up as well.
        for (const char16_t* channel : g::SnkSpectator::kChannelNames)
            EXPECT_NE(blender->FindChannel(channel), nullptr) << x::ToNarrow(channel);
        break;
    }
    case Reader::Binder: {
        x::H<zo::SurfacesBinder> binder(x::DynamicCast<zo::SurfacesBinder>(x::LoadObject(n.name).GetPtr()));
        ASSERT_NE(binder, nullptr);
        // The key is the picture's bare file name, without the folder that kNames opens it by.
        EXPECT_EQ(binder->GetPropName(u"floor.png"), u"wood");
        break;
    }
    case Reader::Image: {
        x::H<zo::Texture> texture;
        zo::LoadTexture(texture, n.name, false, true);
        ASSERT_NE(texture, nullptr);
        EXPECT_GT(texture->GetWidth(), 0);
        break;
    }
    case Reader::Sound: {
        x::H<zo::SoundBuffer> sound;
        zo::LoadSoundBuffer(sound, n.name, false, true);
        // A millisecond either way: 0.2995 s passes for 0.3, while 0.302 s or the -1 of a sound
        // that could not be measured fails.
        EXPECT_NEAR(SecondsOf(sound.GetPtr()), n.seconds, 0.001);
        break;
    }
    }
}

TEST_F(RecordedWithSound, EveryNameResolvesAndLoadsThroughItsReader)
{
    for (const Name& n : kNames)
        Loads(n);
    for (const char16_t* crowd : g::SnookerRoom::kCrowdFiles) {
        SCOPED_TRACE(x::ToNarrow(crowd));
        x::H<zo::Node> figure = zo::LoadNodeFile(crowd);
        // The figure's root itself must be a mesh node; a mesh somewhere below it is not enough.
        // Unlike the assertions in Loads, this one ends the whole test.
        ASSERT_NE(x::DynamicCast<zo::MeshNode>(figure.GetPtr()), nullptr);
        EXPECT_GT(Triangles(figure.GetPtr()), 1000u);
    }
    // Name keeps a bare pointer, so the path is built inside the call: the temporary string lives
    // until Loads returns. Built into a Name kept for later, it would dangle.
    for (const char16_t* who : datagen::actor::kFigureFolders)
        for (const char16_t* channel : kChannelFiles)
            Loads({(u"actors\\" + std::u16string(who) + u"\\" + channel).c_str(), Reader::Channel});
    // The contact groups find their numbered variants as the table loads them.
    for (const char16_t* group : {u"sounds\\3d\\Cue2Ball.wav", u"sounds\\3d\\Cue2Ball_Soft.wav",
                                  u"sounds\\3d\\Ball2Ball.wav", u"sounds\\3d\\Ball2Ball_Soft.wav",
                                  u"sounds\\3d\\Ball2Cusion.wav", u"sounds\\3d\\Ball2Pocket.wav"}) {
        SCOPED_TRACE(x::ToNarrow(group));
        x::H<zo::SoundGroup3D> sounds;
        zo::LoadSoundGroup3D(sounds, group, false, true);
        ASSERT_NE(sounds, nullptr);
        // An exact count, so a variant that is not found and one too many both fail.
        EXPECT_EQ(sounds->GetMembers().size(), 3u);
    }
    // Read after all the loads, so an object that came back while its reader reported an error
    // fails here too.
    EXPECT_EQ(program->Errors(), "");
}

TEST_F(RecordedWithSound, TheRoomSeatsFortySpectatorsInFiveRowsAndShowsASeededShare)
{
    // Seeded before the room loads, so that any draws of the load, and the population's after it,
    // repeat from run to run.
    x::Rand::Shared().Seed(4321);
    zo::SkeletonManager::Install();
    x::H<g::SnookerRoom> room(new g::SnookerRoom);
    room->Load(u"scene\\room\\scene.sff");
    EXPECT_EQ(program->Errors(), "");
    const std::vector<x::H<g::SnkSpectator>>& spectators = room->GetSpectators();
    ASSERT_EQ(spectators.size(), 40u);
    std::map<int32_t, int> perRow;
    for (const x::H<g::SnkSpectator>& s : spectators) {
        SCOPED_TRACE(x::ToNarrow(s->GetNode()->name));
        ++perRow[s->row];
        ASSERT_NE(s->GetVisualNode(), nullptr);
        // Loading dresses the seats but shows nobody; that is left to SetPopulation below.
        EXPECT_FALSE(s->IsShown());
        // Rows 0 to 2 hold live actors, 24 in all. The 16 spectators of rows 3 and 4 have a figure
        // but no actor, and the figure must pass the same triangle bound as the crowd files.
        if (s->row < 3) {
            // A live actor with every channel.
            ASSERT_NE(s->GetActor(), nullptr);
            for (int32_t c = 0; c < g::SnkSpectator::kChannelCount; ++c)
                EXPECT_NE(s->GetChannel(c), nullptr) << c;
        } else {
            EXPECT_EQ(s->GetActor(), nullptr);
            EXPECT_GT(Triangles(s->GetVisualNode()), 1000u);
        }
    }
    // Comparing whole maps also catches a sixth row, a missing one or uneven rows that still add
    // up to 40.
    EXPECT_EQ(perRow, (std::map<int32_t, int>{{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}}));
    ASSERT_NE(room->GetApplauseSound(), nullptr);
    for (const x::H<zo::Node>& crowd : room->GetCrowdNodes())
        EXPECT_NE(crowd, nullptr);

    // The share shown is the generator's draw, one a seat in order.
    x::Rand copy(x::Rand::Shared().GetState());
    // The copy starts from the shared generator's present state and draws without advancing it. It
    // has to be taken after Load and before SetPopulation, or its draws would not be the ones the
    // seats get.
    int expected = 0;
    // A draw of half of kRandMax gives 0.5, below 0.8, and fills the seat; one of nine tenths
    // leaves it empty. The 0.8 must equal the share passed to SetPopulation.
    for (size_t i = 0; i < spectators.size(); ++i)
        expected += float(copy.Next()) / x::kRandMax < 0.8f;
    room->SetPopulation(0.8f);
    // A spectator counts only if it is flagged as shown and its figure really hangs under its
    // seat's node, so a flag set without the attachment brings the sum below the expected one.
    int shown = 0;
    for (const x::H<g::SnkSpectator>& s : spectators)
        for (const x::H<zo::Node>& child : s->GetNode()->GetChildren())
            shown += s->IsShown() && child.GetPtr() == s->GetVisualNode();
    EXPECT_EQ(shown, expected);
    // The mean is 40 * 0.8 = 32. The two bounds keep the test from passing on an empty or a
    // completely full room, where equal counts would prove little.
    EXPECT_GT(shown, 24);
    EXPECT_LT(shown, 40);
}

// The world place of a point that hangs on the bone.
x::Vector3_<float> Placed(const zo::BoneNode& bone, x::Vector3_<float> point)
{
    // The point is given where it lies in the figure's rest pose, not relative to the bone, so the
    // result minus the point is how far the pose carried it. It is taken by value, and the
    // caller's joint stays unchanged.
    x::Matrix4x4::TransformPointInPlace(point, bone.GetBoneMatrix());
    return point;
}

TEST_F(RecordedWithSound, BothActorsMoveEveryPartAboutItsJointInEveryChannel)
{
    for (int figure = 0; figure < 2; ++figure) {
        const std::u16string folder = u"actors\\" + std::u16string(datagen::actor::kFigureFolders[figure]) + u"\\";
        SCOPED_TRACE(x::ToNarrow(folder));
        x::H<zo::SkeletonNode> skeleton =
            zo::SkeletonManager::CreateSkeleton(folder + u"skin.sff", folder + u"animations.xml");
        ASSERT_NE(skeleton, nullptr);
        zo::AnimBlender* blender = skeleton->GetBlender();
        ASSERT_NE(blender, nullptr);
        // One slot per bone index. Nodes with an index outside the range are passed over, and a
        // slot nobody fills stays null and fails the assertion below.
        std::vector<zo::BoneNode*> bones(kBoneCount, nullptr);
        std::function<void(zo::Node*)> collect = [&](zo::Node* node) {
            if (auto* bone = dynamic_cast<zo::BoneNode*>(node); bone && bone->index >= 0 && bone->index < kBoneCount)
                bones[size_t(bone->index)] = bone;
            for (const x::H<zo::Node>& child : node->GetChildren())
                collect(child.GetPtr());
        };
        collect(skeleton.GetPtr());
        for (zo::BoneNode* bone : bones) {
            ASSERT_NE(bone, nullptr);
            auto* compound = x::DynamicCast<zo::CompoundAnimC>(bone->GetControl());
            ASSERT_NE(compound, nullptr) << x::ToNarrow(bone->name);
            // Each bone must carry one animation per channel, the tracks that the channel files
            // hold one by one.
            EXPECT_EQ(compound->GetAnimCount(), g::SnkSpectator::kChannelCount) << x::ToNarrow(bone->name);
        }
        ASSERT_NE(bones[0]->GetSkin(), nullptr);
        EXPECT_EQ(bones[0]->GetSkin()->GetBoneCount(), kBoneCount);
        const uint32_t triangles = Triangles(skeleton.GetPtr());
        EXPECT_GT(triangles, 1200u);
        EXPECT_LT(triangles, 1800u);

        // The joints come from the generator's own description of the figure, so the loaded
        // skeleton is measured against the body it was made from.
        const datagen::actor::Build build = datagen::actor::FigureBuild(figure);
        const std::vector<x::Vector3_<float>> joints = datagen::actor::Joints(build);
        // Where the left hand rests, on the lap in front of its elbow.
        const x::Vector3_<float> hand = joints[datagen::actor::kLeftForearm] + x::Vector3_<float>{0.1f, -0.07f, 0.27f};
        for (int32_t c = 0; c < g::SnkSpectator::kChannelCount; ++c) {
            zo::AnimBlenderChannel* channel = blender->FindChannel(g::SnkSpectator::kChannelNames[c]);
            ASSERT_NE(channel, nullptr);
            // The channel under test gets the whole weight and the others none. All are set each
            // time, because the round before left its own channel at 1 and the pose would be a
            // blend of two.
            for (int32_t other = 0; other < g::SnkSpectator::kChannelCount; ++other)
                blender->FindChannel(g::SnkSpectator::kChannelNames[other])->SetWeightNow(other == c ? 1.0f : 0.0f);
            // Mid-way through the channel, where every motion is under way.
            channel->SetPhaseNow(0.35f);
            // Comes after the weights and the phase, and before the bone matrices are read, so
            // that they show this channel's pose.
            skeleton->Update();
            SCOPED_TRACE(x::ToNarrow(channel->GetName()));
            // A part stays on its parent at the joint between them.
            for (int b = 1; b < kBoneCount; ++b) {
                // Bone 0 is the root and has no parent, hence the loop from 1. The same rest joint
                // is carried by the part's matrix and by its parent's; a turn about that joint
                // leaves both results together. Were the pivot 0.02 off, square to the axis, a
                // turn of 0.3 radians would part them by about 0.006, over the 0.002 allowed.
                const int parent = datagen::actor::kBones[b].parent;
                const x::Vector3_<float> own = Placed(*bones[size_t(b)], joints[size_t(b)]);
                const x::Vector3_<float> held = Placed(*bones[size_t(parent)], joints[size_t(b)]);
                EXPECT_LT((own - held).Length(), 0.002f) << x::ToNarrow(bones[size_t(b)]->name);
            }
            // And the channel moves the body: some part's point a hand's width from its
            // joint leaves its rest place.
            float moved = 0;
            for (int b = 0; b < kBoneCount; ++b) {
                // Taken about 0.11 away from the joint, because a part turning about its joint
                // leaves the joint itself in place. At that distance a turn of 0.01 radians
                // already moves the point by 0.0011, just over the limit.
                const x::Vector3_<float> point = joints[size_t(b)] + x::Vector3_<float>{0, 0.1f, 0.05f};
                moved = std::max(moved, (Placed(*bones[size_t(b)], point) - point).Length());
            }
            EXPECT_GT(moved, 0.001f);
            // The applause raises the hands before the chest.
            const float raised = Placed(*bones[datagen::actor::kLeftForearm], hand).y - hand.y;
            // The range is half open, so FirstMotion itself belongs to the other branch. There the
            // absolute value is taken, so a hand that drops too far fails as well as one that
            // rises.
            if (c >= g::SnkSpectator::FirstApplause && c < g::SnkSpectator::FirstMotion) {
                EXPECT_GT(raised, 0.1f);
            } else {
                EXPECT_LT(std::fabs(raised), 0.09f);
            }
        }
    }
    EXPECT_EQ(program->Errors(), "");
}

} // namespace
