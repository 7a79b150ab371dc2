/*
 * Checks the cubic curves by comparing the coefficients that PreCalc stores in the keys with
 * hand-worked numbers, and then the values that Evaluate makes from them. Curves are built through
 * Keyed, or through the local Bezier helper when control points matter, and read through At, which
 * hands Evaluate a start value to overwrite. Evaluation uses the stored coefficients and not the
 * key values, so a changed key has no effect until PreCalc runs again. Integer curves go through
 * the same cases to pin down where fractions are lost.
 */
#include "AnimTestSupport.h"

#include "engine/anim/zoSplineAnim.h"

namespace {

using animtest::At;
using animtest::Keyed;
using V2 = x::Vector2_<float>;

// Only key takes part in deducing K. The decltype parameters then convert plain literals such as 1
// or -2 to the key's value type, so one call form serves float, int32_t and V2.
template <class K>
void ExpectCoefficients(const K& key, decltype(key.value) c0, decltype(key.value) c1, decltype(key.value) c2,
                        decltype(key.value) c3)
{
    EXPECT_EQ(key.c0, c0);
    EXPECT_EQ(key.c1, c1);
    EXPECT_EQ(key.c2, c2);
    EXPECT_EQ(key.c3, c3);
}

// PreCalc has to come after the last push_back, since a segment's coefficients need the control
// points of both its end keys.
template <class T>
x::H<zo::BezierAnim<T>> Bezier(std::initializer_list<zo::BezierKey<T>> keys)
{
    x::H<zo::BezierAnim<T>> curve(new zo::BezierAnim<T>);
    for (const zo::BezierKey<T>& key : keys)
        curve->keys.push_back(key);
    curve->PreCalc();
    return curve;
}

template <class T>
zo::BezierKey<T> BKey(float time, T value, T in, T out)
{
    zo::BezierKey<T> key;
    key.time = time;
    key.value = value;
    key.in = in;
    key.out = out;
    return key;
}

TEST(AnimSpline, BSplineCoefficientsAndValues)
{
    // With the end keys repeated, the four values are 0, 0, 6, 6: c0 = (0 + 0 + 6) / 6 = 1 and c3
    // = (0 + 0 - 18 + 6) / 6 = -2. The curve therefore runs from 1 to 1 + 3 + 3 - 2 = 5 and does
    // not touch its keys.
    auto curve = Keyed<zo::BSplineAnim<float>, float>({{0, 0}, {1, 6}});
    ExpectCoefficients(curve->keys[0], 1, 3, 3, -2);
    auto ints = Keyed<zo::BSplineAnim<int32_t>, int32_t>({{0, 0}, {1, 6}});
    ExpectCoefficients(ints->keys[0], 1, 3, 3, -2);
    struct Case {
        float time;
        float value;
    } cases[] = {{-3, 1}, {0, 1}, {0.5f, 3}, {1, 5}, {4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(At(*curve, c.time), c.value);
        EXPECT_EQ(At(*ints, c.time), static_cast<int32_t>(c.value));
    }
}

TEST(AnimSpline, BSplineAtInnerKeysAveragesTheNeighbours)
{
    auto curve = Keyed<zo::BSplineAnim<float>, float>({{0, 0}, {1, 6}, {2, 12}, {3, 0}});
    // (v[i-1] + 4 v[i] + v[i+1]) / 6, indices clamped
    EXPECT_NEAR(At(*curve, 1), (0 + 24 + 12) / 6.0f, 1e-5);
    EXPECT_NEAR(At(*curve, 2), (6 + 48 + 0) / 6.0f, 1e-5);
    EXPECT_NEAR(At(*curve, 0), (5 * 0 + 6) / 6.0f, 1e-5);
    EXPECT_NEAR(At(*curve, 3), (12 + 5 * 0) / 6.0f, 1e-5);
}

TEST(AnimSpline, IntSplineTruncates)
{
    // The exact coefficients are 1/6, 1/2, 1/2 and -1/3. Each is cut to 0 when stored, so the
    // curve stays at 0 even at its end.
    auto tiny = Keyed<zo::BSplineAnim<int32_t>, int32_t>({{0, 0}, {1, 1}});
    ExpectCoefficients(tiny->keys[0], 0, 0, 0, 0);
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(At(*tiny, t), 0);

    // A cubic of -0.5 gives 0 and 2.9 gives 2: set the coefficients by hand.
    auto cubic = Keyed<zo::CubicSplineAnim<int32_t, zo::CubicSplineKey<int32_t>>, int32_t>({{0, 0}, {1, 0}});
    cubic->keys[0].c0 = 0;
    cubic->keys[0].c1 = -1;
    EXPECT_EQ(At(*cubic, 0.5f), 0);
    cubic->keys[0].c0 = 2;
    cubic->keys[0].c1 = 1;
    EXPECT_EQ(At(*cubic, 0.9f), 2);
}

TEST(AnimSpline, BezierCoefficientsAndValues)
{
    // The control polygon 0, 1, 3, 4 gives c1 = 3 * (1 - 0) = 3, c2 = 3 * (0 - 2 + 3) = 3 and c3 =
    // 3 - 9 + 4 = -2.
    auto curve = Bezier<float>({BKey<float>(0, 0, 0, 1), BKey<float>(1, 4, 3, 0)});
    ExpectCoefficients(curve->keys[0], 0, 3, 3, -2);
    struct Case {
        float time, value;
    } cases[] = {{0, 0}, {0.5f, 2}, {1, 4}, {-1, 0}, {2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(At(*curve, c.time), c.value);
    }
    auto ints = Bezier<int32_t>({BKey<int32_t>(0, 0, 0, 1), BKey<int32_t>(1, 4, 3, 0)});
    ExpectCoefficients(ints->keys[0], 0, 3, 3, -2);
    EXPECT_EQ(At(*ints, 0.5f), 2);

    auto plane = Bezier<V2>({BKey<V2>(0, {0, 4}, {}, {1, 3}), BKey<V2>(1, {4, 0}, {3, 1}, {})});
    ExpectCoefficients(plane->keys[0], V2{0, 4}, V2{3, -3}, V2{3, -3}, V2{-2, 2});
    EXPECT_EQ(At(*plane, 0.5f), (V2{2, 2}));
}

TEST(AnimSpline, CoefficientsOnlyAfterPreCalc)
{
    zo::BSplineAnim<float> empty;
    empty.PreCalc();
    EXPECT_EQ(At<float>(empty, 0.5f, 9), 9);
    auto one = Keyed<zo::BezierAnim<float>, float>({{2, 7}});
    one->keys[0].c0 = 100;   // one key gives its value, whatever its coefficients
    EXPECT_EQ(At(*one, 0), 7);

    auto curve = Keyed<zo::BSplineAnim<float>, float>({{0, 0}, {1, 6}});
    curve->keys[1].value = 60;
    EXPECT_FLOAT_EQ(At(*curve, 0.5f), 3);   // the old shape
    curve->PreCalc();
    EXPECT_FLOAT_EQ(At(*curve, 0.5f), 30);
}

TEST(AnimSpline, ReflectedPreCalcRunsTheCurvesOwn)
{
    auto curve = Keyed<zo::BezierAnim<float>, float>({{0, 0}, {1, 4}});
    curve->keys[0].out = 1;
    curve->keys[1].in = 3;
    // The control points were set after Keyed had computed the coefficients, so c1 becomes 3 only
    // if the invoked method recomputes them by the Bezier rule.
    x::ClassMethod* method = curve->GetClass()->FindMethod(u"PreCalc");
    ASSERT_NE(method, nullptr);
    method->Invoke(curve.GetPtr());
    EXPECT_EQ(curve->keys[0].c1, 3);
    EXPECT_FLOAT_EQ(At(*curve, 0.5f), 2);
}

} // namespace
