// Which faces of a point light's shadow cube the camera can see, and how finely to draw them.
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoFrustum.h"
#include "engine/scene/zoLightInfoExt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;

// The five points of each face's pyramid: the light's centre and that face's corners.
void FacePyramids(const V3& c, float h, V3 out[6][5])
{
    // Faces are numbered +x, -x, +y, -y, +z, -z, the same order as kFaces in the shadow pass, so
    // one faces array serves both. Face 3, for example, has axis 1, side -h, u = 2 and v = 0, and
    // its corner for k = 1 is the centre plus (-h, -h, +h).
    for (int32_t face = 0; face < 6; ++face) {
        const int32_t axis = face / 2;
        const float side = (face & 1) ? -h : h;
        const int32_t u = (axis + 1) % 3, v = (axis + 2) % 3;
        out[face][0] = c;
        for (int32_t k = 0; k < 4; ++k) {
            float p[3] = {c.x, c.y, c.z};
            p[axis] += side;
            p[u] += (k & 1) ? h : -h;
            p[v] += (k & 2) ? h : -h;
            out[face][k + 1] = {p[0], p[1], p[2]};
        }
    }
}

// Clears the faces whose interval on the axis lies apart from the hull's.
void TestFaceAxis(const Frustum& frustum, const V3& axis, const V3 pyramids[6][5], bool faces[6])
{
    // The cross product of two parallel edges is nearly zero. Every point projects to about the
    // same value on such an axis, so it can't separate anything.
    if (x::Dot(axis, axis) <= x::kVanishing)
        return;
    const auto [centre, halfLength] = frustum.ProjectOnAxis(axis);
    for (int32_t face = 0; face < 6; ++face) {
        if (!faces[face])
            continue;
        float lo = x::Dot(axis, pyramids[face][0]), hi = lo;
        for (int32_t k = 1; k < 5; ++k) {
            const float d = x::Dot(axis, pyramids[face][k]);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // Two intervals are apart when their midpoints lie further from each other than the sum of
        // their half lengths. A pyramid over 2..6 against a hull with centre 10 and half length 3
        // gives 6 > 5, so the face goes; with half length 4 they just touch and it stays. One
        // separating axis is enough, and a cleared face is never set again.
        if (std::fabs((hi + lo) / 2 - centre) > (hi - lo) / 2 + halfLength)
            faces[face] = false;
    }
}

} // namespace

// Inside the light's box of half side Attenuation2 the factor is 1. Outside, it falls with
// distance and stays within 0.0625..1. With h = 10, a camera 100 away gives about 0.173, and the
// lower limit takes over beyond about 277.
float LightInfoExt::ComputeResolutionFactor(const V3& cameraEye) const
{
    const float h = light.Attenuation2;
    const V3 c(light.Position.x, light.Position.y, light.Position.z);
    if (cameraEye.x >= c.x - h && cameraEye.x <= c.x + h && cameraEye.y >= c.y - h && cameraEye.y <= c.y + h &&
        cameraEye.z >= c.z - h && cameraEye.z <= c.z + h)
        return 1.0f;
    const V3 d = cameraEye - c;
    const float distance = std::sqrt(x::Dot(d, d));
    const float factor = distance > 0 ? std::sqrt(3.0f) * h / distance : 1.0f;
    return std::min(std::max(factor, 0.0625f), 1.0f);
}

// Only clears entries, so the caller must start with all of them true. Without a camera or frustum
// every face stays.
void LightInfoExt::CullCubeFaces(bool faces[6]) const
{
    Camera* camera = Camera::current.Get();
    const Frustum* frustum = camera ? camera->GetFrustum() : nullptr;
    if (!frustum)
        return;
    V3 pyramids[6][5];
    FacePyramids({light.Position.x, light.Position.y, light.Position.z}, light.Attenuation2, pyramids);
    // These are the normals of the pyramids' own planes: the cube's sides and the diagonal planes
    // through its centre. The sign of an axis doesn't matter, so nine cover all six pyramids.
    static const V3 kFixed[] = {{1, 0, 0},  {0, 1, 0}, {0, 0, 1},  {1, 0, 1},  {-1, 0, 1},
                                {1, 1, 0},  {-1, 1, 0}, {0, 1, 1}, {0, -1, 1}};
    for (const V3& axis : kFixed)
        TestFaceAxis(*frustum, axis, pyramids, faces);
    // The frustum keeps its planes in camera space.
    auto world = [&](const FrustumPlane& plane) {
        V3 out;
        x::Matrix4x4::TransformDirection(out, plane.Normal(), frustum->GetCameraToWorld());
        return out;
    };
    TestFaceAxis(*frustum, world(frustum->GetFarPlane()), pyramids, faces);
    for (const FrustumPlane& plane : frustum->GetSidePlanes())
        TestFaceAxis(*frustum, world(plane), pyramids, faces);
    // The directions of the pyramids' edges: three for the cube's sides, four from the centre to
    // the corners. Crossed with the frustum's edges below, they catch shapes that no plane normal
    // separates.
    static const V3 kEdgeAxes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}};
    const std::vector<V3>& corners = frustum->GetCorners();
    const V3 eye = frustum->GetEye();
    std::vector<V3> edges;
    // The modulo closes the outline, joining the last corner to the first.
    for (size_t i = 0; i < corners.size(); ++i)
        edges.push_back(corners[(i + 1) % corners.size()] - corners[i]);
    for (const V3& corner : corners)
        edges.push_back(corner - eye);
    for (const V3& edge : edges)
        for (const V3& axis : kEdgeAxes)
            TestFaceAxis(*frustum, x::Cross(edge, axis), pyramids, faces);
}

} // namespace zo
