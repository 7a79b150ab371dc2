/*
 * Checks the curve classes on their own, without a control: kind ids, flags, factories, cloning
 * and the value each class gives at a time. Keyed builds a curve from pairs of time and value, and
 * At evaluates it, optionally with a starting output that shows whether the curve wrote anything.
 * The sampled times lie before, on, between and after the keys, since the ends and keys that share
 * a time follow rules of their own.
 */
#include "AnimTestSupport.h"

#include "engine/anim/zoAnimFactory.h"
#include "platform/os/pfUtf8.h"

#include <cmath>
#include <cstring>

namespace {

using animtest::At;
using animtest::Keyed;
using V3 = x::Vector3_<float>;

// The two base templates, KeyAnim and CubicSplineAnim, share id 0, while the concrete classes have
// ids of their own. QuatAnim is checked apart because it is a curve over Quat and does not fit the
// float handle. New curves start with both flags off.
TEST(AnimCurve, KindIdsOfEveryCurveClass)
{
    struct Case {
        const char* name;
        x::H<zo::Anim<float>> curve;
        int32_t type;
    } cases[] = {
        {"KeyAnim", new zo::KeyAnim<float, zo::AnimKey<float>>, 0},
        {"CubicSplineAnim", new zo::CubicSplineAnim<float, zo::CubicSplineKey<float>>, 0},
        {"LinearAnim", new zo::LinearAnim<float>, 2},
        {"BSplineAnim", new zo::BSplineAnim<float>, 3},
        {"BezierAnim", new zo::BezierAnim<float>, 4},
        {"SinAnim", new zo::SinAnim<float>, 5},
        {"BoolAnim", new zo::BoolAnim<float>, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve->GetAnimType(), c.type);
        EXPECT_FALSE(c.curve->GetCycle());
        EXPECT_FALSE(c.curve->GetUpdateOffset());
    }
    EXPECT_EQ(zo::QuatAnim().GetAnimType(), 8);
}

TEST(AnimCurve, FlagsAreIndependent)
{
    // Update offset is bit 1 and cycle is bit 2. Setting cycle gives 2, and clearing it after both
    // were set leaves 1.
    zo::LinearAnim<float> curve;
    curve.SetCycle(true);
    EXPECT_TRUE(curve.GetCycle());
    EXPECT_FALSE(curve.GetUpdateOffset());
    EXPECT_EQ(curve.GetFlags(), 2);
    curve.SetUpdateOffset(true);
    curve.SetCycle(false);
    EXPECT_TRUE(curve.GetUpdateOffset());
    EXPECT_FALSE(curve.GetCycle());
    EXPECT_EQ(curve.GetFlags(), 1);
}

TEST(AnimCurve, FactoriesByIdAndByName)
{
    struct IdCase {
        int32_t id;
        const char* expected;   // registered name, or null
    } floatIds[] = {{0, nullptr}, {1, nullptr}, {2, "LinearAnim_float"}, {3, "BSplineAnim_float"},
                    {4, "BezierAnim_float"}, {5, "SinAnim_float"}, {6, "BoolAnim_float"}, {7, nullptr},
                    {8, nullptr}, {-1, nullptr}};
    // For float only ids 2 to 6 make a curve; the base id 0 and the rotation id 8 give null, as do
    // ids that name no kind.
    for (const IdCase& c : floatIds) {
        SCOPED_TRACE(c.id);
        x::H<zo::Anim<float>> made(zo::CreateAnim<float>(c.id));
        if (!c.expected) {
            EXPECT_FALSE(made);
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetClass()->GetName(), pf::Utf8ToUtf16(c.expected));
        EXPECT_EQ(made->GetAnimType(), c.id);
    }
    x::H<zo::Anim<V3>> bezier(zo::CreateAnim<V3>(4));
    ASSERT_TRUE(bezier);
    EXPECT_EQ(bezier->GetClass()->GetName(), u"BezierAnim_Vector3");
    // The id is looked up per value type: a linear curve over Quat exists as a class, but this
    // factory gives only the rotation curve, id 8, for Quat.
    EXPECT_FALSE(x::H<zo::Anim<x::Quat>>(zo::CreateAnim<x::Quat>(2)));
    x::H<zo::Anim<x::Quat>> quat(zo::CreateAnim<x::Quat>(8));
    ASSERT_TRUE(quat);
    EXPECT_EQ(quat->GetAnimType(), 8);

    struct NameCase {
        const char16_t* name;
        int32_t type;   // -1: none
    } names[] = {{u"linear", 2}, {u"bspline", 3}, {u"bezier", 4}, {u"bool", 6}, {u"sin", 5},
                 {u"Linear", -1}, {u"", -1}, {u"linear ", -1}, {u"quat", -1}};
    // Names match exactly, so a capital letter or a trailing space gives null, and there is no
    // name for the rotation curve.
    for (const NameCase& c : names) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        x::H<zo::Anim<float>> made(zo::CreateAnimByName(c.name));
        EXPECT_EQ(made ? made->GetAnimType() : -1, c.type);
    }
}

TEST(AnimCurve, CloneOwnsItsKeys)
{
    auto curve = Keyed<zo::LinearAnim<float>, float>({{0, 1}, {1, 2}, {2, 3}});
    curve->SetCycle(true);
    x::H<zo::LinearAnim<float>> copy(static_cast<zo::LinearAnim<float>*>(curve->Clone()));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->keys.size(), 3u);
    EXPECT_TRUE(copy->GetCycle());
    // Writing to the copy must not reach the source, so the clone needs key storage of its own and
    // not a shared list.
    copy->keys[1].value = 50;
    EXPECT_EQ(curve->keys[1].value, 2);

    zo::SinAnim<float> sine;
    sine.low = 2;
    sine.high = 4;
    sine.period = 3;
    x::H<zo::SinAnim<float>> sineCopy(static_cast<zo::SinAnim<float>*>(sine.Clone()));
    EXPECT_EQ(sineCopy->low, 2);
    EXPECT_EQ(sineCopy->high, 4);
    EXPECT_EQ(sineCopy->period, 3);

    // The C++ type is tested because QuatAnim reports the class description of the plain key
    // curve. The plain curve and a single key give no clone at all, so callers have to expect
    // null.
    x::H<x::ManipulatedObject> quat(zo::QuatAnim().Clone());
    EXPECT_NE(dynamic_cast<zo::QuatAnim*>(quat.GetPtr()), nullptr);
    EXPECT_EQ((zo::KeyAnim<float, zo::AnimKey<float>>().Clone()), nullptr);
    EXPECT_EQ(zo::AnimKey<float>().Clone(), nullptr);
}

// Between two keys the value follows the share of the gap that has passed: for b at 2, (2 - 1) /
// (3 - 1) = 0.5 of the way from 0 to 8 gives 4. Before the first key and after the last, the
// nearest key's value holds.
TEST(AnimCurve, KeySearchAndLinearBlend)
{
    auto a = Keyed<zo::LinearAnim<float>, float>({{0, 10}, {2, 20}});
    auto b = Keyed<zo::LinearAnim<float>, float>({{1, 0}, {3, 8}, {4, 9}});
    struct Case {
        const zo::LinearAnim<float>* curve;
        float time, value;
    } cases[] = {
        {a.GetPtr(), 1, 15}, {a.GetPtr(), -1, 10}, {a.GetPtr(), 5, 20}, {a.GetPtr(), 0, 10}, {a.GetPtr(), 2, 20},
        {b.GetPtr(), 3, 8},  {b.GetPtr(), 3.5f, 8.5f}, {b.GetPtr(), 0, 0}, {b.GetPtr(), 2, 4}, {b.GetPtr(), 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(At(*c.curve, c.time), c.value);
    }
    EXPECT_EQ(a->GetLength(), 2);
    EXPECT_EQ(b->GetLength(), 4);   // the last key's time, not the span
    EXPECT_EQ(zo::LinearAnim<float>().GetLength(), 0);
}

TEST(AnimCurve, NoKeysLeaveTheOutputOneKeyHoldsEverywhere)
{
    zo::LinearAnim<float> empty;
    auto one = Keyed<zo::LinearAnim<float>, float>({{1, 7}});
    auto plain = Keyed<zo::KeyAnim<float, zo::AnimKey<float>>, float>({{0, 1}, {1, 2}});
    for (float t : {-5.0f, 0.0f, 0.5f, 1.0f, 100.0f}) {
        SCOPED_TRACE(t);
        // The 42 put into the output beforehand shows whether Evaluate wrote to it. An empty curve
        // leaves it alone, so the caller's value survives.
        EXPECT_EQ(At<float>(empty, t, 42), 42);
        EXPECT_EQ(At<float>(*one, t, 42), 7);
        EXPECT_EQ(At<float>(*plain, t, 42), 42);   // a plain key curve has no blend
    }
}

// Two keys at one time leave a gap of zero length, where dividing by the gap would be 0 / 0. The
// later key wins, at that moment and after it.
TEST(AnimCurve, KeysAtOneMomentGiveTheLaterValue)
{
    auto linear = Keyed<zo::LinearAnim<float>, float>({{0, 0}, {1, 4}, {1, 8}});
    auto spline = Keyed<zo::BSplineAnim<float>, float>({{0, 0}, {1, 4}, {1, 8}});
    for (float t : {1.0f, 2.0f}) {
        SCOPED_TRACE(t);
        const float lin = At(*linear, t);
        const float bs = At(*spline, t);
        EXPECT_EQ(lin, 8);
        EXPECT_EQ(bs, 8);
    }
    // The rule also holds ahead of the first key: at time 0 the curve gives 6, not the 3 of the
    // key that comes first in the list.
    auto front = Keyed<zo::LinearAnim<float>, float>({{1, 3}, {1, 6}});
    EXPECT_EQ(At(*front, 0), 6);
    EXPECT_EQ(At(*front, 1), 6);
}

TEST(AnimCurve, IntBlendTruncatesTowardZero)
{
    auto down = Keyed<zo::LinearAnim<int32_t>, int32_t>({{0, -1}, {1, 0}});
    auto up = Keyed<zo::LinearAnim<int32_t>, int32_t>({{0, 0}, {1, 3}});
    // Halfway from -1 to 0 is -0.5, which becomes 0 where rounding down would give -1; halfway
    // from 0 to 3 is 1.5 and becomes 1.
    EXPECT_EQ(At(*down, 0.5f), 0);
    EXPECT_EQ(At(*up, 0.5f), 1);
    EXPECT_EQ(At(*up, 1.0f), 3);
}

// A step curve keeps the earlier key's value for nearly the whole gap and changes just before the
// next key. With keys 1 s apart the time equals the blend share, and the change falls between
// 0.9998 and 0.99995.
TEST(AnimCurve, BoolStepsInTheLastTenThousandth)
{
    auto step = Keyed<zo::BoolAnim<float>, float>({{0, 0}, {1, 1}});
    struct Case {
        float time, value;
    } cases[] = {{0, 0}, {0.5f, 0}, {0.9998f, 0}, {0.99995f, 1}, {1, 1}, {7, 1}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(At(*step, c.time), c.value);
    }
    auto colour = Keyed<zo::BoolAnim<x::Color4_<float>>, x::Color4_<float>>({{0, {1, 0, 0, 1}}, {1, {0, 1, 0, 1}}});
    EXPECT_EQ(At(*colour, 0.5f), (x::Color4_<float>{1, 0, 0, 1}));
}

TEST(AnimCurve, VectorBlendPerComponent)
{
    auto curve = Keyed<zo::LinearAnim<V3>, V3>({{0, {0, 10, -4}}, {2, {2, 20, 4}}});
    EXPECT_EQ(At(*curve, 1), (V3{1, 15, 0}));
    auto quat = Keyed<zo::LinearAnim<x::Quat>, x::Quat>({{0, {0, 0, 0, 1}}, {1, {0, 0, 1, 0}}});
    // The linear curve blends a rotation like any four numbers, so the length drops to about
    // 0.707. QuatAnim, tested next, turns along the arc instead.
    EXPECT_EQ(At(*quat, 0.5f), (x::Quat{0, 0, 0.5f, 0.5f}));   // not normalised
}

// A quaternion and its negation stand for the same rotation. Their dot product here is -1, so the
// second key's sign is flipped before blending and the curve stands still, giving q even at and
// after the key that stores the negation.
TEST(AnimCurve, QuatCurveTakesTheShorterArc)
{
    const x::Quat q{0, 0.6f, 0, 0.8f};
    const x::Quat minus{-q.x, -q.y, -q.z, -q.w};
    x::H<zo::QuatAnim> same(new zo::QuatAnim);
    same->keys.resize(2);
    same->keys[0].time = 0;
    same->keys[0].value = q;
    same->keys[1].time = 1;
    same->keys[1].value = minus;
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 3.0f}) {
        SCOPED_TRACE(t);
        const x::Quat v = At(*same, t);
        EXPECT_FLOAT_EQ(v.y, q.y);
        EXPECT_FLOAT_EQ(v.w, q.w);
    }
    x::H<zo::QuatAnim> turn(new zo::QuatAnim);
    turn->keys.resize(2);
    turn->keys[0].time = 0;
    turn->keys[0].value = {0, 0, 0, 1};
    turn->keys[1].time = 1;
    turn->keys[1].value = {0, 1, 0, 0};
    // The keys are half a turn about y apart, so the middle is a quarter turn with y and w both
    // sin 45° = cos 45°.
    const x::Quat half = At(*turn, 0.5f);
    EXPECT_NEAR(half.y, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(half.w, std::sqrt(0.5f), 1e-6);
}

// The curve swings about the middle of low and high: 3 plus or minus 1 here. With period 2 the
// peak comes after a quarter, at 0.5, and the trough at 1.5.
TEST(AnimCurve, SineCurve)
{
    zo::SinAnim<float> sine;
    sine.low = 2;
    sine.high = 4;
    sine.period = 2;
    struct Case {
        float time, value;
    } cases[] = {{0, 3}, {0.5f, 4}, {1.5f, 2}, {2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(At(sine, c.time), c.value, 1e-5);
    }
    sine.period = -2;   // runs backwards: falls first
    EXPECT_NEAR(At(sine, 0.5f), 2, 1e-5);
    sine.period = 0.00005f;
    // A period this close to zero makes the curve write nothing, so the output keeps its 42.
    EXPECT_EQ(At<float>(sine, 0.3f, 42), 42);

    // Over int the curve stays at low at each sampled time instead of swinging towards 9.
    zo::SinAnim<int32_t> flat;
    flat.low = 5;
    flat.high = 9;
    for (float t : {0.0f, 0.25f, 0.7f})
        EXPECT_EQ(At(flat, t), 5);

    zo::SinAnim<V3> vector;
    vector.low = {0, 2, -2};
    vector.high = {2, 4, 2};
    vector.period = 4;
    EXPECT_EQ(At(vector, 1), (V3{2, 4, 2}));

    // The length is compared bit by bit, so even a change in the last place shows. The curves
    // differ in their low and high values, yet report the same length.
    const float length = sine.GetLength();
    uint32_t bits;
    std::memcpy(&bits, &length, sizeof bits);
    EXPECT_EQ(bits, 0x7E967699u);
    EXPECT_EQ(flat.GetLength(), length);
}

} // namespace
