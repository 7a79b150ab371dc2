#include "engine/render/zoOutlineMeshFilter.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "base/xVector.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshLayout.h"
#include "engine/render/zoMeshWeld.h"
#include "engine/scene/sff/zoDebugPanel.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace zo {

namespace {

const MeshFilterRegistration<OutlineMeshFilter> kRegistration(u"Outline");

using V3 = x::Vector3_<float>;

V3 Read(const uint8_t* at)
{
    V3 v;
    std::memcpy(&v.x, at, 12);
    return v;
}

void Write(uint8_t* at, const V3& v)
{
    std::memcpy(at, &v.x, 12);
}

struct Edge {
    V3 f1, f2;
    uint32_t first, second;   // input vertices
    bool twoFaces;
};

} // namespace

bool OutlineMeshFilter::IsSameKind(const MeshFilter& other) const
{
    return dynamic_cast<const OutlineMeshFilter*>(&other) != nullptr;
}

MergedInfluences MergeInfluences(const float* firstWeights, const uint8_t* firstBones, const float* secondWeights,
                                 const uint8_t* secondBones, int32_t w)
{
    struct Entry {
        float weight;
        uint8_t bone;
        int32_t uses;
    };
    std::vector<Entry> list;
    auto add = [&](float weight, uint8_t bone) {
        if (weight <= 0.0001f)
            return;
        for (Entry& e : list)
            if (e.bone == bone) {
                e.weight += weight;
                ++e.uses;
                return;
            }
        list.push_back({weight, bone, 1});
    };
    float firstSum = 0, secondSum = 0;
    for (int32_t i = 0; i < w; ++i) {
        add(firstWeights[i], firstBones[i]);
        add(secondWeights[i], secondBones[i]);
        firstSum += firstWeights[i];
        secondSum += secondWeights[i];
    }
    add(1 - firstSum, firstBones[w]);
    add(1 - secondSum, secondBones[w]);
    while (list.size() < size_t(w + 1))
        list.push_back({0, 0, 1});
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.weight > b.weight; });
    MergedInfluences merged{};
    float sum = 0;
    for (int32_t i = 0; i <= w; ++i) {
        merged.weights[i] = list[i].weight / float(list[i].uses);
        merged.bones[i] = list[i].bone;
        sum += merged.weights[i];
    }
    if (sum > 0)
        for (int32_t i = 0; i <= w; ++i)
            merged.weights[i] /= sum;
    return merged;
}

void OutlineMeshFilter::Apply(SWMesh& mesh)
{
    const VertexLayout in(mesh);
    const BlendGroup group = in.blendGroups.empty() ? BlendGroup{} : in.blendGroups[0];
    const int32_t w = group.weights;
    if (w > 3)
        throw x::Exception(u"OutlineMeshFilter: unsupported fvf");
    if (mesh.primitiveType != pf::D3DPT_TRIANGLELIST || in.position < 0 || in.normal < 0)
        throw x::Exception(u"OutlineMeshFilter: the mesh needs a triangle list with positions and normals");
    const uint32_t n = mesh.indexCount / 3;
    for (uint32_t i = 0; i < n * 3; ++i)
        if (mesh.indices[i] >= mesh.vertexCount)
            throw x::Exception(u"OutlineMeshFilter: index past the last vertex");
    const bool skinned = w > 0 && group.weightsOffset >= 0;

    uint32_t clusters = 0;
    const std::vector<uint32_t> ids = WeldPositions(mesh, in.position, clusters);
    std::vector<V3> normals(clusters, V3{0, 0, 0});
    std::vector<Edge> edges;
    std::unordered_map<uint64_t, uint32_t> edgeOf;   // (first id, second id) → edge
    edges.reserve(size_t(n) * 2);
    edgeOf.reserve(size_t(n) * 2);
    auto key = [](uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; };
    for (uint32_t t = 0; t < n; ++t) {
        uint32_t corner[3];
        V3 p[3];
        for (int k = 0; k < 3; ++k) {
            corner[k] = mesh.indices[3 * t + k];
            p[k] = Read(mesh.Vertex(corner[k]) + in.position);
            V3 normal = Read(mesh.Vertex(corner[k]) + in.normal);
            normal.Normalize();
            normals[ids[corner[k]]] += normal;
        }
        V3 face = x::Cross(p[1] - p[0], p[2] - p[0]);
        face.Normalize();
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            const uint32_t a = ids[corner[k]], b = ids[corner[k1]];
            if (auto found = edgeOf.find(key(a, b)); found != edgeOf.end()) {
                edges[found->second].f2 = face;
                edges[found->second].twoFaces = true;
                continue;
            }
            auto [slot, made] = edgeOf.emplace(key(b, a), uint32_t(edges.size()));
            if (made)
                edges.push_back({});
            edges[slot->second] = {face, V3{0, 0, 0}, corner[k1], corner[k], false};
        }
    }
    for (V3& normal : normals)
        normal.Normalize();

    auto hidden = [&](const SWMesh& input, const Edge& e) {
        return in.diffuse >= 0 && input.Vertex(e.first)[in.diffuse + 3] == 0 &&
               input.Vertex(e.second)[in.diffuse + 3] == 0;
    };
    uint32_t fins = 0;
    for (const Edge& e : edges)
        fins += hidden(mesh, e) ? 0 : 1;
    if (uint64_t(fins) * 4 > 0xFFFF)
        throw x::Exception(u"OutlineMeshFilter: " + x::UIntToString(fins) + u" fins need more than 65535 vertices");

    // Every check is behind us: the mesh changes from here on.
    const SWMesh source(mesh);
    const uint32_t inputTriangles = n, inputVertices = mesh.vertexCount;
    uint32_t fvf = w == 0 ? 1377024u : w < 3 ? 1377344u : 5571648u;
    fvf |= mesh.vertexFormat & (pf::D3DFVF_POSITION_MASK | pf::D3DFVF_LASTBETA_UBYTE4 | pf::D3DFVF_LASTBETA_D3DCOLOR);
    const bool usesFormatWeights = mesh.usesFormatWeights;
    mesh.SetFVF(fvf);
    mesh.usesFormatWeights = usesFormatWeights;
    const VertexLayout out(mesh.vertexFormat);
    mesh.blendGroups = {{out.texture[0] + 36, w, out.diffuse}};
    mesh.vertices.assign(size_t(fins) * 4 * mesh.vertexSize, 0);
    mesh.indices.assign(size_t(fins) * 6, 0);
    mesh.vertexCount = fins * 4;
    mesh.indexCount = fins * 6;

    // The format's own weights and bone bytes sit behind the position in both layouts.
    size_t boneBytes = skinned ? size_t(4 * w) + (group.indicesOffset >= 0 ? 4 : 0) : 0;
    const uint32_t positionPart = pf::FvfVertexSize(mesh.vertexFormat & (pf::D3DFVF_POSITION_MASK |
                                                                         pf::D3DFVF_LASTBETA_D3DCOLOR));
    if (group.weightsOffset != 12 || 12 + boneBytes > positionPart)
        boneBytes = 0;
    uint32_t v = 0;
    for (Edge& e : edges) {
        if (!e.twoFaces)
            e.f2 = -e.f1;
        if (hidden(source, e))
            continue;
        const uint8_t* first = source.Vertex(e.first);
        const uint8_t* second = source.Vertex(e.second);
        const V3 p = Read(first + in.position), q = Read(second + in.position);
        const V3 np = normals[ids[e.first]], nq = normals[ids[e.second]];
        const V3 middle = (p + q) * 0.5f;
        const V3 positions[4] = {p, q, q + nq * 2.0f, p + np * 2.0f};
        const uint8_t* owners[4] = {first, second, second, first};
        MergedInfluences merged{};
        if (skinned) {
            float wa[3] = {}, wb[3] = {};
            uint8_t ba[4] = {}, bb[4] = {};
            std::memcpy(wa, first + group.weightsOffset, size_t(4 * w));
            std::memcpy(wb, second + group.weightsOffset, size_t(4 * w));
            if (group.indicesOffset >= 0) {
                std::memcpy(ba, first + group.indicesOffset, 4);
                std::memcpy(bb, second + group.indicesOffset, 4);
            }
            merged = MergeInfluences(wa, ba, wb, bb, w);
        }
        for (int c = 0; c < 4; ++c) {
            uint8_t* vertex = mesh.Vertex(v + c);
            Write(vertex + out.position, positions[c]);
            Write(vertex + out.texture[0], e.f1);
            Write(vertex + out.texture[1], e.f2);
            Write(vertex + out.texture[2], middle);
            if (skinned) {
                std::memcpy(vertex + 12, owners[c] + 12, boneBytes);
                std::memcpy(vertex + out.texture[0] + 36, merged.weights, size_t(4 * w));
                std::memcpy(vertex + out.diffuse, merged.bones, size_t(w + 1));
            }
        }
        const uint16_t quad[6] = {uint16_t(v), uint16_t(v + 1), uint16_t(v + 2),
                                  uint16_t(v), uint16_t(v + 2), uint16_t(v + 3)};
        std::memcpy(&mesh.indices[size_t(v / 4) * 6], quad, sizeof quad);
        v += 4;
    }
    if (GetDebugPanel())
        if (Program* program = GetProgram())
            program->Log(u"OutlineMeshFilter: " + x::UIntToString(inputTriangles) + u" faces, " +
                             x::UIntToString(inputVertices) + u" verts   become  " +
                             x::UIntToString(mesh.indexCount / 3) + u" faces, " + x::UIntToString(mesh.vertexCount) +
                             u" verts\n",
                         false);
}

} // namespace zo
