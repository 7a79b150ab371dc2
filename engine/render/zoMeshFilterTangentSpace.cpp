/*
 * Widens each vertex by three texture sets and fills the first two with a tangent frame. Apply
 * checks the new format and the indices, copies the old vertices into zeroed wider ones, adds up
 * each triangle's texture gradients at its corners, and then makes the frame perpendicular and of
 * unit length at each vertex. Vertices shared by several triangles therefore get a smoothed
 * tangent.
 */
#include "engine/render/zoMeshFilterTangentSpace.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "base/xVector.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshLayout.h"
#include "platform/fx/pfMeshHelpers.h"

#include <cmath>
#include <cstring>

namespace zo {

namespace {

const MeshFilterRegistration<TangentSpaceMeshFilter> kMeshFilterTangentSpaceRegistration(u"TangentSpace");

[[noreturn]] void Fail(int32_t line)
{
    throw x::Exception(u"Release Assertion Failed (file = zoMeshFilter, line = " + x::IntToStr(line) + u")\n", 0,
                       true);
}

using V3 = x::Vector3_<float>;

V3 Read(const uint8_t* at)
{
    V3 v;
    std::memcpy(&v.x, at, 4);
    std::memcpy(&v.y, at + 4, 4);
    std::memcpy(&v.z, at + 8, 4);
    return v;
}

void Write(uint8_t* at, const V3& v)
{
    std::memcpy(at, &v.x, 4);
    std::memcpy(at + 4, &v.y, 4);
    std::memcpy(at + 8, &v.z, 4);
}

// Returns a reference into v, so callers can add to one axis in place.
float& Component(V3& v, int k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

V3 Normalised(V3 v)
{
    v.Normalize();
    return v;
}

} // namespace

bool TangentSpaceMeshFilter::IsSameKind(const MeshFilter& other) const
{
    return dynamic_cast<const TangentSpaceMeshFilter*>(&other) != nullptr;
}

void TangentSpaceMeshFilter::Apply(SWMesh& mesh)
{
    // A format holds at most 8 texture sets, so a mesh may come with 1 to 5. With one set, the new
    // ones are 1, 2 and 3.
    const uint32_t sets = (mesh.vertexFormat & pf::D3DFVF_TEXCOUNT_MASK) >> pf::D3DFVF_TEXCOUNT_SHIFT;
    if (sets < 1 || sets + 3 > 8)
        Fail(__LINE__);
    uint32_t fvf = (mesh.vertexFormat & ~pf::D3DFVF_TEXCOUNT_MASK) | ((sets + 3) << pf::D3DFVF_TEXCOUNT_SHIFT);
    for (uint32_t s = sets; s < sets + 3; ++s)
        fvf = (fvf & ~(3u << (16 + 2 * s))) | (1u << (16 + 2 * s));   // three floats
    // Every check runs before the mesh changes.
    const uint32_t oldSize = mesh.vertexSize;
    // Three sets of three floats take 36 bytes; any other growth would break the prefix copy
    // below.
    if (pf::D3DXGetFVFVertexSize(fvf) != oldSize + 36)
        Fail(__LINE__);
    // The probe takes the new format in the mesh's place, so the layout can be checked while the
    // mesh is still untouched.
    SWMesh probe;
    probe.SetFVF(fvf);
    const VertexLayout layout(probe);
    if (layout.position < 0 || layout.normal < 0 || layout.texture[0] < 0 || layout.textureSize[0] < 2)
        Fail(__LINE__);
    for (uint16_t index : mesh.indices)
        if (index >= mesh.vertexCount)
            Fail(__LINE__);

    mesh.SetFVF(fvf);
    // Texture sets come last in a flexible vertex format, so the old vertex is a prefix of the new
    // one. The zero fill is also the starting value of the sums below.
    std::vector<uint8_t> widened(size_t(mesh.vertexCount) * mesh.vertexSize, 0);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        std::memcpy(widened.data() + size_t(v) * mesh.vertexSize, mesh.vertices.data() + size_t(v) * oldSize, oldSize);
    mesh.vertices = std::move(widened);

    const int32_t tangent = layout.texture[sets], binormal = layout.texture[sets + 1];
    auto uv = [&](uint32_t v) {
        float st[2];
        std::memcpy(st, mesh.Vertex(v) + layout.texture[0], 8);
        return std::pair<float, float>(st[0], st[1]);
    };
    for (uint32_t t = 0; t + 2 < mesh.indexCount; t += 3) {
        const uint16_t corner[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        V3 p[3];
        std::pair<float, float> st[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = Read(mesh.Vertex(corner[c]) + layout.position);
            st[c] = uv(corner[c]);
        }
        // For one axis k, the triangle is a plane in (position k, s, t) space with normal n, and
        // the slopes of the position along s and t are -n.y / n.x and -n.z / n.x. With x going 0,
        // 2, 0 over (s, t) = (0, 0), (1, 0), (0, 1), the cross product is (1, -2, 0), so the
        // tangent's x grows by 2.
        for (int k = 0; k < 3; ++k) {
            const V3 a{Component(p[1], k) - Component(p[0], k), st[1].first - st[0].first,
                       st[1].second - st[0].second};
            const V3 b{Component(p[2], k) - Component(p[0], k), st[2].first - st[0].first,
                       st[2].second - st[0].second};
            const V3 n = Normalised(x::Cross(a, b));
            // n.x is near zero when the corners' texture coordinates span almost no area, and the
            // divisions below would blow up.
            if (std::fabs(n.x) < 0.0001f)
                continue;
            for (int c = 0; c < 3; ++c) {
                uint8_t* vertex = mesh.Vertex(corner[c]);
                V3 tv = Read(vertex + tangent), bv = Read(vertex + binormal);
                Component(tv, k) -= n.y / n.x;
                Component(bv, k) -= n.z / n.x;
                Write(vertex + tangent, tv);
                Write(vertex + binormal, bv);
            }
        }
    }
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        uint8_t* vertex = mesh.Vertex(v);
        const V3 normal = Normalised(Read(vertex + layout.normal));
        Write(vertex + layout.normal, normal);
        const V3 t = Normalised(Read(vertex + tangent));
        // With normal (0, 0, 1) and t (1, 0, 0), b is (0, -1, 0); the stored tangent is (1, 0, 0)
        // and the binormal (0, 1, 0).
        const V3 b = Normalised(x::Cross(t, normal));
        Write(vertex + tangent, Normalised(x::Cross(normal, b)));
        Write(vertex + binormal, V3{-b.x, -b.y, -b.z});
    }
}

} // namespace zo
