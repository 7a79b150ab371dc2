/*
 * Gives each new particle a velocity in a random direction about a central one, with a random
 * change of speed. The setters and SetTransform keep derived values up to date: UpdateDirection
 * turns the local angles into world angles, and UpdateAxisSpeeds works out one speed per axis.
 * Initialize and DebugRender read those derived values and never the angles in degrees, so a
 * change to an input must also refresh what depends on it.
 */
#include "engine/particles/zoParticleInitializerSpeed.h"

#include "engine/scene/sff/zoDebugPanel.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

constexpr float kTwoPi = 2 * x::kPi;

// Clamps and does not wrap: with a top of 360, 370 becomes 360 and -10 becomes 0. A NaN fails both
// tests and comes back unchanged.
float Held(float v, float top) { return v < 0 ? 0.0f : v > top ? top : v; }

// Both angles are in radians. A latitude of 0 gives +Y whatever the longitude; a latitude of 90
// degrees with a longitude of 90 gives +Z.
x::Vector3_<float> Direction(float lon, float lat)
{
    return {std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
}

float RowLength(const x::Matrix4x4& m, int row)
{
    const x::Vector3_<float> r{m.m[row][0], m.m[row][1], m.m[row][2]};
    return r.Length();
}

} // namespace

void SpeedInitializer::DescribeClass(x::StdClass& cls)
{
    using S = SpeedInitializer;
    cls.Register(u"SpeedInitializer", &x::NewObject<S>);
    // The angles are registered with their setters, so a value set through the class description
    // is clamped and refreshes the derived values too.
    cls.AddProtectedProperty(u"Longitude", &S::GetLongitude, &S::SetLongitude, u"Horizontal angle (0..360 degrees)");
    cls.AddProtectedProperty(u"Latitude", &S::GetLatitude, &S::SetLatitude, u"Vertical angle (0..360 degrees)");
    cls.AddProtectedProperty(u"LongitudeVariation", &S::GetLongitudeVariation, &S::SetLongitudeVariation,
                             u"Horizontal angle variation (0..+180 degrees)");
    cls.AddProtectedProperty(u"LatitudeVariation", &S::GetLatitudeVariation, &S::SetLatitudeVariation,
                             u"Vertical angle variation (0..+180 degrees)");
    cls.AddProtectedProperty(u"Speed", &S::GetSpeed, &S::SetSpeed, u"Speed");
    cls.AddProtectedProperty(u"SpeedVariation", &S::GetSpeedVariation, &S::SetSpeedVariation, u"Speed variation (%)");
}

void SpeedInitializer::SetLongitude(float degrees)
{
    longitude_ = Held(degrees, 360);
    UpdateDirection();
}

void SpeedInitializer::SetLatitude(float degrees)
{
    latitude_ = Held(degrees, 360);
    UpdateDirection();
}

void SpeedInitializer::SetLongitudeVariation(float degrees)
{
    longitudeVariation_ = Held(degrees, 180);
    // The variation is applied around the world angles, so only its radian copy changes and the
    // direction need not be worked out again.
    varLon_ = longitudeVariation_ * x::kRadiansPerDegree;
}

void SpeedInitializer::SetLatitudeVariation(float degrees)
{
    latitudeVariation_ = Held(degrees, 180);
    varLat_ = latitudeVariation_ * x::kRadiansPerDegree;
}

void SpeedInitializer::SetSpeed(float speed)
{
    speed_ = speed;
    UpdateAxisSpeeds();
}

void SpeedInitializer::SetTransform(const x::Matrix4x4& world)
{
    // Stored first, because both updates read world_.
    world_ = world;
    UpdateDirection();
    UpdateAxisSpeeds();
}

void SpeedInitializer::UpdateDirection()
{
    const x::Vector3_<float> local = Direction(longitude_ * x::kRadiansPerDegree, latitude_ * x::kRadiansPerDegree);
    x::Vector3_<float> d;
    x::Matrix4x4::TransformDirection(d, local, world_);
    // The matrix's scale must not reach the angles, since acos reads a latitude from y only at
    // unit length. The scale is taken up by the axis speeds instead.
    d.Normalize();
    // A unit vector rounded past 1 would give no angle at all.
    worldLatitude_ = std::acos(std::clamp(d.y, -1.0f, 1.0f));
    const float s = std::sin(worldLatitude_);
    // Straight up or down, every longitude gives the same direction and the divisions below would
    // be by zero, so 0 is chosen.
    if (x::IsZero(s)) {
        worldLongitude_ = 0;
        return;
    }
    // d.x / s is the cosine of the longitude, but acos answers only 0 to pi, so the sign of z
    // picks the half turn. For (0, 0, -1), c is pi/2 and the longitude becomes 3pi/2.
    const float c = std::acos(std::clamp(d.x / s, -1.0f, 1.0f));
    worldLongitude_ = d.z / s < 0 ? kTwoPi - c : c;
}

void SpeedInitializer::UpdateAxisSpeeds()
{
    // A speed of 2 under a row of length 3 gives 6 on that axis.
    sx_ = speed_ * RowLength(world_, 0);
    sy_ = speed_ * RowLength(world_, 1);
    sz_ = speed_ * RowLength(world_, 2);
}

void SpeedInitializer::Initialize(StateParticle& particle)
{
    const float u1 = DrawUnit();
    const float u2 = DrawUnit();
    const float u3 = DrawUnit();
    // The factor 1 - 2 * u turns a draw of 0 into the full variation upwards, 0.5 into none and 1
    // into the full variation downwards.
    const float lon = worldLongitude_ + varLon_ * (1 - 2 * u1);
    const float lat = worldLatitude_ + varLat_ * (1 - 2 * u2);
    // The variation is a percentage and isn't clamped: 50 with a draw of 0 gives k = 0.5, one and
    // a half times the speed. Above 100, k can fall below -1 and turn the velocity round.
    const float k = 0.01f * speedVariation_ * (1 - 2 * u3);
    const x::Vector3_<float> d = Direction(lon, lat);
    particle.velocity = {d.x * sx_ * (1 + k), d.y * sy_ * (1 + k), d.z * sz_ * (1 + k)};
}

void SpeedInitializer::DebugRender(const x::Color4_<float>& colour)
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    const x::Vector3_<float> origin{world_.m[3][0], world_.m[3][1], world_.m[3][2]};
    const float lon0 = worldLongitude_ - varLon_, lon1 = worldLongitude_ + varLon_;
    const float lat0 = worldLatitude_ - varLat_, lat1 = worldLatitude_ + varLat_;
    auto at = [&](float lon, float lat) { return origin + kRayLength * Direction(lon, lat); };
    panel->AddLine(origin, at(lon0, lat0), colour);
    panel->AddLine(origin, at(lon0, lat1), colour);
    panel->AddLine(origin, at(lon1, lat1), colour);
    panel->AddLine(origin, at(lon1, lat0), colour);
    // The cap's border, walked round: up the small longitude, along the large latitude,
    // down the large longitude, back along the small latitude.
    const struct {
        float lonFrom, latFrom, lonTo, latTo;
    } arcs[4] = {{lon0, lat0, lon0, lat1}, {lon0, lat1, lon1, lat1}, {lon1, lat1, lon1, lat0}, {lon1, lat0, lon0, lat0}};
    for (const auto& arc : arcs) {
        x::Vector3_<float> from = at(arc.lonFrom, arc.latFrom);
        // Starts at 1 because `from` already holds the arc's first point; t reaches 1 on the last
        // step, so each arc runs its full length.
        for (int i = 1; i <= kArcSegments; ++i) {
            const float t = static_cast<float>(i) / kArcSegments;
            const x::Vector3_<float> to =
                at(arc.lonFrom + t * (arc.lonTo - arc.lonFrom), arc.latFrom + t * (arc.latTo - arc.latFrom));
            panel->AddLine(from, to, colour);
            from = to;
        }
    }
}

} // namespace zo
