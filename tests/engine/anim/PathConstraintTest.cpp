/*
 * Covers the constraint that places a node along a curve, the sampling that turns the curve into a
 * spline, and the debug drawing of that spline. Most constraint tests go through Loaded, which
 * writes a source constraint to a chunk and reads it into a new one, so saving, loading and
 * sampling are all involved before GetMatrix is asked. The sampling tests call BuildFromCurve
 * directly and measure its points against the curve.
 */
#include "AnimTestSupport.h"
#include "ControllerTestSupport.h"

#include "engine/anim/zoPathConstraintC.h"
#include "engine/anim/zoSplineCurve.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/RecordingDebugPanel.h"

#include <cmath>
#include <map>
#include <tuple>

namespace {

using controllertest::Bytes;
using controllertest::ExpectNear;
using controllertest::Row;
using V3 = x::Vector3_<float>;

x::H<zo::Anim<V3>> Straight(const V3& from, const V3& to)
{
    // The temporary handle lives until the end of the full expression, so the curve stays held
    // while the handle of the base type takes it.
    return x::H<zo::Anim<V3>>(animtest::Keyed<zo::LinearAnim<V3>, V3>({{0, from}, {1, to}}).GetPtr());
}

// A constraint as a file gives it: saved with the curve, read back, the path sampled.
x::H<zo::PathConstraintC> Loaded(const x::H<zo::Anim<V3>>& curve, float at, int32_t flags = 0)
{
    zo::PathConstraintC source;
    source.SetCurve(curve);
    source.SetFlags(flags);
    // Nothing plays in this control, so its offset alone is the position along the path, as a
    // fraction of the length.
    source.GetControl().SetOffset(at);
    return controllertest::LoadedFrom<zo::PathConstraintC>(controllertest::SavedChunk(source), zo::PathConstraintID);
}

TEST(PathConstraint, HalfwayAlongAStraightCurve)
{
    x::H<zo::PathConstraintC> path = Loaded(Straight({0, 0, 0}, {10, 0, 0}), 0.5f);
    ASSERT_NE(path->GetSpline(), nullptr);
    EXPECT_EQ(path->GetSpline()->GetPoints().size(), 2u);   // no deviation, no halving
    EXPECT_FLOAT_EQ(path->GetSpline()->m_fLength, 10.0f);
    EXPECT_FLOAT_EQ(path->GetSpline()->m_fEpsilon, 0.1f);
    const x::Matrix4x4 m = path->GetMatrix();
    // Half of the length 10 along +X.
    EXPECT_EQ(Row(m, 3), (V3{5, 0, 0}));
    EXPECT_EQ(Row(m, 0), (V3{1, 0, 0}));   // not oriented: no rotation
    EXPECT_EQ(path->GetCurveKind(), zo::kAnimLinear);
    // The reflected class is that of the base, so a lookup by class name cannot tell a path
    // constraint apart.
    EXPECT_EQ(path->GetClass()->GetName(), u"BaseMatrixC");
}

// Along +Z, each axis mode picks which row follows the path.
TEST(PathConstraint, OrientationAlongTheAxisModes)
{
    // Bit 0 of the flags turns orientation on and the two bits above it choose the mode. Flags 1
    // and 7 lay row 0 along the path, 3 lays row 2 and 5 lays row 1. Flags 6 carry a mode but not
    // bit 0, so the rotation stays the identity.
    struct Case {
        int32_t flags;
        V3 x, y, z;
    } cases[] = {
        {1, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {7, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {3, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {5, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {6, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // bit 0 clear: no orientation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        x::H<zo::PathConstraintC> path = Loaded(Straight({0, 0, 0}, {0, 0, 10}), 0.25f, c.flags);
        const x::Matrix4x4 m = path->GetMatrix();
        ExpectNear(Row(m, 0), c.x.x, c.x.y, c.x.z);
        ExpectNear(Row(m, 1), c.y.x, c.y.y, c.y.z);
        ExpectNear(Row(m, 2), c.z.x, c.z.y, c.z.z);
        // The position does not depend on the flags: a quarter of the length 10 along +Z.
        ExpectNear(Row(m, 3), 0, 0, 2.5f);
    }
    // Along +X, mode 0 is no rotation at all; along Y the side vector vanishes.
    const x::Matrix4x4 alongX = Loaded(Straight({0, 0, 0}, {4, 0, 0}), 1, 1)->GetMatrix();
    ExpectNear(Row(alongX, 0), 1, 0, 0);
    ExpectNear(Row(alongX, 1), 0, 1, 0);
    ExpectNear(Row(alongX, 2), 0, 0, 1);
    const x::Matrix4x4 alongY = Loaded(Straight({0, 0, 0}, {0, 4, 0}), 0.5f, 1)->GetMatrix();
    ExpectNear(Row(alongY, 0), 0, 1, 0);
    // In this mode row 2 agrees with the cross product of the path's direction and +Y. That gives
    // (-1, 0, 0) for a path along +Z and (0, 0, 1) along +X, but zero along +Y, where the two are
    // parallel.
    ExpectNear(Row(alongY, 2), 0, 0, 0);
}

TEST(PathConstraint, WithoutAUsableCurve)
{
    zo::PathConstraintC fresh;
    EXPECT_EQ(fresh.GetMatrix(), x::Matrix4x4::Identity);
    EXPECT_EQ(fresh.GetCurveKind(), zo::kAnimNone);

    // Kind 7 makes no curve: no curve bytes follow, the spline stays empty.
    test::SffBuilder file;
    // The flags and the packed kind follow the id. A known kind would be followed by its curve;
    // here the remaining fields come at once.
    file.Id(zo::PathConstraintID).Int32(1).PackedCount(7);
    file.Floats({0.5f, 0.5f}).Int32(-1).Int32(-1).PackedCount(0).Close();
    const Bytes built = file.Build();
    x::H<zo::PathConstraintC> path =
        controllertest::LoadedFrom<zo::PathConstraintC>(Bytes(built.begin() + 7, built.end()), zo::PathConstraintID);
    EXPECT_EQ(path->GetCurve(), nullptr);
    ASSERT_NE(path->GetSpline(), nullptr);
    EXPECT_TRUE(path->GetSpline()->GetPoints().empty());
    // With no points to follow, the position is the origin although the control stands at 0.5.
    EXPECT_EQ(Row(path->GetMatrix(), 3), (V3{0, 0, 0}));
    EXPECT_EQ(path->GetCurveKind(), 7);
    // The kind is kept as it was read even though no curve was made from it, so saving gives back
    // the same bytes.
    EXPECT_EQ(controllertest::SavedChunk(*path), Bytes(built.begin() + 7, built.end()));

    // The offset and flags are set to other values first, so that the zeros after Reset mean
    // something.
    path->GetControl().SetOffset(0.7f);
    path->SetFlags(3);
    path->Reset();
    EXPECT_EQ(path->GetFlags(), 0);
    EXPECT_FLOAT_EQ(path->GetControl().GetOffset(), 0.0f);
}

// A clone shares the curve and the spline, and writes the kind of its source.
TEST(PathConstraint, ClonesShareAndRoundTrip)
{
    x::H<zo::Anim<V3>> bezier(animtest::Keyed<zo::BezierAnim<V3>, V3>({{0, {0, 0, 0}}, {2, {4, 4, 0}}}).GetPtr());
    x::H<zo::PathConstraintC> path = Loaded(bezier, 0.3f, 5);
    x::H<x::ManipulatedObject> clone(path->Clone());
    auto* copy = dynamic_cast<zo::PathConstraintC*>(clone.GetPtr());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSpline(), path->GetSpline());
    EXPECT_EQ(copy->GetCurve(), path->GetCurve());
    EXPECT_EQ(copy->GetCurveKind(), zo::kAnimBezier);
    const Bytes chunk = controllertest::SavedChunk(*path);
    EXPECT_EQ(controllertest::SavedChunk(*copy), chunk);
    // The two-byte id comes first, then the flags in four bytes with the low byte first, which
    // puts the kind at index 6.
    EXPECT_EQ(chunk[2] | chunk[3] << 8, 5);   // the flags
    EXPECT_EQ(chunk[6], zo::kAnimBezier);     // the packed kind
    x::H<zo::PathConstraintC> again = controllertest::LoadedFrom<zo::PathConstraintC>(chunk, zo::PathConstraintID);
    EXPECT_EQ(controllertest::SavedChunk(*again), chunk);
    // Sampling the reloaded curve gives exactly the same points, so the spline itself need not be
    // in the chunk for the path to survive.
    EXPECT_EQ(again->GetSpline()->GetPoints(), path->GetSpline()->GetPoints());
}

// A quarter circle of radius 10 as one Bezier segment over the times 0 to 1.
x::H<zo::BezierAnim<V3>> Arc()
{
    x::H<zo::BezierAnim<V3>> arc(new zo::BezierAnim<V3>);
    arc->keys.resize(2);
    arc->keys[0].time = 0;
    arc->keys[0].value = {10, 0, 0};
    // The in and out handles are positions and not offsets from the key. They stand 10 * 0.55228 =
    // 5.5228 from their keys along the tangents, the usual cubic approximation of a quarter
    // circle.
    arc->keys[0].out = {10, 5.5228f, 0};
    arc->keys[1].time = 1;
    arc->keys[1].value = {0, 10, 0};
    arc->keys[1].in = {5.5228f, 10, 0};
    arc->PreCalc();
    return arc;
}

V3 At(const zo::Anim<V3>& curve, float t)
{
    V3 out{0, 0, 0};
    curve.Evaluate(out, t);
    return out;
}

// Each sample lies at a time k / 2^n of the curve; every inner fifth-point of every
// segment lies within the tolerance of the segment's chord.
TEST(BuildFromCurve, ArcChordsStayWithinTheTolerance)
{
    x::H<zo::BezierAnim<V3>> arc = Arc();
    zo::Spline spline;
    zo::BuildFromCurve(spline, *arc, 0.1f);
    const std::vector<V3>& points = spline.GetPoints();
    ASSERT_GT(points.size(), 4u);

    // A power of two, so each k / 4096 is exact in a float. A sample taken after up to twelve
    // halvings then has the same time here, and evaluating it gives the same bits, which the exact
    // lookup in the map needs.
    constexpr int kSteps = 1 << 12;
    std::map<std::tuple<float, float, float>, float> timeOf;
    for (int k = 0; k <= kSteps; ++k) {
        const float t = static_cast<float>(k) / kSteps;
        const V3 p = At(*arc, t);
        timeOf.emplace(std::make_tuple(p.x, p.y, p.z), t);
    }
    float length = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const V3 a = points[i], b = points[i + 1];
        const auto ta = timeOf.find({a.x, a.y, a.z}), tb = timeOf.find({b.x, b.y, b.z});
        ASSERT_NE(ta, timeOf.end());
        ASSERT_NE(tb, timeOf.end());
        // The times must rise strictly, so points out of order or repeated along the curve fail
        // here.
        ASSERT_LT(ta->second, tb->second);
        for (int j = 1; j <= 4; ++j) {
            const float t = ta->second + (tb->second - ta->second) * j / 5.0f;
            // The chord point lies at the same fraction as the curve's time within the segment.
            // The distance is therefore between matching points and not the shortest one to the
            // chord.
            const V3 chord = a + (b - a) * static_cast<float>(j) / 5.0f;
            EXPECT_LE((At(*arc, t) - chord).Length(), 0.1f) << "segment " << i << " point " << j;
        }
        length += (b - a).Length();
        // The parameter of a point is the summed chord length up to it, so the last one equals the
        // spline's length.
        EXPECT_FLOAT_EQ(spline.GetParameters()[i + 1], length);
        EXPECT_TRUE(spline.aabb.min.x <= b.x && b.x <= spline.aabb.max.x && spline.aabb.min.y <= b.y &&
                    b.y <= spline.aabb.max.y);
    }
    EXPECT_FLOAT_EQ(spline.m_fLength, length);
    EXPECT_EQ(points.front(), (V3{10, 0, 0}));
    EXPECT_EQ(points.back(), (V3{0, 10, 0}));
    // The true arc is about 15.708 long; the chords cut inside the curve, so their sum may differ
    // slightly.
    EXPECT_NEAR(spline.m_fLength, 10 * std::numbers::pi_v<float> / 2, 0.1f);
    EXPECT_FLOAT_EQ(spline.aabb.max.x, 10.0f);
    EXPECT_FLOAT_EQ(spline.aabb.min.z, 0.0f);
}

// Curves with jumps, and curves as long as a sine's, end.
TEST(BuildFromCurve, JumpsAndEndlessCurvesEnd)
{
    x::H<zo::BoolAnim<V3>> step = animtest::Keyed<zo::BoolAnim<V3>, V3>({{0, {0, 0, 0}}, {1, {10, 0, 0}}});
    zo::Spline stepped;
    zo::BuildFromCurve(stepped, *step, 0.1f);
    EXPECT_GE(stepped.GetPoints().size(), 2u);
    // Across a jump, halving the interval never brings the curve close to its chord, so the
    // tolerance alone cannot end the sampling. The test accepts at most 2 + 48 = 50 points.
    EXPECT_LE(stepped.GetPoints().size(), 2u + 2 * 24);

    x::H<zo::LinearAnim<V3>> jump =
        animtest::Keyed<zo::LinearAnim<V3>, V3>({{0, {0, 0, 0}}, {0.5f, {0, 0, 0}}, {0.5f, {0, 9, 0}}, {1, {0, 9, 0}}});
    zo::Spline jumped;
    zo::BuildFromCurve(jumped, *jump, 0.1f);
    EXPECT_LE(jumped.GetPoints().size(), 2u + 2 * 24);
    EXPECT_FLOAT_EQ(jumped.GetPoints().back().y, 9.0f);

    zo::SinAnim<V3> sine;
    sine.period = 2;
    sine.low = {-100, 0, 0};
    sine.high = {100, 0, 0};
    zo::Spline wavy;
    zo::BuildFromCurve(wavy, sine, 0.1f);
    // For the sine the sampling stops at exactly 4096 points, and the parameters must stay one to
    // a point.
    EXPECT_EQ(wavy.GetPoints().size(), 4096u);
    EXPECT_EQ(wavy.GetParameters().size(), wavy.GetPoints().size());
}

TEST(SplineDebugDraw, WhiteLinesAndCrossesOnlyWhenAsked)
{
    zo::Spline spline;
    spline.SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
    {
        test::RecordingDebugPanel panel;
        zo::DebugDraw(spline);   // no console values
        test::ConsoleValuesTable values;
        zo::DebugDraw(spline);   // the variable absent
        values.SetBool(u"gfx:DrawSplines", false);
        zo::DebugDraw(spline);
        // None of the three calls may draw: without a table, with the variable missing, or with it
        // set to false.
        EXPECT_TRUE(panel.lines.empty());

        values.SetBool(u"gfx:DrawSplines", true);
        zo::DebugDraw(spline);
        // Each segment gives one line for itself and three for a cross, so three points make 2 * 4
        // = 8 lines.
        ASSERT_EQ(panel.lines.size(), 8u);
        for (const auto& line : panel.lines) {
            EXPECT_EQ(line.colour.r, 1.0f);
            EXPECT_EQ(line.colour.g, 1.0f);
            EXPECT_EQ(line.colour.b, 1.0f);
            EXPECT_EQ(line.colour.a, 1.0f);
        }
        EXPECT_EQ(panel.lines[0].from, (V3{0, 0, 0}));
        EXPECT_EQ(panel.lines[0].to, (V3{1, 0, 0}));
        // The cross is three diagonals through the segment's start, here the origin, reaching 0.05
        // along each axis.
        constexpr float d = 0.05f;
        EXPECT_EQ(panel.lines[1].from, (V3{-d, d, d}));
        EXPECT_EQ(panel.lines[1].to, (V3{d, -d, -d}));
        EXPECT_EQ(panel.lines[2].from, (V3{-d, d, -d}));
        EXPECT_EQ(panel.lines[2].to, (V3{d, -d, d}));
        EXPECT_EQ(panel.lines[3].from, (V3{-d, -d, d}));
        EXPECT_EQ(panel.lines[3].to, (V3{d, d, -d}));
        EXPECT_EQ(panel.lines[4].from, (V3{1, 0, 0}));
        EXPECT_EQ(panel.lines[4].to, (V3{1, 2, 0}));

        // A path constraint draws its spline as it places its node.
        panel.lines.clear();
        Loaded(Straight({0, 0, 0}, {10, 0, 0}), 0.5f)->GetMatrix();
        // A straight path has two samples and so one segment: its line and the three of its cross.
        EXPECT_EQ(panel.lines.size(), 4u);
    }
    // The first table ended with the scope above, as did the panel. The variable is switched on
    // again here so that the missing panel is what stops the drawing.
    test::ConsoleValuesTable values;
    values.SetBool(u"gfx:DrawSplines", true);
    zo::DebugDraw(spline);   // no panel: nothing to draw on
    EXPECT_EQ(zo::GetDebugPanel(), nullptr);
}

} // namespace
