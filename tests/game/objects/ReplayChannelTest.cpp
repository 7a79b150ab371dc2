// Replay channels on a node and on a blender: recording thinned to the interval and
// stamped with the summed frame times, playing on, between and past the keys, backwards
// and inside the dead band, the rotation interpolated on the sphere and the scale taken
// from the rows, phases wrapping forward between keys, keys with fewer samples than the
// blender has channels, the held frame, and channels without a target.
#include "tests/game/objects/ReplayFixtures.h"

#include "base/xMath.h"
#include "base/xMatrix.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoNode.h"
#include "game/objects/replay_channel.h"
#include "tests/support/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using replaytest::Bytes;
using V3 = x::Vector3_<float>;

// A turn about y by the angle, the rows scaled, then the translation.
x::Matrix4x4 ReplayPose(float degrees, V3 scale, V3 position)
{
    x::Matrix4x4 m;
    m.SetRotationY(degrees * x::kPi / 180);
    const float factors[3] = {scale.x, scale.y, scale.z};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[row][column] *= factors[row];
    m.m[3][0] = position.x, m.m[3][1] = position.y, m.m[3][2] = position.z;
    return m;
}

x::H<zo::Node> ReplayNode()
{
    x::H<zo::Node> node(new zo::Node);
    node->SetControl(new zo::MatrixC);
    return node;
}

// Three keys recorded a tenth of a second apart from a node put in three poses.
struct RecordedWalk {
    RecordedWalk()
    {
        channel->SetTarget(node.GetPtr());
        for (const x::Matrix4x4& pose : poses) {
            node->GetControl()->SetMatrix(pose);
            channel->Record(0.1f);
        }
    }
    float Time(size_t key) const { return channel->GetTrack().GetKeys().at(key).time; }
    x::Matrix4x4 Now() const { return node->GetControl()->GetMatrix(); }

    const x::Matrix4x4 poses[3] = {ReplayPose(0, {1, 1, 1}, {0, 0, 0}), ReplayPose(90, {2, 1, 1}, {2, 4, 0}),
                                   ReplayPose(180, {1, 1, 3}, {4, 0, 0})};
    x::H<zo::Node> node = ReplayNode();
    x::H<zo::TransformReplayChannel> channel{new zo::TransformReplayChannel};
};

TEST(TransformReplay, RecordingAtFiftyFramesKeepsAboutEveryFifthStampedWithTheSummedTimes)
{
    x::H<zo::Node> node = ReplayNode();
    x::H<zo::TransformReplayChannel> channel(new zo::TransformReplayChannel);
    channel->SetTarget(node.GetPtr());
    const auto& keys = channel->GetTrack().GetKeys();
    double sum = 0;
    int lastKeyFrame = -1;
    for (int frame = 0; frame < 100; ++frame) {
        node->GetControl()->SetMatrix(ReplayPose(0, {1, 1, 1}, {float(frame), 0, 0}));
        const size_t before = keys.size();
        channel->Record(0.02f);
        sum += 0.02f;
        if (keys.size() == before)
            continue;
        SCOPED_TRACE(frame);
        ASSERT_EQ(keys.size(), before + 1);
        // The key holds the pose of the frame that made it, at the time summed so far.
        EXPECT_NEAR(keys.back().time, sum, 1e-5);
        EXPECT_EQ(keys.back().position.x, float(frame));
        const int gap = frame - lastKeyFrame;
        EXPECT_TRUE(gap == 5 || gap == 6) << gap;
        lastKeyFrame = frame;
    }
    EXPECT_GE(keys.size(), 16u);
    EXPECT_LE(keys.size(), 20u);
    // Recording never moves the play position.
    EXPECT_EQ(channel->GetTrack().GetCurrent(), zo::TransformReplayChannel::Track::kNone);
}

TEST(TransformReplay, SamplesTakeTheRotationAndTheRowLengthsAndPlayRebuildsThePose)
{
    RecordedWalk walk;
    const auto& keys = walk.channel->GetTrack().GetKeys();
    ASSERT_EQ(keys.size(), 3u);
    test::ExpectNear(keys[1].scale, {2, 1, 1});
    test::ExpectNear(keys[1].position, {2, 4, 0});
    // 90 degrees about y.
    EXPECT_NEAR(std::fabs(keys[1].rotation.y), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(keys[1].rotation.w), std::sqrt(0.5f), 1e-5f);

    struct Case {
        const char* what;
        float at;   // seek time: a key's time plus this fraction of the next gap
        size_t key;
        x::Matrix4x4 pose;
    } cases[] = {
        {"on the first key", 0, 0, walk.poses[0]},
        {"on the second key", 0, 1, walk.poses[1]},
        // Halfway the turn is 45 degrees, not the lerp of the two quaternions, and the
        // scale and position are halfway too.
        {"halfway to the second", 0.5f, 0, ReplayPose(45, {1.5f, 1, 1}, {1, 2, 0})},
        {"a quarter past the second", 0.25f, 1, ReplayPose(112.5f, {1.75f, 1, 1.5f}, {2.5f, 3, 0})},
        {"before the first key", -0.5f, 0, walk.poses[0]},
        {"past the last key", 3, 2, walk.poses[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        walk.channel->Seek(walk.Time(c.key) + c.at * 0.1f);
        walk.node->GetControl()->SetMatrix(x::Matrix4x4());
        walk.channel->Play(0);
        test::ExpectNear(walk.Now(), c.pose, 1e-4f);
    }
}

TEST(TransformReplay, PlayStepsTheCurrentKeyBothWaysAndHoldsItInsideTheDeadBand)
{
    RecordedWalk walk;
    const zo::TransformReplayChannel::Track& track = walk.channel->GetTrack();
    walk.channel->Seek(0);
    EXPECT_EQ(track.GetCurrent(), 0u);
    struct Step {
        float dt;
        size_t current;
    } steps[] = {
        {0.15f, 0},      // 0.15: between the first two
        {0.1f, 1},       // 0.25
        {0.5f, 2},       // 0.75: past the last, held there
        {0.5f, 2},       // 1.25
        {-1.0f, 1},      // 0.25: backwards, one key back
        {-0.1f, 0},      // 0.15
        {-0.5f, 0},      // -0.35: the first key is never left backwards
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dt);
        walk.channel->Play(s.dt);
        EXPECT_EQ(track.GetCurrent(), s.current);
    }
    EXPECT_NEAR(track.GetClock(), -0.35f, 1e-5f);
    // Past the last key its pose holds.
    walk.channel->Play(2);
    test::ExpectNear(walk.Now(), walk.poses[2], 1e-4f);

    // Just short of the second key, steps of a twentieth of a millisecond do not move
    // the current key even once the clock has passed the key; a longer one does.
    walk.channel->Seek(walk.Time(1) - 0.00002f);
    walk.channel->Play(0.00005f);
    walk.channel->Play(-0.00001f);
    walk.channel->Play(0.00005f);
    EXPECT_EQ(track.GetCurrent(), 0u);
    EXPECT_GT(track.GetClock(), walk.Time(1));
    walk.channel->Play(0.001f);
    EXPECT_EQ(track.GetCurrent(), 1u);
}

TEST(TransformReplay, ChannelsWithoutTargetControllerOrKeysChangeNothing)
{
    x::H<zo::TransformReplayChannel> channel(new zo::TransformReplayChannel);
    x::H<zo::AnimBlender> blender = replaytest::ThreeChannelBlender();
    // Another class of target leaves the channel unbound.
    channel->SetTarget(blender.GetPtr());
    EXPECT_EQ(channel->GetTarget(), nullptr);
    channel->Record(1);
    EXPECT_TRUE(channel->GetTrack().GetKeys().empty());
    EXPECT_EQ(channel->GetTrack().GetAccumulated(), 0);

    // A node without controller is kept as target but neither recorded nor played.
    x::H<zo::Node> bare(new zo::Node);
    channel->SetTarget(bare.GetPtr());
    EXPECT_EQ(channel->GetTarget(), bare.GetPtr());
    channel->Record(1);
    EXPECT_TRUE(channel->GetTrack().GetKeys().empty());

    // An empty track plays nothing; without a key the seek finds none.
    x::H<zo::Node> node = ReplayNode();
    node->GetControl()->SetMatrix(ReplayPose(30, {1, 2, 3}, {4, 5, 6}));
    channel->SetTarget(node.GetPtr());
    channel->Seek(1);
    channel->Play(0.5f);
    EXPECT_EQ(channel->GetTrack().GetCurrent(), zo::TransformReplayChannel::Track::kNone);
    test::ExpectNear(node->GetControl()->GetMatrix(), ReplayPose(30, {1, 2, 3}, {4, 5, 6}), 1e-6f);

    // Clear drops the keys and the clock, keeps the interval and the time accumulated.
    RecordedWalk walk;
    walk.channel->Record(0.04f);
    walk.channel->Seek(0.2f);
    walk.channel->Clear();
    EXPECT_TRUE(walk.channel->GetTrack().GetKeys().empty());
    EXPECT_EQ(walk.channel->GetTrack().GetClock(), 0);
    EXPECT_EQ(walk.channel->GetTrack().GetCurrent(), zo::TransformReplayChannel::Track::kNone);
    EXPECT_FLOAT_EQ(walk.channel->GetTrack().GetAccumulated(), 0.04f);
}

class BlenderReplay : public ::testing::Test {
protected:
    void SetUp() override { channel->SetTarget(blender.GetPtr()); }
    void TearDown() override { zo::FrameTime = 0; }

    zo::AnimBlenderChannel* At(size_t i) const { return blender->GetChannelList().at(i).GetPtr(); }
    // A track of two keys at 0 and 1 s, read from its binary form.
    void TwoKeys(std::initializer_list<std::pair<float, float>> first, std::initializer_list<std::pair<float, float>> second)
    {
        test::SffBuilder b = replaytest::Form();
        b.Float(0).PackedCount(2);
        for (const auto* key : {&first, &second}) {
            b.Float(key == &first ? 0.0f : 1.0f).PackedCount(static_cast<uint32_t>(key->size()));
            for (const auto& [weight, phase] : *key)
                b.Floats({weight, phase});
        }
        b.Floats({0.1f, 0});
        replaytest::ReadInto(*channel, replaytest::FormBytes(b));
    }

    x::H<zo::AnimBlender> blender = replaytest::ThreeChannelBlender();
    x::H<zo::AnimBlenderReplayChannel> channel{new zo::AnimBlenderReplayChannel};
};

TEST_F(BlenderReplay, RecordsEveryChannelsWeightAndPhaseInListOrder)
{
    for (size_t i = 0; i < 4; ++i) {
        At(i)->SetWeight(0.1f * float(i + 1));
        At(i)->SetPhase(0.2f * float(i));
    }
    channel->Record(0.06f);
    channel->Record(0.06f);
    const auto& keys = channel->GetTrack().GetKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_FLOAT_EQ(keys[0].time, 0.12f);
    ASSERT_EQ(keys[0].samples.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(keys[0].samples[i].first, 0.1f * float(i + 1));
        EXPECT_FLOAT_EQ(keys[0].samples[i].second, 0.2f * float(i));
    }
    channel->SetTarget(ReplayNode().GetPtr());
    EXPECT_EQ(channel->GetTarget(), nullptr);
}

TEST_F(BlenderReplay, PhasesInterpolateForwardAcrossTheWrapAndWeightsAlongTheLine)
{
    TwoKeys({{0, 0.2f}, {0, 0.9f}, {1, 0.25f}, {0.5f, 0.5f}}, {{1, 0.4f}, {1, 0.1f}, {0, 0.25f}, {0.5f, 0.3f}});
    struct Case {
        float at;
        float weights[4];
        float phases[4];
    } cases[] = {
        // 0.9 to 0.1 runs forward through 1: halfway is 0.0, never 0.5; equal phases stay.
        // Any fall from one key to the next counts as such a wrap (0.5 to 0.3).
        {0.5f, {0.5f, 0.5f, 0.5f, 0.5f}, {0.3f, 0.0f, 0.25f, 0.9f}},
        {0.25f, {0.25f, 0.25f, 0.75f, 0.5f}, {0.25f, 0.95f, 0.25f, 0.7f}},
        {0.75f, {0.75f, 0.75f, 0.25f, 0.5f}, {0.35f, 0.05f, 0.25f, 0.1f}},
        {1.0f, {1, 1, 0, 0.5f}, {0.4f, 0.1f, 0.25f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        channel->Seek(c.at);
        channel->Play(0);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(At(i)->GetWeight(), c.weights[i], 1e-5f) << i;
            EXPECT_NEAR(At(i)->GetPhase(), c.phases[i], 1e-5f) << i;
        }
    }
    // Exactly halfway the wrapped phase is 0.0 itself.
    channel->Seek(0.5f);
    channel->Play(0);
    EXPECT_EQ(At(1)->GetPhase(), 0.0f);
}

TEST_F(BlenderReplay, KeysWithFewerSamplesDriveOnlyTheChannelsAllThreeCover)
{
    for (size_t i = 0; i < 4; ++i) {
        At(i)->SetWeight(0.3f);
        At(i)->SetPhase(0.6f);
    }
    // The first key covers three channels, the second two: two are driven.
    TwoKeys({{1, 0.1f}, {1, 0.1f}, {1, 0.1f}}, {{0, 0.3f}, {0, 0.3f}});
    channel->Seek(0.5f);
    channel->Play(0);
    const float weights[4] = {0.5f, 0.5f, 0.3f, 0.3f};
    const float phases[4] = {0.2f, 0.2f, 0.6f, 0.6f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(At(i)->GetWeight(), weights[i], 1e-6f) << i;
        EXPECT_NEAR(At(i)->GetPhase(), phases[i], 1e-6f) << i;
    }
}

TEST_F(BlenderReplay, ThePlayedFrameKeepsTheChannelsFromMovingThemselves)
{
    zo::AnimBlenderChannel* walk = At(2);
    walk->SetLength(2);
    walk->SetTargetWeight(0);
    walk->SetTargetSpeed(10);
    TwoKeys({{0, 0}, {0, 0}, {1, 0.5f}, {0, 0}}, {{0, 0}, {0, 0}, {1, 0.7f}, {0, 0}});
    channel->Seek(0.5f);
    channel->Play(0);
    ASSERT_NEAR(walk->GetPhase(), 0.6f, 1e-6f);
    zo::FrameTime = 0.5f;
    blender->Update();
    EXPECT_NEAR(walk->GetPhase(), 0.6f, 1e-6f);
    EXPECT_EQ(walk->GetWeight(), 1.0f);
    // The next frame is the channel's own again.
    blender->Update();
    EXPECT_NEAR(walk->GetPhase(), 0.85f, 1e-6f);
    EXPECT_LT(walk->GetWeight(), 1.0f);
}

} // namespace
