/*
 * Checks ReduceKeys, which drops keys that the blend between their neighbours already gives
 * closely enough, and the log line it writes. The float table fixes the exact keys kept and the
 * exact text; the vector and rotation tests cover their own measures of deviation. Other curve
 * kinds must come through unchanged and silent, and the last test covers the Lerp helper.
 */
#include "AnimTestSupport.h"

#include "engine/anim/zoSplineAnim.h"
#include "tests/support/LogCapture.h"

#include <string>
#include <vector>

namespace {

using animtest::Keyed;
using V3 = x::Vector3_<float>;

// Reduces the keys to their times for comparison. In the float table each key's time equals its
// index, so the kept times can be read directly against the indexes in the log.
std::vector<float> Times(const std::vector<zo::AnimKey<float>>& keys)
{
    std::vector<float> times;
    for (const auto& key : keys)
        times.push_back(key.time);
    return times;
}

// The tolerance is a share of the range of values, and the log prints the product: for the peak,
// 0.1 * 5 = 0.5. The chord from key 0 to key 2 lies at 0, so the middle key is 5 away and stays.
// With fewer than three keys there is nothing between the ends to drop, and the log gives the
// count instead.
TEST(AnimReduction, FloatCurveTable)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> keys;
        float tolerance;
        std::vector<float> keptTimes;
        std::u16string log;
    } cases[] = {
        {"two keys", {{0, 0}, {1, 5}}, 0.1f, {0, 1},
         u"LinearAnim<x::Float>::ReduceKeys(). Keys are not reduced: count of keys is 2"},
        {"no keys", {}, 0.1f, {}, u"LinearAnim<x::Float>::ReduceKeys(). Keys are not reduced: count of keys is 0"},
        {"on the line, tolerance 0", {{0, 0}, {1, 1}, {2, 2}}, 0, {0, 2},
         u"LinearAnim<x::Float>::ReduceKeys(0.000000). Keys that are not reduce: 0, 2"},
        {"peak stays", {{0, 0}, {1, 5}, {2, 0}}, 0.1f, {0, 1, 2},
         u"LinearAnim<x::Float>::ReduceKeys(0.500000). Keys that are not reduce: 0, 1, 2"},
        {"flat", {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, 0, {0, 3},
         u"LinearAnim<x::Float>::ReduceKeys(0.000000). Keys that are not reduce: 0, 3"},
        {"below the range threshold", {{0, 0}, {1, 0.00005f}, {2, 0}}, 0, {0, 2},
         u"LinearAnim<x::Float>::ReduceKeys(0.000000). Keys that are not reduce: 0, 2"},
        // Five keys spanning 10, tolerance 0.01: only the tip of the tent leaves the chord.
        {"five keys", {{0, 0}, {1, 5}, {2, 10}, {3, 5}, {4, 0}}, 0.01f, {0, 2, 4},
         u"LinearAnim<x::Float>::ReduceKeys(0.100000). Keys that are not reduce: 0, 2, 4"},
        // Key 1 alone deviates by exactly tol and is dropped; with key 2 the sum passes it.
        {"slow drift", {{0, 0}, {1, 0.4f}, {2, 0.4f}, {3, 0.4f}, {4, 0.4f}, {5, 0.4f}, {6, 0.4f}, {7, 0.4f}}, 0.5f,
         {0, 2, 7}, u"LinearAnim<x::Float>::ReduceKeys(0.200000). Keys that are not reduce: 0, 2, 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zo::LinearAnim<float> curve;
        for (const auto& [time, value] : c.keys) {
            curve.keys.emplace_back();
            curve.keys.back().time = time;
            curve.keys.back().value = value;
        }
        // Capturing starts right before the call, so the count of one line covers ReduceKeys
        // alone.
        test::LogCapture log;
        curve.ReduceKeys(c.tolerance);
        EXPECT_EQ(Times(curve.keys), c.keptTimes);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], c.log);
    }
}

TEST(AnimReduction, Vector3CurveCountsTinyDeviationsAsNothing)
{
    zo::LinearAnim<V3> curve;
    // Key 1 is off the line by about 0.0000005 in z and is dropped even with tolerance 0. Key 3
    // stays because y falls from 3 to 0 after it, which makes it a corner.
    const V3 values[] = {{0, 0, 0}, {1, 1, 1.0000005f}, {2, 2, 2}, {3, 3, 3}, {4, 0, 4}};
    for (int i = 0; i < 5; ++i) {
        curve.keys.emplace_back();
        curve.keys.back().time = static_cast<float>(i);
        curve.keys.back().value = values[i];
    }
    test::LogCapture log;
    curve.ReduceKeys(0);
    ASSERT_EQ(curve.keys.size(), 3u);
    EXPECT_EQ(curve.keys[1].value, (V3{3, 3, 3}));
    ASSERT_EQ(log.Lines().size(), 1u);
    // Only the text around the printed tolerance is compared, so that number is left open here.
    EXPECT_EQ(log.Lines()[0].substr(0, 30), u"LinearAnim<x::Vector3>::Reduce");
    EXPECT_NE(log.Lines()[0].find(u"). Keys that are not reduce: 0, 3, 4"), std::u16string::npos);
}

TEST(AnimReduction, QuatCurveDropsKeysOnTheArc)
{
    zo::QuatAnim curve;
    x::Quat a{0, 0, 0, 1}, b{0, 1, 0, 0};
    for (int i = 0; i <= 4; ++i) {
        curve.keys.emplace_back();
        curve.keys.back().time = static_cast<float>(i);
        x::Quat::Slerp(curve.keys.back().value, a, b, i / 4.0f);
    }
    // The other keys lie on one arc from a to b, so this one must survive. The checks ask for it
    // and both ends, and leave open how many of its neighbours stay.
    curve.keys[2].value = {0, 0, 1, 0};   // far off the arc
    test::LogCapture log;
    curve.ReduceKeys(0.01f);
    ASSERT_EQ(log.Lines().size(), 1u);
    // The 0 after the bracket begins the printed tolerance and tells this line from the refusal,
    // which has empty brackets.
    EXPECT_EQ(log.Lines()[0].substr(0, 22), u"QuatAnim::ReduceKeys(0");
    ASSERT_GE(curve.keys.size(), 3u);
    EXPECT_EQ(curve.keys.front().time, 0);
    EXPECT_EQ(curve.keys.back().time, 4);
    bool keptTwo = false;
    for (const auto& key : curve.keys)
        keptTwo = keptTwo || key.time == 2;
    EXPECT_TRUE(keptTwo);

    zo::QuatAnim pair;
    pair.keys.resize(2);
    // Without clearing, the line from the first reduction would still be counted.
    log.Clear();
    pair.ReduceKeys(0.1f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], u"QuatAnim::ReduceKeys(). Keys are not reduced: count of keys is 2");
}

TEST(AnimReduction, OtherCurvesNeitherChangeNorLog)
{
    // The middle keys at 1 lie exactly between equal neighbours and would go if these kinds were
    // reduced, so unchanged counts show that the call does nothing.
    auto ints = Keyed<zo::LinearAnim<int32_t>, int32_t>({{0, 0}, {1, 0}, {2, 0}, {3, 9}});
    auto bezier = Keyed<zo::BezierAnim<float>, float>({{0, 0}, {1, 0}, {2, 0}});
    auto step = Keyed<zo::BoolAnim<float>, float>({{0, 0}, {1, 0}, {2, 0}});
    test::LogCapture log;
    ints->ReduceKeys(0.5f);
    bezier->ReduceKeys(0.5f);
    step->ReduceKeys(0.5f);
    EXPECT_EQ(ints->keys.size(), 4u);
    EXPECT_EQ(bezier->keys.size(), 3u);
    EXPECT_EQ(step->keys.size(), 3u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AnimReduction, LerpExtrapolates)
{
    const V3 a{0, 0, 0}, b{2, 4, 6};
    EXPECT_EQ(x::Lerp(a, b, 0.5f), (V3{1, 2, 3}));
    // The factor is not clamped: 2 goes as far again beyond b. Factor 0 gives the first argument
    // exactly.
    EXPECT_EQ(x::Lerp(a, b, 2.0f), (V3{4, 8, 12}));
    EXPECT_EQ(x::Lerp(b, a, 0.0f), b);
}

} // namespace
