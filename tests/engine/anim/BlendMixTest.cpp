#include "BlendTestSupport.h"

#include <cmath>
#include <numbers>

namespace {

using blendtest::Channel;
using blendtest::kRoot;
using blendtest::Pose;
using blendtest::SetOf;
using blendtest::Still;
using blendtest::V3;

const Pose kA{{1, 2, 3}, {0, 0, 0, 1}, {1, 1, 1}};
const Pose kB{{3, 6, 9}, {0, 0, kRoot, kRoot}, {3, 3, 3}};   // a quarter turn about Z

// One bone's controller with an entry per track, each of bone weight 1.
x::H<zo::CompoundAnimC> Bone(std::initializer_list<x::H<zo::AnimC>> tracks)
{
    x::H<zo::CompoundAnimC> bone(new zo::CompoundAnimC);
    for (const x::H<zo::AnimC>& track : tracks)
        bone->AddAnim(track, 1);
    return bone;
}

zo::BlendPose Blend(zo::AnimBlenderChannel& root, zo::CompoundAnimC& bone, float& total)
{
    zo::BlendPose pose;
    total = 0;
    root.Blend(pose, total, bone);
    return pose;
}

TEST(BlendMix, TwoEqualChannelsGiveTheMeanPose)
{
    auto bone = Bone({Still(kA), Still(kB)});
    auto set = SetOf(u"set", {Channel(u"a", 0), Channel(u"b", 1)});
    float total = 0;
    const zo::BlendPose pose = Blend(*set, *bone, total);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(pose.position, (V3{2, 4, 6}));
    EXPECT_EQ(pose.scale, (V3{2, 2, 2}));
    // Halfway along the arc: an eighth of a turn.
    const float s = std::sin(std::numbers::pi_v<float> / 8), c = std::cos(std::numbers::pi_v<float> / 8);
    blendtest::ExpectNear(pose.rotation, {0, 0, s, c});
}

TEST(BlendMix, OneChannelReproducesItsPoseWhateverItsWeight)
{
    auto bone = Bone({Still(kB)});
    auto channel = Channel(u"b", 0, 0.3f);
    float total = 0;
    const zo::BlendPose pose = Blend(*channel, *bone, total);
    EXPECT_FLOAT_EQ(total, 0.3f);
    EXPECT_EQ(pose.position, kB.position);
    EXPECT_EQ(pose.scale, kB.scale);
    blendtest::ExpectNear(pose.rotation, kB.rotation);
}

TEST(BlendMix, UnequalWeightsAndNestedSetsGiveTheWeightedMean)
{
    // a at 0.75 and b at 0.25 inside a set of weight 0.5: the set's pose is the 3:1
    // mean, and alone in the pose it is taken whole.
    auto bone = Bone({Still(kA), Still(kB)});
    auto set = SetOf(u"set", {Channel(u"a", 0, 0.75f), Channel(u"b", 1, 0.25f)});
    set->SetWeight(0.5f);
    float total = 0;
    const zo::BlendPose pose = Blend(*set, *bone, total);
    EXPECT_FLOAT_EQ(total, 0.5f);
    EXPECT_FLOAT_EQ(pose.position.x, 1.5f);
    EXPECT_FLOAT_EQ(pose.scale.z, 1.5f);
}

TEST(BlendMix, ChannelsWithoutAContributionAreSkipped)
{
    x::H<zo::AnimC> halfTrack(new zo::AnimC);   // no curves at all
    halfTrack->Reset();
    auto bone = Bone({Still(kA), halfTrack});
    bone->SetAnimWeight(0, 0.00005f);
    struct Case {
        const char* what;
        int32_t index;
        float weight;
    } cases[] = {
        {"no entry at the index", 5, 1},
        {"a negative index", -1, 1},
        {"entry without curves", 1, 1},
        {"weight times bone weight too small", 0, 1},
        {"no weight", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto channel = Channel(u"c", c.index, c.weight);
        float total = 0;
        const zo::BlendPose pose = Blend(*channel, *bone, total);
        EXPECT_EQ(total, 0);
        EXPECT_EQ(pose.scale, (V3{0, 0, 0}));
    }
    // A set whose children give nothing adds nothing, and a set without weight is not
    // asked.
    auto set = SetOf(u"set", {Channel(u"c", 5), nullptr});
    float total = 0;
    Blend(*set, *bone, total);
    EXPECT_EQ(total, 0);
    bone->SetAnimWeight(0, 1);
    auto silent = SetOf(u"set", {Channel(u"a", 0)});
    silent->SetWeight(0);
    Blend(*silent, *bone, total);
    EXPECT_EQ(total, 0);
}

TEST(BlendMix, TracksAreSampledAtTheChannelsPhase)
{
    // Over 2 s from A to B: phase 0.25 is half a second in, a quarter of the way.
    auto bone = Bone({blendtest::Track(kA, kB, 2)});
    auto channel = Channel(u"walk", 0);
    channel->SetPhase(0.25f);
    float total = 0;
    const zo::BlendPose pose = Blend(*channel, *bone, total);
    EXPECT_FLOAT_EQ(pose.position.x, 1.5f);
    EXPECT_FLOAT_EQ(pose.position.z, 4.5f);
    EXPECT_FLOAT_EQ(pose.scale.y, 1.5f);
}

// A priority set layers an upper-body channel (masked to the spine and what hangs from
// it) over a whole-body one.
TEST(BlendMix, PrioritySetGivesLaterChildrenWhatEarlierOnesLeft)
{
    x::H<zo::AnimBlender> blender(new zo::AnimBlender);
    x::H<zo::BonesSet> upper(new zo::BonesSet);
    upper->SetName(u"Upper");
    x::H<zo::Bone> spine(new zo::Bone);
    spine->SetName(u"Spine");
    spine->SetIncludeChildren(true);
    upper->GetBones().push_back(spine);
    blender->GetSets().push_back(upper);

    auto wave = Channel(u"Wave", 0);
    wave->SetSets(u"Upper");
    auto walk = Channel(u"Walk", 1);
    auto layers = SetOf<zo::AnimBlenderPriorityChannelSet>(u"Layers", {wave, walk});
    blender->SetRoot(x::H<zo::AnimBlenderChannel>(layers.GetPtr()));

    struct Case {
        const char16_t* path;
        float walkWeight;
        Pose expected;
    } cases[] = {
        {u"Root\\Spine\\Arm", 0, kA},
        {u"Root\\Leg", 1, kB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walkWeight);
        // The skeleton binds each track with the channel's weight for that bone.
        x::H<zo::CompoundAnimC> bone(new zo::CompoundAnimC);
        bone->AddAnim(Still(kA), wave->GetBoneWeight(*blender, c.path));
        bone->AddAnim(Still(kB), walk->GetBoneWeight(*blender, c.path));
        bone->SetBlender(blender);
        float total = 0;
        const zo::BlendPose pose = Blend(*layers, *bone, total);
        EXPECT_EQ(wave->GetWeight(), 1);
        EXPECT_EQ(walk->GetWeight(), c.walkWeight);
        EXPECT_EQ(total, 1);
        EXPECT_EQ(pose.position, c.expected.position);
        EXPECT_EQ(pose.scale, c.expected.scale);
        blendtest::ExpectNear(pose.rotation, c.expected.rotation);
    }
}

} // namespace
