/*
 * Steps zo::AnimControl through frames of known length and checks the value, time, current index
 * and playing state it reports. A control holds its curves by handle and, rotations aside, gives
 * the curve's value plus an offset. Its time moves on when the value is read or the offset is set
 * in a new frame, so the usual order is Play, Frame, then a read. The fixture's curve rises by 5
 * per second for 2 s, from which the expected numbers follow.
 */
#include "AnimTestSupport.h"

#include "engine/anim/zoSinAnim.h"

#include <vector>

namespace {

using animtest::Keyed;

class AnimControlTest : public animtest::FrameTest {
protected:
    // A control with one linear curve from (0 s, 0) to (2 s, 10) and offset 5.
    void SetUp() override
    {
        FrameTest::SetUp();
        curve = Keyed<zo::LinearAnim<float>, float>({{0, 0}, {2, 10}});
        control.GetAnims().push_back(curve);
        control.SetOffset(5);
    }

    // The value after each frame of the given length.
    std::vector<float> Run(int frames, float seconds = 0.5f)
    {
        std::vector<float> values;
        for (int i = 0; i < frames; ++i) {
            // One read must follow each frame, because the read is what advances the control;
            // several frames before a single read would add only the last one's length.
            Frame(seconds);
            values.push_back(control.GetValue());
        }
        return values;
    }

    // Handle to the very object in the control's list, so a flag set through it changes how the
    // control plays.
    x::H<zo::LinearAnim<float>> curve;
    zo::AnimControl<float> control;
};

TEST_F(AnimControlTest, PlaysOnceToTheEndPlusOffset)
{
    control.Play(0);
    EXPECT_EQ(control.GetValue(), 5);
    // Half a second adds 2.5 to the offset of 5. The fourth frame brings the time to exactly 2 s,
    // which already counts as the end.
    EXPECT_EQ(Run(3), (std::vector<float>{7.5f, 10, 12.5f}));
    EXPECT_TRUE(control.IsPlaying());
    EXPECT_EQ(Run(1), (std::vector<float>{15}));
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_EQ(control.GetCurrentAnim(), -1);
    EXPECT_EQ(Run(2), (std::vector<float>{15, 15}));   // holds its end value
    EXPECT_EQ(control.GetTime(), 0);
}

TEST_F(AnimControlTest, UpdateOffsetMakesTheEndTheNewBase)
{
    // With this flag the end value 15 replaces the offset, so the second run starts at 15 + 0 and
    // ends at 15 + 10 = 25.
    curve->SetUpdateOffset(true);
    control.Play(0);
    Run(4);
    EXPECT_EQ(control.GetValue(), 15);
    EXPECT_EQ(control.GetOffset(), 15);
    control.Play(0);
    EXPECT_EQ(control.GetValue(), 15);
    EXPECT_EQ(Run(4).back(), 25);
}

TEST_F(AnimControlTest, CyclingWrapsOneLength)
{
    curve->SetCycle(true);
    control.Play(0);
    // Five frames make 2.5 s; taking off one length of 2 s leaves 0.5 s, so the value is 5 + 2.5.
    EXPECT_EQ(Run(5).back(), 7.5f);   // 2.5 s played
    EXPECT_EQ(control.GetTime(), 0.5f);
    EXPECT_TRUE(control.IsPlaying());
}

TEST_F(AnimControlTest, PlaybackSpeed)
{
    // Each 0.5 s frame now counts as 1 s of curve time, so two frames reach the end.
    control.SetPlaybackSpeed(2);
    control.Play(0);
    EXPECT_EQ(Run(2), (std::vector<float>{10, 15}));
    EXPECT_FALSE(control.IsPlaying());

    control.SetPlaybackSpeed(-1);
    control.Play(0);
    EXPECT_EQ(Run(1), (std::vector<float>{5}));   // time -0.5: ends at once, clamped to the start
    EXPECT_FALSE(control.IsPlaying());

    // Cycling carries the time -0.5 round to 1.5 instead of ending the curve; there it gives 7.5,
    // plus the offset 5.
    curve->SetCycle(true);
    control.Play(0);
    Frame(0.5f);
    EXPECT_TRUE(control.IsPlaying());
    EXPECT_EQ(control.GetTime(), 1.5f);   // L - 0.5
    EXPECT_EQ(control.GetValue(), 12.5f);

    control.SetPlaybackSpeed(0);
    curve->SetCycle(false);
    control.Play(0);
    Frame(0.5f);
    EXPECT_FALSE(control.IsPlaying());   // standing at 0 ends a curve that does not cycle
}

TEST_F(AnimControlTest, RestAnimStartsWhenNothingPlays)
{
    auto rest = Keyed<zo::LinearAnim<float>, float>({{0, 100}, {1, 200}});
    control.GetAnims().push_back(rest);
    // The first update only starts the rest curve and does not add its own 0.5 s. That gives 100 +
    // 5, then 150 + 5 and 200 + 5.
    control.SetRestAnim(1);
    Frame(0.5f);
    EXPECT_EQ(control.GetValue(), 105);   // started from time 0 by this update
    EXPECT_EQ(control.GetCurrentAnim(), 1);
    EXPECT_EQ(Run(2), (std::vector<float>{155, 205}));   // ended
    EXPECT_FALSE(control.IsPlaying());
    Frame(0.5f);
    EXPECT_EQ(control.GetValue(), 105);   // started again
    EXPECT_EQ(control.GetCurrentAnim(), 1);
}

TEST_F(AnimControlTest, ReadsInOneFrameAdvanceOnce)
{
    control.Play(0);
    Frame(0.5f);
    EXPECT_EQ(control.GetValue(), 7.5f);
    EXPECT_EQ(control.GetValue(), 7.5f);
    EXPECT_EQ(control.GetValue(), 7.5f);
    EXPECT_TRUE(control.IsPlaying());
    EXPECT_EQ(control.GetTime(), 0.5f);
    // Frames nobody reads do not advance it: the next read adds only its own frame.
    Frame(0.5f);
    // The time goes from 0.5 to 1.0, giving 5 + 5; had both frames counted, it would be 1.5 and
    // the value 12.5.
    Frame(0.5f);
    EXPECT_EQ(control.GetValue(), 10);
}

TEST_F(AnimControlTest, WithoutProgramNothingAdvances)
{
    control.Play(0);
    // Without a program a new frame moves neither time nor value, yet the playing state stays
    // until Stop.
    StopProgram();
    Frame(0.5f);
    EXPECT_EQ(control.GetValue(), 5);
    EXPECT_TRUE(control.IsPlaying());
    control.Stop();
    EXPECT_EQ(control.GetValue(), 5);
    EXPECT_FALSE(control.IsPlaying());
}

TEST_F(AnimControlTest, OffsetAndTimeAccessors)
{
    control.SetOffset(3);   // idle: the value follows at once
    EXPECT_EQ(control.GetValue(), 3);

    control.Play(0);
    Frame(0.5f);
    // The curve stands at 2.5 after this frame, so the new offset gives 2.5 + 1.
    control.SetOffset(1);   // not yet advanced this frame: advances now with the new offset
    EXPECT_EQ(control.GetValue(), 3.5f);
    control.SetOffset(0);   // already advanced: the value waits for the next frame
    EXPECT_EQ(control.GetValue(), 3.5f);
    Frame(0.5f);
    EXPECT_EQ(control.GetValue(), 5);

    struct Case {
        float in, stored;
    } cases[] = {{2.5f, 1}, {-3, 0}, {-0.5f, 0}, {0.25f, 0.25f}};
    // While a curve plays, the setter clamps into 0 to 1, not to the curve's length of 2 s.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        control.SetTimeProperty(c.in);
        EXPECT_EQ(control.GetTime(), c.stored);
    }
    control.Stop();
    control.SetTimeProperty(0.75f);
    EXPECT_EQ(control.GetTime(), 0);   // nothing plays
}

TEST_F(AnimControlTest, PlayOfNoCurveChangesNothing)
{
    control.GetAnims().push_back(nullptr);
    control.GetAnims().push_back(Keyed<zo::LinearAnim<float>, float>({{0, 1}, {1, 2}}));
    control.Play(0);
    Frame(0.5f);
    EXPECT_EQ(control.GetValue(), 7.5f);
    // Past the end, an empty entry, negative, and one past the last of three entries: each leaves
    // curve 0 playing.
    for (int32_t index : {7, 1, -1, 3}) {
        SCOPED_TRACE(index);
        control.Play(index);
        EXPECT_EQ(control.GetCurrentAnim(), 0);
    }
    // An entry emptied while it plays stops the control at the next update.
    control.GetAnims()[0] = nullptr;
    Frame(0.5f);
    EXPECT_FALSE(control.IsPlaying());
}

TEST_F(AnimControlTest, CurveWithNothingToGiveAddsTheOffsetOnce)
{
    x::H<zo::LinearAnim<float>> empty(new zo::LinearAnim<float>);
    empty->SetCycle(true);
    x::H<zo::SinAnim<float>> still(new zo::SinAnim<float>);
    still->period = 0;
    // Neither curve writes a value: one has no keys, the other a zero period. The result must stay
    // 5 on each frame and not climb by the offset to 10, 15 and so on.
    control.GetAnims() = {empty, still};
    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        control.Play(index);
        EXPECT_EQ(control.GetValue(), 5);
        EXPECT_EQ(Run(4), (std::vector<float>{5, 5, 5, 5}));
    }
}

TEST_F(AnimControlTest, CopiesShareCurvesButNotSpeed)
{
    control.SetPlaybackSpeed(3);
    control.Play(0);
    zo::AnimControl<float> copy(control);
    // The copy takes over the curves, the offset and the current index, but starts with speed 1
    // and frame number 0. Assignment likewise leaves the target's own speed alone.
    EXPECT_EQ(copy.GetPlaybackSpeed(), 1);
    EXPECT_EQ(copy.GetCurrentAnim(), 0);
    EXPECT_EQ(copy.GetFrameNumber(), 0);
    copy.SetCycle(true);
    EXPECT_TRUE(curve->GetCycle());

    zo::AnimControl<float> target;
    target.SetPlaybackSpeed(0.5f);
    target = control;
    EXPECT_EQ(target.GetPlaybackSpeed(), 0.5f);
    EXPECT_EQ(target.GetAnims().size(), 1u);
    EXPECT_EQ(target.GetOffset(), 5);
}

TEST_F(AnimControlTest, RotationIgnoresItsOffset)
{
    zo::AnimControl<x::Quat> rotation;
    x::H<zo::QuatAnim> turn(new zo::QuatAnim);
    turn->keys.resize(2);
    turn->keys[0].value = {0, 0, 0, 1};
    turn->keys[1].time = 1;
    turn->keys[1].value = {0, 1, 0, 0};
    rotation.GetAnims().push_back(turn);
    rotation.SetOffset({0, 0, 0, 1});
    rotation.Play(0);
    Frame(0.5f);
    x::Quat expected;
    x::Quat::Slerp(expected, turn->keys[0].value, turn->keys[1].value, 0.5f);
    // The result is the bare Slerp; adding the offset per component would raise w by 1. Once
    // stopped, the control gives the offset itself.
    EXPECT_EQ(rotation.GetValue(), expected);
    rotation.Stop();
    EXPECT_EQ(rotation.GetValue(), (x::Quat{0, 0, 0, 1}));
}

TEST_F(AnimControlTest, VectorControlAddsPerComponent)
{
    using V3 = x::Vector3_<float>;
    zo::AnimControl<V3> position;
    position.GetAnims().push_back(Keyed<zo::LinearAnim<V3>, V3>({{0, {0, 0, 0}}, {1, {2, 4, 6}}}));
    position.SetOffset({1, 1, 1});
    position.Play(0);
    Frame(0.5f);
    EXPECT_EQ(position.GetValue(), (V3{2, 3, 4}));
}

} // namespace
