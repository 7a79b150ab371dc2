/*
 * Checks the blending channels, the sets that drive child channels, the blender's debug text and
 * the bone masks. Time comes from the global zo::FrameTime, which the tests set before calling
 * Update; a channel then moves its phase by frame time over length and its weight by speed times
 * frame time. A set advances its own phase and hands it to the children that do not advance
 * themselves. Bone weights are found by going from the channel's set name through the blender's
 * sets to the path match of single bones.
 */
#include "BlendTestSupport.h"

#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/os/pfUtf8.h"

#include <cmath>

namespace {

using blendtest::Channel;
using blendtest::RecordingTextSink;
using blendtest::SetOf;

// The frame clock, driven by the test.
class BlendClock : public testing::Test {
protected:
    void TearDown() override { zo::FrameTime = saved_; }
    static void Frame(zo::AnimBlenderChannel& channel, float seconds)
    {
        zo::FrameTime = seconds;
        channel.Update();
    }

private:
    // Taken when the fixture is constructed, before the test body changes the global, and put back
    // in TearDown so that later tests see the old frame time.
    float saved_ = zo::FrameTime;
};

// The step is dt / length: 0.9 + 0.4 / 2 = 1.1 wraps to 0.1, or stops at 1 without cycle. Wrapping
// drops all whole passes, so 0.5 + 2.25 / 1 = 2.75 gives 0.75. A phase of exactly 1 is not wrapped
// to 0.
TEST_F(BlendClock, PhaseAdvancesWrapsOrStops)
{
    struct Case {
        const char* what;
        float phase, length, dt;
        bool cycle, playing, autoadvance;
        float expected;
    } cases[] = {
        {"wraps", 0.9f, 2, 0.4f, true, true, true, 0.1f},
        {"stops at the end", 0.9f, 2, 0.4f, false, true, true, 1.0f},
        {"exactly one stays", 0.5f, 2, 1.0f, true, true, true, 1.0f},
        {"no length, no advance", 0.3f, 0, 0.4f, true, true, true, 0.3f},
        {"a tiny length counts as none", 0.3f, 0.00005f, 0.4f, true, true, true, 0.3f},
        {"stopped", 0.3f, 2, 0.4f, true, false, true, 0.3f},
        {"driven by a set", 0.3f, 2, 0.4f, true, true, false, 0.3f},
        {"several passes in one frame", 0.5f, 1, 2.25f, true, true, true, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zo::AnimBlenderChannel channel;
        channel.SetPhase(c.phase);
        channel.SetLength(c.length);
        channel.SetCycle(c.cycle);
        if (!c.playing)
            channel.Stop();
        channel.SetAutoAdvance(c.autoadvance);
        Frame(channel, c.dt);
        EXPECT_NEAR(channel.GetPhase(), c.expected, 1e-6f);
        // The tolerance above would let 0.9999999 through, but an end phase has to be exactly 1.
        if (c.expected == 1.0f) {
            EXPECT_EQ(channel.GetPhase(), 1.0f);
        }
    }
}

TEST_F(BlendClock, HeldPhaseAndWeightLastOneUpdate)
{
    zo::AnimBlenderChannel channel;
    channel.SetLength(1);
    // The Now setters make the next Update leave the value alone, once. The first frame keeps 0.5,
    // the second adds 0.25 / 1.
    channel.SetPhaseNow(0.5f);
    Frame(channel, 0.25f);
    EXPECT_EQ(channel.GetPhase(), 0.5f);
    Frame(channel, 0.25f);
    EXPECT_EQ(channel.GetPhase(), 0.75f);

    channel.SetWeight(0);
    channel.SetTargetWeight(1);
    channel.SetTargetSpeed(2);
    Frame(channel, 0.1f);
    EXPECT_FLOAT_EQ(channel.GetWeight(), 0.2f);
    // The approach had reached 0 + 2 * 0.1 = 0.2. The held 0.5 replaces it for one update, and the
    // approach then goes on from there to 0.7.
    channel.SetWeightNow(0.5f);
    Frame(channel, 0.1f);
    EXPECT_EQ(channel.GetWeight(), 0.5f);
    Frame(channel, 0.1f);
    EXPECT_FLOAT_EQ(channel.GetWeight(), 0.7f);
}

TEST_F(BlendClock, WeightApproachesItsTargetAndStaysInRange)
{
    // The weight moves by speed * dt towards the target and is cut off there: 0.9 + 0.2 ends at 1.
    // With a negative speed the same step leads away, 0.5 - 0.2 = 0.3. The tiny speed would add
    // 0.000005, more than the tolerance, so the case does show that no step is taken.
    struct Case {
        const char* what;
        float weight, target, speed, dt, expected;
    } cases[] = {
        {"up", 0, 1, 2, 0.1f, 0.2f},
        {"down", 1, 0, 2, 0.1f, 0.8f},
        {"never past the target", 0.9f, 1, 2, 0.1f, 1},
        {"never below the target", 0.1f, 0, 2, 0.1f, 0},
        {"no speed, no approach", 0.5f, 1, 0.00005f, 0.1f, 0.5f},
        {"a negative speed moves away", 0.5f, 1, -2, 0.1f, 0.3f},
        {"at the target", 0.5f, 0.5f, 2, 0.1f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zo::AnimBlenderChannel channel;
        channel.SetWeight(c.weight);
        channel.SetTargetWeight(c.target);
        channel.SetTargetSpeed(c.speed);
        Frame(channel, c.dt);
        EXPECT_NEAR(channel.GetWeight(), c.expected, 1e-6f);
    }
    zo::AnimBlenderChannel clamped;
    for (float v : {-1.0f, 2.0f}) {
        clamped.SetWeight(v);
        clamped.SetTargetWeight(v);
        EXPECT_EQ(clamped.GetWeight(), v < 0 ? 0.0f : 1.0f);
        EXPECT_EQ(clamped.GetTargetWeight(), v < 0 ? 0.0f : 1.0f);
    }
}

TEST_F(BlendClock, SetDrivesItsChildrenAtTheirWeightedMeanLength)
{
    // The driven children a and b have weight 1 each, so the set's length is (1 * 1 + 1 * 3) / 2 =
    // 2 and its phase moves by 0.4 / 2 = 0.2. The length 10 of the free child must not enter this
    // mean.
    auto a = Channel(u"a", 0), b = Channel(u"b", 1), free = Channel(u"free", 2);
    a->SetLength(1);
    b->SetLength(3);
    a->SetAutoAdvance(false);
    b->SetAutoAdvance(false);
    free->SetLength(10);
    auto set = SetOf(u"set", {a, b, free});
    Frame(*set, 0.4f);
    EXPECT_FLOAT_EQ(set->GetPhase(), 0.4f * 2 / 4);
    EXPECT_EQ(a->GetPhase(), set->GetPhase());
    EXPECT_EQ(b->GetPhase(), set->GetPhase());
    // The one that advances itself runs at its own length; the driven ones did not
    // advance again in their own update.
    EXPECT_FLOAT_EQ(free->GetPhase(), 0.04f);

    // A child without weight is not synchronised and does not slow the set.
    b->SetWeight(0);
    // A phase far from the set's makes a wrong synchronisation visible. With only a left in the
    // mean, the length is 1 and the step 0.4.
    b->SetPhase(0.9f);
    Frame(*set, 0.4f);
    EXPECT_FLOAT_EQ(set->GetPhase(), 0.2f + 0.4f);
    EXPECT_EQ(b->GetPhase(), 0.9f);
}

TEST_F(BlendClock, SetWhoseDrivenChildrenHaveNoLengthStandsStill)
{
    // The mean length is 0 here, and dividing by it would put an infinite or undefined phase into
    // the set and its child. The child still takes over the set's 0.25, and the empty handle among
    // the children is skipped.
    auto a = Channel(u"a", 0);
    a->SetAutoAdvance(false);
    auto set = SetOf(u"set", {a, nullptr});
    set->SetPhase(0.25f);
    Frame(*set, 0.4f);
    EXPECT_EQ(set->GetPhase(), 0.25f);
    EXPECT_TRUE(std::isfinite(a->GetPhase()));
    EXPECT_EQ(a->GetPhase(), 0.25f);
}

TEST(BlendChannel, DebugLinesShowTheStateAndIndentTheTree)
{
    auto idle = Channel(u"Idle", 0, 0.5f);
    idle->SetLength(0);
    idle->Stop();
    // The name carries a format specifier on purpose: it must appear in the line as it is and not
    // be interpreted.
    auto walk = Channel(u"Walk%s", 1);
    walk->SetLength(2.5f);
    walk->SetAutoAdvance(false);
    auto set = SetOf(u"All", {idle, walk});
    set->SetTargetWeight(0.25f);
    set->SetPhase(0.3f);
    auto blender = blendtest::BlenderOver(x::H<zo::AnimBlenderChannel>(set.GetPtr()));

    RecordingTextSink font;
    float x = 10, y = 100;
    blender->DebugDraw(&font, x, y);
    // x comes back unchanged although children are drawn 20 further right per level. y grows by 14
    // for each line after the first and ends on the last line drawn, 100 + 2 * 14 = 128.
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 128);
    ASSERT_EQ(font.lines.size(), 3u);
    struct Expected {
        float x, y;
        const char* text;
    } expected[] = {
        {10, 100, "All     w=1.00   tw=0.25   p=0.30   l=0.00 aa p"},
        {30, 114, "Idle     w=0.50   tw=0.00   p=0.00   l=0.00 aa"},
        {30, 128, "Walk%s     w=1.00   tw=0.00   p=0.00   l=2.50 p"},
    };
    for (size_t i = 0; i < font.lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(font.lines[i].x, expected[i].x);
        EXPECT_EQ(font.lines[i].y, expected[i].y);
        EXPECT_EQ(pf::Utf16ToUtf8(font.lines[i].text), expected[i].text);
        EXPECT_EQ(font.lines[i].scale, 1);
        EXPECT_EQ(font.lines[i].colour, (x::Color4_<float>{1, 1, 0, 1}));
    }
    // The lines were recorded in yellow, yet the sink's own colour reads grey once the drawing is
    // done.
    EXPECT_EQ(font.colour, (x::Color4_<float>{0.5f, 0.5f, 0.5f, 1}));

    // No font, nothing drawn and nothing moved.
    blender->DebugDraw(nullptr, x, y);
    EXPECT_EQ(y, 128);
    zo::AnimBlender empty;
    empty.DebugDraw(&font, x, y);
    EXPECT_EQ(font.lines.size(), 3u);
}

TEST(BlendChannel, RandomStartPhasesComeFromTheSharedGenerator)
{
    // The second generator has the same seed and repeats the shared one's sequence. Each
    // expected.Next() below must therefore match exactly one draw by the code under test, in the
    // same order.
    x::Rand::Shared().Seed(7);
    x::Rand expected(7);
    zo::AnimBlenderChannel channel;
    channel.SetRndInitPhase(true);
    const float first = static_cast<float>(expected.Next()) / x::Rand::kMax;
    EXPECT_EQ(channel.GetPhase(), first);
    channel.SetRndInitPhase(true);   // on already: no new draw
    EXPECT_EQ(channel.GetPhase(), first);

    // Every copy draws a phase of its own; the flag travels.
    x::H<zo::AnimBlenderChannel> a(static_cast<zo::AnimBlenderChannel*>(channel.Clone()));
    x::H<zo::AnimBlenderChannel> b(static_cast<zo::AnimBlenderChannel*>(channel.Clone()));
    EXPECT_EQ(a->GetPhase(), static_cast<float>(expected.Next()) / x::Rand::kMax);
    EXPECT_EQ(b->GetPhase(), static_cast<float>(expected.Next()) / x::Rand::kMax);
    EXPECT_NE(a->GetPhase(), b->GetPhase());
    EXPECT_TRUE(a->GetRndInitPhase());

    // Off, and copies keep the phase.
    channel.SetRndInitPhase(false);
    channel.SetPhase(0.3f);
    x::H<zo::AnimBlenderChannel> c(static_cast<zo::AnimBlenderChannel*>(channel.Clone()));
    EXPECT_EQ(c->GetPhase(), 0.3f);
    // Equal states prove that switching the flag off, setting a phase and cloning without the flag
    // drew nothing more.
    EXPECT_EQ(x::Rand::Shared().GetState(), expected.GetState());
}

TEST(BlendChannel, CopiesDropTheHolds)
{
    // The plain TEST has no fixture to restore the global, so it is set back to 0 by hand at the
    // end.
    zo::FrameTime = 0.5f;
    zo::AnimBlenderChannel channel;
    channel.SetLength(1);
    channel.SetPhaseNow(0.25f);
    channel.SetTargetSpeed(1);
    channel.SetWeightNow(1);
    zo::AnimBlenderChannel copy(channel);
    copy.Update();
    // The copy is free to move at once: the phase goes to 0.25 + 0.5 / 1 and the weight from 1
    // down to 0.5, towards the default target of 0. The original still honours both holds in its
    // own update.
    EXPECT_EQ(copy.GetPhase(), 0.75f);
    EXPECT_EQ(copy.GetWeight(), 0.5f);
    channel.Update();
    EXPECT_EQ(channel.GetPhase(), 0.25f);
    EXPECT_EQ(channel.GetWeight(), 1.0f);
    zo::FrameTime = 0;
}

// A plain bone needs its name right after the last backslash, but only as a beginning, so ArmRest
// matches and a path without a backslash does not. With children included, the name may stand
// anywhere in the path, even inside LeftArm. Both forms heed upper and lower case.
TEST(BoneMask, MatchesTheLastPathComponentOrAnyWithChildren)
{
    struct Case {
        const char16_t* path;
        bool plain, withChildren;
    } cases[] = {
        {u"Root\\Arm", true, true},
        {u"Root\\Spine\\Arm", true, true},
        {u"Root\\ArmRest", true, true},
        {u"Root\\Arm\\Hand", false, true},
        {u"Arm", false, true},
        {u"Root\\LeftArm\\Hand", false, true},
        {u"Root\\LeftArm", false, true},
        {u"Root\\arm", false, false},
        {u"Root\\Leg", false, false},
        {u"", false, false},
    };
    zo::Bone plain, withChildren;
    plain.SetName(u"Arm");
    withChildren.SetName(u"Arm");
    withChildren.SetIncludeChildren(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.path));
        EXPECT_EQ(plain.Matches(c.path), c.plain);
        EXPECT_EQ(withChildren.Matches(c.path), c.withChildren);
    }
}

TEST(BoneMask, BlenderAsksTheSetsOfThatExactName)
{
    x::H<zo::BonesSet> upper(new zo::BonesSet), legs(new zo::BonesSet);
    upper->SetName(u"Upper");
    legs->SetName(u"Legs");
    x::H<zo::Bone> spine(new zo::Bone), leg(new zo::Bone);
    spine->SetName(u"Spine");
    spine->SetIncludeChildren(true);
    leg->SetName(u"Leg");
    // Empty handles, here among the bones and below among the sets, must be skipped by the search.
    upper->GetBones().push_back(nullptr);
    upper->GetBones().push_back(spine);
    legs->GetBones().push_back(leg);
    zo::AnimBlender blender;
    blender.GetSets().push_back(nullptr);
    blender.GetSets().push_back(upper);
    blender.GetSets().push_back(legs);

    EXPECT_TRUE(blender.IsBoneInSet(u"Upper", u"Root\\Spine\\Arm"));
    EXPECT_FALSE(blender.IsBoneInSet(u"upper", u"Root\\Spine\\Arm"));
    EXPECT_FALSE(blender.IsBoneInSet(u"Upper", u"Root\\LeftLeg"));
    EXPECT_TRUE(blender.IsBoneInSet(u"Legs", u"Root\\LegL"));

    zo::AnimBlenderChannel channel;
    // A channel that names no set affects the whole skeleton with weight 1. Once a set is named,
    // bones outside it get 0.
    EXPECT_EQ(channel.GetBoneWeight(blender, u"Root\\Anything"), 1.0f);
    channel.SetSets(u"Upper");
    EXPECT_EQ(channel.GetBoneWeight(blender, u"Root\\Spine"), 1.0f);
    EXPECT_EQ(channel.GetBoneWeight(blender, u"Root\\Hip"), 0.0f);
    // A name that no set bears matches no bone, so the channel loses its effect instead of falling
    // back to the whole skeleton.
    channel.SetSets(u"Nobody");
    EXPECT_EQ(channel.GetBoneWeight(blender, u"Root\\Spine"), 0.0f);
}

} // namespace
