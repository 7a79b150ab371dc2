// The initializers a particle meets as it enters a state: colour, orientation and spin,
// speed in a cone that follows the emitter, positions from a parametric volume, scale;
// each draw taken in its fixed order, and the gizmos on the debug panel.
#include "tests/engine/particles/StateParticlesSupport.h"

#include "engine/particles/zoParamBox.h"
#include "engine/particles/zoParamPlane.h"
#include "engine/particles/zoParamSphere.h"
#include "engine/particles/zoParticleInitializerPosition.h"
#include "engine/particles/zoParticleInitializerSpeed.h"
#include "tests/support/RecordingDebugPanel.h"

#include <algorithm>
#include <cmath>

using test::StateParticlesTest;

namespace {

using V3 = x::Vector3_<float>;
using C4 = x::Color4_<float>;

// Maps a raw draw of 0 to 32767 onto 0 to 1. The tests below feed it into 1 - 2 * U(r), which
// gives +1 for a draw of 0 and -1 for a draw of 32767, so a low draw adds the variation and a high
// one takes it away.
float U(int32_t r) { return static_cast<float>(r) / 32767.0f; }

void ExpectClose(const V3& got, const V3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

x::Matrix4x4 Translation(float x, float y, float z)
{
    // Vectors are rows here, so a translation lives in the fourth row. The other cells are left
    // alone, which relies on a new matrix being the identity.
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// A seed whose first number is r.
uint32_t SeedGiving(int32_t r)
{
    // The search has no other way out than a match, so r has to be a number the generator can
    // return first. It probes with a generator of its own and leaves the shared one where it was.
    for (uint32_t seed = 0;; ++seed) {
        x::Rand probe(seed);
        if (probe.Next() == r)
            return seed;
    }
}

} // namespace

TEST_F(StateParticlesTest, SpeedFollowsLongitudeAndLatitudeMeasuredFromUp)
{
    // With latitude taken from +Y and longitude turning from +X towards +Z, the direction is (sin
    // lat * cos lon, cos lat, sin lat * sin lon). At 270/90 this is (0, 0, -1), times the speed of
    // 2. At latitude 0 the sine is zero, so the three longitudes tried there give the same upward
    // velocity.
    const struct {
        float longitude, latitude;
        V3 velocity;
    } cases[] = {
        {0, 0, {0, 2, 0}},     {123, 0, {0, 2, 0}},   {300, 0, {0, 2, 0}}, {0, 90, {2, 0, 0}},
        {90, 90, {0, 0, 2}},   {180, 90, {-2, 0, 0}}, {270, 90, {0, 0, -2}}, {0, 180, {0, -2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.longitude) + "/" + std::to_string(c.latitude));
        // No variation is set, so the exact directions below also require that the variations
        // start at zero.
        zo::SpeedInitializer speed;
        speed.SetSpeed(2);
        speed.SetLongitude(c.longitude);
        speed.SetLatitude(c.latitude);
        zo::StateParticle p;
        speed.Initialize(p);
        ExpectClose(p.velocity, c.velocity);
        // The world longitude is in radians and wrapped to be non-negative: 270 degrees has to
        // come back as about 4.712, not -1.571. The upper bound lies just above two pi to leave
        // room for float rounding.
        EXPECT_GE(speed.GetWorldLongitude(), 0);
        EXPECT_LT(speed.GetWorldLongitude(), 6.2832f);
    }
}

TEST_F(StateParticlesTest, SpeedAnglesAreHeldInTheirRanges)
{
    using Set = void (zo::SpeedInitializer::*)(float);
    using Get = float (zo::SpeedInitializer::*)() const;
    // Angles are clamped, not wrapped: a longitude of 400 is stored as 360 rather than 40, and -5
    // as 0. Both angles go up to 360, while their variations stop at 180.
    const struct {
        const char* name;
        Set set;
        Get get;
        float given, stored;
    } cases[] = {
        {"longitude", &zo::SpeedInitializer::SetLongitude, &zo::SpeedInitializer::GetLongitude, 400, 360},
        {"longitude", &zo::SpeedInitializer::SetLongitude, &zo::SpeedInitializer::GetLongitude, -5, 0},
        {"latitude", &zo::SpeedInitializer::SetLatitude, &zo::SpeedInitializer::GetLatitude, 361, 360},
        {"latitude", &zo::SpeedInitializer::SetLatitude, &zo::SpeedInitializer::GetLatitude, 45, 45},
        {"longitude variation", &zo::SpeedInitializer::SetLongitudeVariation,
         &zo::SpeedInitializer::GetLongitudeVariation, 200, 180},
        {"longitude variation", &zo::SpeedInitializer::SetLongitudeVariation,
         &zo::SpeedInitializer::GetLongitudeVariation, -1, 0},
        {"latitude variation", &zo::SpeedInitializer::SetLatitudeVariation,
         &zo::SpeedInitializer::GetLatitudeVariation, 181, 180},
    };
    for (const auto& c : cases) {
        zo::SpeedInitializer speed;
        (speed.*c.set)(c.given);
        EXPECT_EQ((speed.*c.get)(), c.stored) << c.name << " " << c.given;
    }
    // A negative variation spreads nothing: the draws leave the direction alone.
    zo::SpeedInitializer speed;
    // Both variations of -30 are stored as 0, which cancels whatever the draws bring. Latitude 90
    // and longitude 0 then give exactly +X at the default speed of 1.
    speed.SetLatitude(90);
    speed.SetLongitudeVariation(-30);
    speed.SetLatitudeVariation(-30);
    zo::StateParticle p;
    speed.Initialize(p);
    ExpectClose(p.velocity, {1, 0, 0});
}

TEST_F(StateParticlesTest, SpeedTakesItsThreeDrawsInOrderAndTheEmittersAxes)
{
    zo::SpeedInitializer speed;
    speed.SetLatitude(90);
    speed.SetLongitudeVariation(30);
    speed.SetLatitudeVariation(20);
    speed.SetSpeed(3);
    speed.SetSpeedVariation(50);
    // The node is scaled 2 along its first axis and moved: only the first changes speeds.
    x::Matrix4x4 world = Translation(5, 6, 7);
    // The speed along an axis is that axis's length times the speed: 2 * 3 = 6 on the first and 1
    // * 3 = 3 on the other two. The translation of (5, 6, 7) must not leak in.
    world.m[0][0] = 2;
    speed.SetTransform(world);
    ExpectClose(speed.GetAxisSpeeds(), {6, 3, 3});
    // Upcoming looks ahead without using up the numbers, so both calls start from the same place
    // in the sequence. They have to come before Initialize, which does consume its draws.
    const std::vector<int32_t> r = Upcoming(3);
    const int32_t r4 = Upcoming(4)[3];
    zo::StateParticle p;
    speed.Initialize(p);
    const float rad = 3.14159265f / 180;
    // The draws are spent on longitude, latitude and speed, in that order. Longitude ends within
    // 30 degrees of 0 and latitude between 70 and 110. The speed variation is a percentage, so 50
    // gives a factor from 0.5 to 1.5.
    const float lon = 30 * rad * (1 - 2 * U(r[0]));
    const float lat = 90 * rad + 20 * rad * (1 - 2 * U(r[1]));
    const float k = 1 + 0.5f * (1 - 2 * U(r[2]));
    ExpectClose(p.velocity, {std::sin(lat) * std::cos(lon) * 6 * k, std::cos(lat) * 3 * k,
                            std::sin(lat) * std::sin(lon) * 3 * k});
    // What was the fourth number is now the next one, which shows that Initialize took exactly
    // three. One draw more or less would shift the random sequence for whatever is initialized
    // afterwards.
    EXPECT_EQ(Upcoming(1)[0], r4);
}

TEST_F(StateParticlesTest, ACollapsedEmitterGivesFiniteAnglesAndNoSpeed)
{
    // A node scaled to nothing leaves no direction to normalise.
    x::Matrix4x4 world;
    for (int row = 0; row < 3; ++row)
        world.m[row][row] = 0;
    const struct {
        float longitude, latitude;
    } cases[] = {{0, 0}, {90, 90}, {200, 170}};
    for (const auto& c : cases) {
        zo::SpeedInitializer speed;
        speed.SetLongitude(c.longitude);
        speed.SetLatitude(c.latitude);
        speed.SetTransform(world);
        // Dividing by an axis length of zero would give a NaN or an infinity, and a NaN times a
        // zero speed is still NaN. The angles are therefore checked on their own as well as
        // through the velocity.
        EXPECT_TRUE(std::isfinite(speed.GetWorldLatitude()));
        EXPECT_TRUE(std::isfinite(speed.GetWorldLongitude()));
        ExpectClose(speed.GetAxisSpeeds(), {0, 0, 0}, 0);
        zo::StateParticle p;
        speed.Initialize(p);
        ExpectClose(p.velocity, {0, 0, 0}, 0);
    }
}

TEST_F(StateParticlesTest, ColourChannelsAreDrawnApartAndHeldWithinOne)
{
    // The second row has its minimum above its maximum, which is allowed: the interpolation simply
    // runs downwards. The third row reaches outside 0 to 1 at both ends to exercise the clamp.
    const struct {
        const char* name;
        C4 min, max;
    } cases[] = {
        {"black to white, opaque", {0, 0, 0, 1}, {1, 1, 1, 1}},
        {"minimum above maximum", {1, 0.8f, 0.6f, 1}, {0, 0.2f, 0.4f, 0}},
        {"beyond the range", {-1, 0.5f, 2, -0.5f}, {2, 0.5f, -1, 1.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zo::ColorInitializer colour;
        colour.minColor = c.min;
        colour.maxColor = c.max;
        const std::vector<int32_t> r = Upcoming(4);
        const int32_t next = Upcoming(5)[4];
        zo::StateParticle p;
        colour.Initialize(p);
        // The clamp comes after the interpolation, not on the two limits. Between -1 and 2, a draw
        // worth 0.25 gives -0.25 and so 0, whereas clamping the limits first would have given
        // 0.25.
        auto want = [&](float lo, float hi, int32_t draw) { return std::clamp(lo + U(draw) * (hi - lo), 0.0f, 1.0f); };
        EXPECT_FLOAT_EQ(p.color.r, want(c.min.r, c.max.r, r[0]));
        EXPECT_FLOAT_EQ(p.color.g, want(c.min.g, c.max.g, r[1]));
        EXPECT_FLOAT_EQ(p.color.b, want(c.min.b, c.max.b, r[2]));
        EXPECT_FLOAT_EQ(p.color.a, want(c.min.a, c.max.a, r[3]));
        EXPECT_EQ(Upcoming(1)[0], next) << "four draws";
    }
    // The maximum is left at its default, so a steady alpha of 1 needs that default to be at least
    // 1 in alpha. The loop repeats the check over different draws.
    zo::ColorInitializer opaque;
    opaque.minColor = {0, 0, 0, 1};
    for (int i = 0; i < 20; ++i) {
        zo::StateParticle p;
        opaque.Initialize(p);
        EXPECT_EQ(p.color.a, 1.0f);
    }
}

TEST_F(StateParticlesTest, OrientationAndSpinStrayByAFractionOfEachComponent)
{
    zo::OrientationInitializer orient;
    orient.orientation = {0, 0, 1};
    orient.orientVariation = 0.5f;
    orient.angularSpeed = {2, 0, -4};
    orient.angSpeedVariation = 0.25f;
    for (int i = 0; i < 10; ++i) {
        // Three draws go to the orientation and three to the spin, in the order x, y, z. A
        // component of zero still uses up its draw although a fraction of zero changes nothing,
        // which is why z is tested against r[2] and r[5].
        const std::vector<int32_t> r = Upcoming(6);
        zo::StateParticle p;
        orient.Initialize(p);
        EXPECT_EQ(p.orientation.x, 0);
        EXPECT_EQ(p.orientation.y, 0);
        EXPECT_FLOAT_EQ(p.orientation.z, 1 + 0.5f * (1 - 2 * U(r[2])));
        EXPECT_GE(p.orientation.z, 0.5f);
        EXPECT_LE(p.orientation.z, 1.5f);
        EXPECT_FLOAT_EQ(p.angularSpeed.x, 2 + 0.25f * 2 * (1 - 2 * U(r[3])));
        EXPECT_EQ(p.angularSpeed.y, 0);
        // The spread follows the sign of the component: a draw of 0 gives -5 and a draw of 32767
        // gives -3.
        EXPECT_FLOAT_EQ(p.angularSpeed.z, -4 + 0.25f * -4 * (1 - 2 * U(r[5])));
    }
}

TEST_F(StateParticlesTest, AScaleDrawTooSmallFallsBackToTheBaseValue)
{
    // With the variation held at 1, a draw r gives 2 - 2 * r / 32767. For 32766 that is about
    // 0.00006 and falls back to 1, for 32765 it is about 0.00012 and is kept, so the limit lies
    // between the two. An unheld variation of 2 would make the last row negative.
    const struct {
        const char* name;
        float value, variation;
        int32_t r;
        float scale;
    } cases[] = {
        {"no spread", 2, 0, 1000, 2},
        {"half spread, lowest draw", 1, 0.5f, 32767, 0.5f},
        {"half spread, highest draw", 1, 0.5f, 0, 1.5f},
        // The variation is held at 1, so the last draw reaches 0 and gives the value back.
        {"spread past the value, at zero", 1, 2, 32767, 1},
        {"spread past the value, just under the limit", 1, 2, 32766, 1},
        {"spread past the value, just over the limit", 1, 2, 32765, 1 + (1 - 2 * (32765 / 32767.0f))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zo::ScaleInitializer scale;
        scale.scaleFactor.SetValue(c.value);
        scale.scaleFactor.SetVariation(c.variation);
        // Seeding comes right before Initialize so that its first draw is c.r. Since all the
        // factors are compared with the same value, they have to share that one draw.
        x::Rand::Shared().Seed(SeedGiving(c.r));
        zo::StateParticle p;
        scale.Initialize(p);
        for (float factor : p.scale)
            EXPECT_FLOAT_EQ(factor, c.scale);
    }
}

TEST_F(StateParticlesTest, AVolumeSetsItsParticlesBackAlongTheEmittersMotion)
{
    zo::VolumePositionInitializer volume;
    // Without an object the initializer must leave both positions as they are, so they start from
    // values it would not produce by chance.
    zo::StateParticle untouched;
    untouched.position = {9, 9, 9};
    untouched.prevPosition = {8, 8, 8};
    volume.Initialize(untouched);
    ExpectClose(untouched.position, {9, 9, 9});
    ExpectClose(untouched.prevPosition, {8, 8, 8});

    x::H<zo::ParamSphere> sphere(new zo::ParamSphere);
    sphere->SetRadius(0.5f);
    volume.object = sphere;
    auto emit = [&] {
        zo::StateParticle p;
        volume.Initialize(p);
        return p;
    };
    zo::StateParticle p = emit();
    ExpectClose(p.prevPosition, p.position, 0);
    // A first transform has nothing before it to measure from. The emitter is taken as standing
    // still, not as having moved here from the origin.
    volume.SetTransform(Translation(1, 0, 0));
    p = emit();
    ExpectClose(p.prevPosition, p.position, 0);
    EXPECT_LE((p.position - V3{1, 0, 0}).Length(), 0.5001f);
    volume.SetTransform(Translation(4, 2, 0));
    p = emit();
    // The motion is the difference of the last two translations, (4, 2, 0) - (1, 0, 0). It is
    // subtracted from the new position to get the previous one.
    ExpectClose(p.position - p.prevPosition, {3, 2, 0});
    EXPECT_LE((p.position - V3{4, 2, 0}).Length(), 0.5001f);
    // The count stops at two: the motion is always that of the last transform.
    volume.SetTransform(Translation(4, 3, 0));
    EXPECT_EQ(volume.GetTransforms(), 2);
    p = emit();
    ExpectClose(p.position - p.prevPosition, {0, 1, 0});
}

TEST_F(StateParticlesTest, SurfaceAndPivotInitializersPlaceBothPositions)
{
    x::H<zo::ParamSphere> sphere(new zo::ParamSphere);
    sphere->SetRadius(2);
    sphere->SetPivotProperty({0, 1, 0});
    zo::SurfacePositionInitializer surface;
    surface.object = sphere;
    surface.SetTransform(Translation(3, 0, 0));
    // Two different transforms would give a volume initializer a motion of (2, 0, 0). The surface
    // one ignores it and sets both positions to the same point, at exactly the radius from the
    // moved pivot (5, 1, 0).
    surface.SetTransform(Translation(5, 0, 0));
    zo::StateParticle p;
    surface.Initialize(p);
    EXPECT_NEAR((p.position - V3{5, 1, 0}).Length(), 2, 1e-4f);
    ExpectClose(p.prevPosition, p.position, 0);

    zo::PivotPositionInitializer pivot;
    pivot.object = sphere;
    pivot.SetTransform(Translation(0, 0, -2));
    // The particle still carries its place on the sphere's surface, so this also shows that both
    // positions are overwritten.
    pivot.Initialize(p);
    ExpectClose(p.position, {0, 1, -2});
    ExpectClose(p.prevPosition, p.position, 0);

    // A plane has no inside: every initializer emits at its pivot.
    x::H<zo::ParamPlane> plane(new zo::ParamPlane);
    plane->SetPivotProperty({1, 2, 3});
    zo::VolumePositionInitializer volume;
    volume.object = plane;
    for (int i = 0; i < 3; ++i) {
        volume.Initialize(p);
        ExpectClose(p.position, {1, 2, 3});
    }
}

TEST_F(StateParticlesTest, InitializerGizmosAreTheConeAndTheVolume)
{
    test::RecordingDebugPanel panel;
    const C4 yellow{1, 1, 0, 1};
    zo::SpeedInitializer speed;
    speed.SetLatitude(90);
    speed.SetLongitudeVariation(20);
    speed.SetLatitudeVariation(10);
    speed.SetTransform(Translation(1, 2, 3));
    speed.DebugRender(yellow);
    // Four rays mark the corners of the cone and four arcs of 20 segments join them, 84 lines in
    // all. The arcs begin at index 4, so the joining check further down starts at 5, the first
    // segment with another arc segment before it.
    ASSERT_EQ(panel.lines.size(), 4u + 4u * 20u);
    for (size_t i = 0; i < panel.lines.size(); ++i) {
        const auto& line = panel.lines[i];
        EXPECT_EQ(line.colour.r, 1);
        EXPECT_EQ(line.colour.b, 0);
        // Rays from the emitter, then the arcs on the sphere of radius 10 about it.
        if (i < 4)
            ExpectClose(line.from, {1, 2, 3});
        EXPECT_NEAR((line.to - V3{1, 2, 3}).Length(), 10, 1e-3f);
    }
    // The arcs join up: each segment starts where the last one ended, round to the start.
    for (size_t i = 5; i < panel.lines.size(); ++i)
        ExpectClose(panel.lines[i].from, panel.lines[i - 1].to, 1e-4f);
    ExpectClose(panel.lines.back().to, panel.lines[0].to, 1e-3f);

    // A position initializer draws its volume, nothing without one.
    x::H<zo::ParamBox> box(new zo::ParamBox);
    test::RecordingDebugPanel own;
    box->DebugRender(yellow);
    // The box drawn directly is the reference count. The recorder is cleared afterwards so that
    // the initializer's own lines can be compared with it.
    const size_t boxLines = own.lines.size();
    own.Clear();
    zo::VolumePositionInitializer volume;
    volume.DebugRender(yellow);
    EXPECT_TRUE(own.lines.empty());
    volume.object = box;
    volume.DebugRender(yellow);
    EXPECT_EQ(own.lines.size(), boxLines);
    // Guards the comparison above from passing merely because both counts are zero.
    EXPECT_GT(boxLines, 0u);
}
