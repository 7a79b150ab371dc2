// The shapes "scene:showLights" draws for each light: where it stands, how far it reaches.
#include "engine/render/zoLineRenderer.h"
#include "engine/scene/zoLight.h"
#include "script/console/zoEnvironment.h"

#include <cmath>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;
using C4 = x::Color4_<float>;

// The side and up axes of a view along the direction with up (0, 1, 0), as a look-at frame has them.
void Frame(const V3& direction, V3& side, V3& up)
{
    V3 z = direction;
    z.Normalize();
    side = x::Cross(V3(0, 1, 0), z);
    side.Normalize();
    // A direction parallel to (0, 1, 0) gives a zero cross product, so the x axis stands in.
    // Straight down, (0, -1, 0), thus yields side (1, 0, 0) and up (0, 0, 1).
    if (x::Dot(side, side) <= x::kVanishing)
        side = V3(1, 0, 0);
    up = x::Cross(z, side);
}

// `u` and `v` must be perpendicular unit vectors, or the outline is not a circle. Eight segments
// make steps of 45 degrees, and the last one ends at the full turn, closing the ring.
void Circle(LineRenderer& lines, const V3& centre, const V3& u, const V3& v, float radius, int32_t segments,
            const C4& colour)
{
    const float step = 2 * x::kPi / float(segments);
    V3 last = centre + u * radius;
    for (int32_t i = 1; i <= segments; ++i) {
        const float a = step * float(i);
        const V3 next = centre + u * (radius * std::cos(a)) + v * (radius * std::sin(a));
        lines.DrawLine(last, next, colour);
        last = next;
    }
}

} // namespace

void Light::DrawDebugShapeIfShown()
{
    const Environment* environment = GetEnvironment();
    // An unset variable counts as off.
    if (environment && environment->Bool(u"scene:showLights").value_or(false) && GetLineRenderer())
        DrawDebugShape();
}

void Light::DrawDebugShape()
{
    LineRenderer* lines = GetLineRenderer();
    if (!lines || !light)
        return;
    const pf::D3DLIGHT9& l = light->light;
    // Inactive lights are drawn black, active ones in their diffuse colour.
    const C4 colour = active ? C4(l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a) : C4(0, 0, 0, 1);
    const C4 outer(colour.r / 2, colour.g / 2, colour.b / 2, colour.a / 2);
    const V3 p(l.Position.x, l.Position.y, l.Position.z);
    static const V3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (l.Type == LightInfoExt::kPointLight) {
        for (const V3& axis : kAxes)
            lines->DrawLine(p - axis * 0.25f, p + axis * 0.25f, colour);
        for (int32_t a = 0; a < 3; ++a) {
            // The remaining two axes span the ring's plane: a = 0 gives y and z, a = 1 gives z and
            // x, a = 2 gives x and y.
            const V3& u = kAxes[(a + 1) % 3];
            const V3& v = kAxes[(a + 2) % 3];
            if (l.Attenuation1 > 0.0001f)
                Circle(*lines, p, u, v, l.Attenuation1, 8, colour);
            // A reach of 10000 or more gets no ring.
            if (l.Attenuation2 < 10000)
                Circle(*lines, p, u, v, l.Attenuation2, 16, outer);
        }
        return;
    }
    V3 side, up;
    const V3 toAim = offsetDir - p;
    Frame(toAim, side, up);
    lines->DrawLine(p, offsetDir, colour);
    if (l.Type == LightInfoExt::kSpotLight) {
        const float distance = toAim.Length();
        // The hotspot is a full angle in degrees, so dividing by 360 gives half of it in radians.
        // At 90 the slope is tan(45°) = 1, and the cone's radius equals the distance from the
        // light.
        const float slope = std::tan(light->GetHotspot() * x::kPi / 360);
        V3 along = toAim;
        along.Normalize();
        if (l.Attenuation1 > 0.0001f)
            Circle(*lines, p + along * l.Attenuation1, side, up, slope * l.Attenuation1, 24, colour);
        if (l.Attenuation2 < 10000)
            Circle(*lines, p + along * l.Attenuation2, side, up, slope * l.Attenuation2, 24, outer);
        const float radius = slope * distance;
        Circle(*lines, offsetDir, side, up, radius, 24, colour);
        for (const V3& rim : {side * radius, side * -radius, up * radius, up * -radius})
            lines->DrawLine(p, offsetDir + rim, colour);
    } else if (l.Type == LightInfoExt::kDirectionalLight) {
        // Here the hotspot is used directly as a radius, not as an angle: the rings at both ends
        // are equal and the joining lines run parallel.
        const float radius = light->GetHotspot();
        Circle(*lines, p, side, up, radius, 24, colour);
        Circle(*lines, offsetDir, side, up, radius, 24, colour);
        for (const V3& rim : {side * radius, side * -radius, up * radius, up * -radius})
            lines->DrawLine(p + rim, offsetDir + rim, colour);
    }
}

} // namespace zo
