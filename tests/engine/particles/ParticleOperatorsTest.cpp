// The operators of a state: scale and colour over age from curves, forces from a point
// and a plane with their falloffs, the sideways wobble of bubbles, and their gizmos.
#include "tests/engine/particles/StateParticlesSupport.h"

#include "base/xObjectXml.h"
#include "engine/anim/zoLinearAnim.h"
#include "engine/particles/zoParamSphere.h"
#include "engine/particles/zoParticleForce.h"
#include "engine/particles/zoParticleOperatorBubble.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordingDebugPanel.h"

#include <cmath>

using test::StateParticlesTest;

namespace {

using test::ExpectNear;
using V3 = x::Vector3_<float>;
using C4 = x::Color4_<float>;

// The keys are stored in the order given and not sorted here, so callers list them by rising time.
// Fields of a key other than time and value keep their defaults.
template <class T>
x::H<zo::LinearAnim<T>> Curve(std::initializer_list<std::pair<float, T>> keys)
{
    x::H<zo::LinearAnim<T>> curve(new zo::LinearAnim<T>);
    for (const auto& [time, value] : keys) {
        zo::AnimKey<T> key;
        key.time = time;
        key.value = value;
        curve->keys.push_back(key);
    }
    return curve;
}

// One particle for each position; everything else keeps its defaults, which the tests rely on: an
// age of 0, factors of 1 and opaque white.
zo::StateParticleList At(std::initializer_list<V3> positions)
{
    zo::StateParticleList list;
    for (const V3& p : positions) {
        list.emplace_back();
        list.back().position = p;
    }
    return list;
}

} // namespace

TEST_F(StateParticlesTest, ScaleAndColourFollowTheirCurvesOverAge)
{
    zo::ScaleOperator scale;
    zo::ColorOperator colour;
    zo::StateParticleList list = At({{0, 0, 0}, {0, 0, 0}});
    // The fourth factor belongs to the particle and multiplies what the curve gives for the three
    // axes. The two particles differ in this factor and in their age, so each effect can be told
    // apart.
    list.front().scale[3] = 0.5f;
    list.back().age = 0.5f;
    // Without curves nothing changes.
    scale.Update(list);
    colour.Update(list);
    EXPECT_EQ(list.front().scale[0], 1);
    EXPECT_EQ(list.front().color.g, 1);

    // A curve with a single key gives its value at every age. The first particle gets 2 * 0.5 = 1,
    // the second 2 * 1 = 2.
    scale.anim = Curve<V3>({{0, {2, 2, 2}}});
    scale.Update(list);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(list.front().scale[i], 1);
    // The operator reads the fourth factor but must not write it, or the scale would shrink again
    // with every update.
    EXPECT_FLOAT_EQ(list.front().scale[3], 0.5f);
    EXPECT_FLOAT_EQ(list.back().scale[0], 2);

    scale.anim = Curve<V3>({{0, {1, 2, 3}}, {1, {3, 4, 5}}});
    colour.anim = Curve<C4>({{0, {0, 0, 0, 0}}, {1, {1, 0.5f, 0.2f, 1}}});
    // The result replaces the old scale instead of multiplying it. At age 0.5 the value lies half
    // way between the keys: (1 + 3) / 2 = 2 for x, although x was 2 before.
    scale.Update(list);
    colour.Update(list);
    EXPECT_FLOAT_EQ(list.back().scale[0], 2);
    EXPECT_FLOAT_EQ(list.back().scale[1], 3);
    EXPECT_FLOAT_EQ(list.back().scale[2], 4);
    EXPECT_FLOAT_EQ(list.back().scale[3], 1);
    EXPECT_FLOAT_EQ(list.back().color.r, 0.5f);
    EXPECT_FLOAT_EQ(list.back().color.g, 0.25f);
    EXPECT_FLOAT_EQ(list.back().color.b, 0.1f);
    EXPECT_FLOAT_EQ(list.back().color.a, 0.5f);
    // At age 0 the first key applies, so this particle is fully transparent.
    EXPECT_EQ(list.front().color.a, 0);
    // Only the listed fields change.
    EXPECT_EQ(list.back().velocity, V3());
    EXPECT_EQ(list.back().age, 0.5f);
}

TEST_F(StateParticlesTest, AnOmniForceFadesInTheSquaredDistance)
{
    // A force of 10 adds a speed of 1 here, as one step lasts a tenth of a second; the expected
    // velocities are therefore the direction times the falloff. Between limits of 1 and 5, a
    // distance of 3 gives (25 - 9) / (25 - 1) = 2/3. At the pivot there is no direction to push
    // in, so the velocity stays 0. Reversed limits switch the force off, even at 0.5, which is
    // below both.
    const struct {
        const char* name;
        bool check;
        float min, max;
        V3 position, velocity;
    } cases[] = {
        {"no limits", false, 0, 0, {3, 0, 0}, {1, 0, 0}},
        {"no limits, towards", false, 0, 0, {0, -0.5f, 0}, {0, -1, 0}},
        {"no limits, at the pivot", false, 0, 0, {0, 0, 0}, {0, 0, 0}},
        {"between the limits", true, 1, 5, {3, 0, 0}, {2.0f / 3, 0, 0}},
        {"inside the inner limit", true, 1, 5, {0.5f, 0, 0}, {1, 0, 0}},
        {"on the inner limit", true, 1, 5, {1, 0, 0}, {0, 0, 0}},
        {"on the outer limit", true, 1, 5, {5, 0, 0}, {0, 0, 0}},
        {"beyond the outer limit", true, 1, 5, {0, 7, 0}, {0, 0, 0}},
        {"at the pivot with limits", true, 1, 5, {0, 0, 0}, {0, 0, 0}},
        {"limits reversed", true, 5, 1, {3, 0, 0}, {0, 0, 0}},
        {"limits reversed, inside", true, 5, 1, {0.5f, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zo::OmniForce omni;
        omni.force = 10;
        omni.checkDist = c.check;
        omni.minDist = c.min;
        omni.maxDist = c.max;
        zo::StateParticleList list = At({c.position});
        omni.Apply(list);
        ExpectNear(list.front().velocity, c.velocity);
    }
    // The pivot is a point of the force's transform.
    zo::OmniForce moved;
    moved.force = 10;
    moved.transform.m[3][0] = 2;
    // The transform is set first, since the pivot is carried through it: 2 + 1 puts it at x = 3.
    moved.SetPivot({1, 0, 0});
    ExpectNear(moved.GetWorldPivot(), {3, 0, 0});
    zo::StateParticleList list = At({{3, 4, 0}});
    moved.Apply(list);
    // The particle is 4 units straight above the pivot. Without limits the distance does not
    // matter, and the push is the full 1 along y.
    ExpectNear(list.front().velocity, {0, 1, 0});
}

TEST_F(StateParticlesTest, ADirectForcePushesAlongTheNormalOnBothSides)
{
    // The sign of the push comes from the force alone, so -9.8 * 0.1 = -0.98 points down above and
    // below the plane alike. The falloff is linear, unlike that of the omni force: at 1 of 2 units
    // half the push is left, -0.49, where squares would leave three quarters.
    const struct {
        const char* name;
        bool check;
        float min, max, y, push;
    } cases[] = {
        {"above", false, 0, 0, 3, -0.98f},
        {"below", false, 0, 0, -3, -0.98f},
        {"half way above", true, 0, 2, 1, -0.49f},
        {"half way below", true, 0, 2, -1, -0.49f},
        {"inside the inner limit", true, 1, 2, -0.5f, -0.98f},
        {"on the outer limit", true, 0, 2, 2, 0},
        {"limits reversed", true, 2, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zo::DirectForce direct;
        direct.force = -9.8f;
        direct.checkDist = c.check;
        direct.minDist = c.min;
        direct.maxDist = c.max;
        zo::StateParticleList list = At({{4, c.y, -1}});
        // Starting from a velocity that is not 0 shows that the push is added, and that x and z
        // are left as they were.
        list.front().velocity = {1, 1, 1};
        direct.Apply(list);
        ExpectNear(list.front().velocity, {1, 1 + c.push, 1});
    }
    // A tilted plane pushes along its own normal.
    zo::DirectForce tilted;
    tilted.force = 10;
    tilted.plane.SetNormal({1, 0, 0});
    // The normal was changed on the plane itself, so the plane in world space has to be brought up
    // to date before Apply uses it.
    tilted.UpdateWorld();
    zo::StateParticleList list = At({{-7, 0, 0}});
    tilted.Apply(list);
    // The particle lies behind the plane and is still pushed along +x, not away from the plane.
    ExpectNear(list.front().velocity, {1, 0, 0});
}

TEST_F(StateParticlesTest, ForcesAreAddedInWorldSpaceAndAppliedInOrder)
{
    test::InTempFolder folder;
    // The sphere in the middle is no force. It must be reported and skipped without losing the
    // force after it, which leaves two of the three entries.
    folder.Write("forces.xml",
                 "<ForceOperator><Forces>"
                 "<OmniForce Force=\"10\" Pivot=\"(1, 0, 0)\"/>"
                 "<ParamSphere/>"
                 "<DirectForce Force=\"-20\" CheckDist=\"1\" MinDist=\"0\" MaxDist=\"4\"><Plane><ParamPlane Normal=\"(0, 0, 1)\"/></Plane></DirectForce>"
                 "</Forces></ForceOperator>");
    // Set up before loading, as the complaint about the sphere is logged during the load.
    test::LogCapture capture;
    x::H<zo::ForceOperator> op = x::LoadObject<zo::ForceOperator>(u"forces.xml");
    ASSERT_NE(op, nullptr);
    EXPECT_NE(capture.Text().find("'Force' : expected, but 'ParamSphere' found"), std::string::npos) << capture.Text();
    ASSERT_EQ(op->forces.size(), 2u);
    zo::StateParticleList list = At({{4, 0, 2}});
    op->Update(list);
    // From the pivot along (3, 0, 2), then half the plane's push along z.
    const float l = std::sqrt(13.0f);
    // The omni force adds 1 along (3, 0, 2) / √13. The particle is 2 units from a plane whose
    // limit is 4, so -20 * 0.1 * 0.5 = -1 is added along z.
    ExpectNear(list.front().velocity, {3 / l, 0, 2 / l - 1});

    // Adding resets the placement of a force that had one.
    x::H<zo::OmniForce> omni(new zo::OmniForce);
    // Gives the force a placement of its own, 5 up, so that the world pivot starts at 5 + 1 = 6.
    omni->transform.m[3][1] = 5;
    omni->SetPivot({0, 1, 0});
    ExpectNear(omni->GetWorldPivot(), {0, 6, 0});
    // Appends the force and clears its transform, then brings the world pivot up to date. The
    // local pivot survives, which leaves it at y = 1.
    op->OnAddForce(omni.GetPtr());
    EXPECT_EQ(op->forces.size(), 3u);
    ExpectNear(omni->GetWorldPivot(), {0, 1, 0});
    EXPECT_EQ(omni->transform.m[3][1], 0);
    EXPECT_NE(op->GetClass()->FindMethod(u"AddForces"), nullptr);
}

TEST_F(StateParticlesTest, BubblesDriftSidewaysByTheirRecord)
{
    zo::BubleMotionOperator bubble;
    EXPECT_EQ(bubble.GetAxisCount(), 3u);
    ASSERT_EQ(bubble.GetAxes().size(), 3u);
    for (const auto& record : bubble.GetAxes()) {
        // Axes are random in direction but normalised, so only rounding may separate their length
        // from 1.
        EXPECT_NEAR(record.axis.Length(), 1, 1e-5f);
        EXPECT_EQ(record.amplitude, 1);
        EXPECT_EQ(record.period, 1);
    }
    // The count is capped at 256, and the list of records follows the capped value.
    bubble.SetAxisCount(1000);
    EXPECT_EQ(bubble.GetAxisCount(), 256u);
    EXPECT_EQ(bubble.GetAxes().size(), 256u);

    // The components are drawn y, x, z.
    const std::vector<int32_t> r = Upcoming(3);
    bubble.SetAxisCount(3);
    // Maps 0 to 200 and 32767 to -200. Only the direction counts, as the vector is normalised
    // afterwards.
    auto c = [](int32_t v) { return 200 - 400 * static_cast<float>(v) / 32767; };
    V3 first{c(r[1]), c(r[0]), c(r[2])};
    first.Normalize();
    ExpectNear(bubble.GetAxes()[0].axis, first);

    // Setting a value redraws it for the records that exist already, with no need to set the axis
    // count again.
    bubble.amplitude.SetValue(2);
    bubble.period.SetValue(0.5f);
    for (const auto& record : bubble.GetAxes()) {
        EXPECT_EQ(record.amplitude, 2);
        EXPECT_EQ(record.period, 0.5f);
    }
    zo::StateParticleList list = At({{0, 0, 0}});
    zo::StateParticle& p = list.front();
    // The number picks the record by remainder: 7 % 3 = 1, so the second axis applies.
    p.randomPercent = 7;
    p.age = 0.3f;
    p.velocity = {0, 0, 3};
    bubble.Update(list);
    V3 w = x::Cross(bubble.GetAxes()[1].axis, V3{0, 0, 3});
    w.Normalize();
    // The particle moves at right angles to both its axis and its velocity, by amplitude * cos(age
    // / period) * step = 2 * cos(0.6) * 0.1. The offset goes straight into the position and leaves
    // the velocity alone.
    ExpectNear(p.position, w * (2 * std::cos(0.3f / 0.5f) * 0.1f));
    EXPECT_EQ(p.velocity, (V3{0, 0, 3}));

    // A single axis: a particle moving along it stays where it is.
    bubble.SetAxisCount(1);
    const V3 axis = bubble.GetAxes()[0].axis;
    zo::StateParticleList along = At({{1, 1, 1}});
    // The cross product of parallel vectors is 0 and has no direction, so the operator must skip
    // the particle rather than normalise it.
    along.front().velocity = axis * 4;
    along.front().randomPercent = 42;
    bubble.Update(along);
    ExpectNear(along.front().position, {1, 1, 1});
}

TEST_F(StateParticlesTest, BubblesWithoutAxesOrPeriodsLeaveTheParticlesAlone)
{
    zo::BubleMotionOperator bubble;
    // With no records there is nothing to take a remainder by, so Update must return before it
    // picks one.
    bubble.SetAxisCount(0);
    EXPECT_TRUE(bubble.GetAxes().empty());
    zo::StateParticleList list = At({{1, 2, 3}});
    list.front().velocity = {1, 0, 0};
    list.front().randomPercent = 5;
    bubble.Update(list);
    ExpectNear(list.front().position, {1, 2, 3});

    // Values of 0 make every draw 0: the redraws give up and the axis does nothing.
    bubble.SetAxisCount(2);
    bubble.period.SetValue(0);
    bubble.amplitude.SetValue(0);
    for (const auto& record : bubble.GetAxes()) {
        EXPECT_EQ(record.period, 0);
        EXPECT_EQ(record.amplitude, 0);
    }
    // With an amplitude again, only the period of 0 can keep the particle in place; dividing its
    // age by that period must not reach the position.
    bubble.amplitude.SetValue(1);
    bubble.Update(list);
    ExpectNear(list.front().position, {1, 2, 3});
    EXPECT_TRUE(std::isfinite(list.front().position.x));
}

TEST_F(StateParticlesTest, ForceGizmosAreSpheresAndPlanesAtHalfColour)
{
    const C4 blue{0, 0, 1, 1};
    const C4 half{0, 0, 0.5f, 0.5f};
    size_t sphereLines = 0, planeLines = 0, iconLines = 0;
    {
        // The probe has its own block because a panel receives the debug lines for as long as it
        // exists; it must be gone before the panels below are made.
        test::RecordingDebugPanel probe;
        zo::ParamSphere sphere;
        sphere.DebugRender(blue);
        // The line counts are measured rather than written down, so the cases hold however finely
        // the gizmos are drawn.
        sphereLines = probe.lines.size();
        probe.Clear();
        zo::ParamPlane plane;
        plane.DebugRender(blue);
        planeLines = probe.lines.size();
        probe.Clear();
        plane.DrawIcon(blue);
        iconLines = probe.lines.size();
    }
    ASSERT_GT(sphereLines, 0u);
    ASSERT_GT(iconLines, 0u);
    auto count = [](const test::RecordingDebugPanel& panel, const C4& colour) {
        size_t n = 0;
        // Blue and alpha are enough to tell the colours apart: 1 and 1 for the full one, 0.5 and
        // 0.5 for the halved one.
        for (const auto& line : panel.lines)
            n += line.colour.b == colour.b && line.colour.a == colour.a;
        return n;
    };
    const struct {
        const char* name;
        bool omni, check;
        float min, max;
        // An omni force draws one more sphere for each limit above 0, checked or not. A direct
        // force draws its limits only when they are checked, each as an icon on both sides of the
        // plane: two limits make 2 * 2 = 4 icons.
        size_t full, halved;
    } cases[] = {
        {"omni, no limits", true, false, 0, 0, sphereLines, 0},
        {"omni, limits drawn unchecked", true, false, 1, 5, sphereLines, 2 * sphereLines},
        {"omni, one limit", true, true, 0, 5, sphereLines, sphereLines},
        {"direct, unchecked", false, false, 1, 5, planeLines, 0},
        {"direct, both limits", false, true, 1, 5, planeLines, 4 * iconLines},
        {"direct, one limit", false, true, 0, 5, planeLines, 2 * iconLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives both branches a common type, which the conditional operator needs.
        x::H<zo::Force> force(c.omni ? static_cast<zo::Force*>(new zo::OmniForce) : new zo::DirectForce);
        force->checkDist = c.check;
        force->minDist = c.min;
        force->maxDist = c.max;
        zo::ForceOperator op;
        op.OnAddForce(force.GetPtr());
        // A new panel for each case, so the counts start from 0.
        test::RecordingDebugPanel panel;
        op.DebugRender(blue);
        EXPECT_EQ(panel.lines.size(), c.full + c.halved);
        EXPECT_EQ(count(panel, blue), c.full);
        EXPECT_EQ(count(panel, half), c.halved);
    }
    // Scale, colour and bubble operators draw nothing.
    test::RecordingDebugPanel panel;
    zo::ScaleOperator().DebugRender(blue);
    zo::ColorOperator().DebugRender(blue);
    zo::BubleMotionOperator().DebugRender(blue);
    EXPECT_TRUE(panel.lines.empty());
}
