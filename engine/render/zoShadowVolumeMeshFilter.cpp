#include "engine/render/zoShadowVolumeMeshFilter.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "base/xVector.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshEdges.h"
#include "engine/render/zoMeshLayout.h"
#include "engine/render/zoMeshWeld.h"

#include <algorithm>
#include <cstring>

namespace zo {

namespace {

const MeshFilterRegistration<ShadowVolumeMeshFilter> kShadowVolumeMeshFilterRegistration(u"ShadowVolume");

using edges::Read;
using edges::V3;
using edges::Write;

constexpr char16_t kName[] = u"ShadowVolumeMeshFilter";

std::u16string PointText(const V3& p)
{
    return u"(" + x::FloatToStr(p.x) + u", " + x::FloatToStr(p.y) + u", " + x::FloatToStr(p.z) + u")";
}

uint32_t TextureSize(uint32_t set, uint32_t floats)
{
    static const uint32_t kCode[5] = {0, 3, 0, 1, 2};   // by float count: 1 → 3, 2 → 0, 3 → 1, 4 → 2
    return kCode[floats] << (16 + 2 * set);
}

// The chosen output formats by input weight count.
uint32_t OutputFormat(int32_t weights)
{
    if (weights == 0)
        return pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL;
    static const uint32_t kPosition[4] = {0, pf::D3DFVF_XYZB2, pf::D3DFVF_XYZB3, pf::D3DFVF_XYZB4};
    uint32_t fvf = kPosition[weights] | pf::D3DFVF_LASTBETA_UBYTE4 | pf::D3DFVF_DIFFUSE | pf::D3DFVF_SPECULAR |
                   (6u << pf::D3DFVF_TEXCOUNT_SHIFT);
    for (uint32_t s = 0; s < 6; ++s)
        fvf |= TextureSize(s, s % 2 == 0 ? 3 : uint32_t(weights));
    return fvf;
}

} // namespace

bool ShadowVolumeMeshFilter::IsSameKind(const MeshFilter& other) const
{
    return dynamic_cast<const ShadowVolumeMeshFilter*>(&other) != nullptr;
}

void ShadowVolumeMeshFilter::SetParameters(const std::vector<std::u16string>& words)
{
    if (words.size() > 1)
        ProgramLog(u"^1ShadowVolumeMeshFilter: invalid parameter count\n");
    else if (words.size() == 1)
        inset = x::ToFloat(words[0].c_str());
}

void ShadowVolumeMeshFilter::Apply(SWMesh& mesh)
{
    const VertexLayout in(mesh);
    const BlendGroup group = in.blendGroups.empty() ? BlendGroup{} : in.blendGroups[0];
    const int32_t w = group.weights;
    const uint32_t n = mesh.indexCount / 3;
    edges::RequireTrianglesWithNormals(mesh, in, kName);
    if (w > 3)
        throw x::Exception(u"ShadowVolumeMeshFilter: four or more blend weights are not supported");
    if (uint64_t(n) * 3 > 0xFFFF)
        throw x::Exception(u"ShadowVolumeMeshFilter: the mesh has too many triangles (" + x::UIntToString(n) + u")");
    edges::RequireIndicesInRange(mesh, n, kName);
    const bool bones = w > 0 && group.weightsOffset >= 0;

    uint32_t clusters = 0;
    const std::vector<uint32_t> ids = WeldPositions(mesh, in.position, clusters);
    const std::vector<V3> unitNormals = edges::UnitNormals(mesh, in.normal);
    // The input's arrays move out of the mesh, which is made anew.
    std::vector<uint16_t> inputIndices;
    std::vector<uint8_t> inputBytes;
    inputIndices.swap(mesh.indices);
    inputBytes.swap(mesh.vertices);
    const uint32_t inputSize = mesh.vertexSize;
    auto input = [&](uint32_t vertex) { return inputBytes.data() + size_t(vertex) * inputSize; };
    const uint32_t inputVertices = mesh.vertexCount;

    mesh.SetFVF(OutputFormat(w));
    const VertexLayout out(mesh.vertexFormat);
    if (bones) {
        mesh.usesFormatWeights = false;
        const int32_t indices = out.blendGroups[0].indicesOffset;
        mesh.blendGroups = {{out.texture[5], w, indices}, {out.texture[1], w, out.diffuse},
                            {out.texture[3], w, out.specular}};
    }
    mesh.indices.assign(size_t(n) * 12, 0);
    mesh.vertices.assign(size_t(n) * 3 * mesh.vertexSize, 0);
    mesh.vertexCount = 3 * n;

    std::vector<V3> normals(clusters, V3{0, 0, 0});
    // Open edges by their ends' ids → the output vertices of the edge's end and start, the
    // end in the high half. Output vertex a + k stands for input corner k of triangle a / 3.
    struct Open {
        uint16_t first, second;
        uint32_t fromVertex, toVertex;   // input vertices, for the report
    };
    edges::EdgeTable open(256);
    std::vector<uint32_t> cornerIds(size_t(n) * 3);
    uint32_t written = 0;

    for (uint32_t t = 0; t < n; ++t) {
        const uint32_t a = 3 * t;
        uint32_t corner[3];
        V3 p[3];
        for (int k = 0; k < 3; ++k) {
            corner[k] = inputIndices[a + k];
            p[k] = Read(input(corner[k]) + in.position);
            normals[ids[corner[k]]] += unitNormals[corner[k]];
            cornerIds[a + k] = ids[corner[k]];
            mesh.indices[written++] = uint16_t(a + k);
        }
        V3 face = x::Cross(p[1] - p[0], p[2] - p[0]);
        face.Normalize();
        for (int k = 0; k < 3; ++k) {
            uint8_t* v = mesh.Vertex(a + k);
            if (!bones) {
                Write(v + out.position, p[k]);
                Write(v + out.normal, face);
                continue;
            }
            const int ka = k, kb = (k + 1) % 3, kc = (k + 2) % 3;
            const int32_t boneBytes[3] = {out.blendGroups[0].indicesOffset, out.diffuse, out.specular};
            const int32_t points[3] = {out.texture[4], out.texture[0], out.texture[2]};
            const int32_t weights[3] = {out.texture[5], out.texture[1], out.texture[3]};
            const int order[3] = {ka, kb, kc};
            for (int r = 0; r < 3; ++r) {
                const uint8_t* from = input(corner[order[r]]);
                if (group.indicesOffset >= 0)
                    std::memcpy(v + boneBytes[r], from + group.indicesOffset, 4);
                Write(v + points[r], p[order[r]]);
                std::memcpy(v + weights[r], from + group.weightsOffset, size_t(4 * w));
            }
        }
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            const uint32_t from = cornerIds[a + k], to = cornerIds[a + k1];
            bool made = false;
            const uint32_t vertices = (a + k1) << 16 | (a + k);
            const size_t slot = open.Enter(from, to, vertices, made);
            if (made)
                continue;
            const uint32_t found = open.Value(slot);
            if (cornerIds[found & 0xFFFF] != to) {
                open.Value(slot) = vertices;   // the same way again: the newer edge stays open
                continue;
            }
            // The open edge ran the other way: the two close a quad.
            const uint16_t e0 = uint16_t(found >> 16), e1 = uint16_t(found);
            const uint16_t quad[6] = {e1, uint16_t(a + k), e0, e1, uint16_t(a + k1), uint16_t(a + k)};
            std::memcpy(&mesh.indices[written], quad, sizeof quad);
            written += 6;
            open.Remove(slot);
        }
    }
    mesh.indices.resize(written);
    mesh.indexCount = written;
    for (V3& normal : normals)
        normal.Normalize();

    // Inwards along the smoothed normal of each stored point's position.
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        uint8_t* vertex = mesh.Vertex(v);
        const uint32_t t = v / 3, k = v % 3;
        if (!bones) {
            Write(vertex + out.position, Read(vertex + out.position) - normals[cornerIds[v]] * inset);
            continue;
        }
        const int32_t points[3] = {out.texture[4], out.texture[0], out.texture[2]};
        for (uint32_t r = 0; r < 3; ++r) {
            const uint32_t id = cornerIds[3 * t + (k + r) % 3];
            Write(vertex + points[r], Read(vertex + points[r]) - normals[id] * inset);
        }
    }

    if (open.Size() != 0) {
        ProgramLog(u"^1mesh not closed (free edges = " + x::UIntToString(uint32_t(open.Size())) + u", total triangles = " +
            x::UIntToString(n) + u")\n");
        // Reported in position order, so that the report does not depend on hashing.
        std::vector<Open> free;
        for (uint32_t vertices : open.Values()) {
            const uint16_t first = uint16_t(vertices >> 16), second = uint16_t(vertices);
            free.push_back({first, second, inputIndices[first], inputIndices[second]});
        }
        auto position = [&](uint32_t vertex) { return Read(input(vertex) + in.position); };
        auto less = [](const V3& a, const V3& b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        };
        std::sort(free.begin(), free.end(), [&](const Open& a, const Open& b) {
            const V3 pa = position(a.toVertex), pb = position(b.toVertex);
            if (less(pa, pb) || less(pb, pa))
                return less(pa, pb);
            return less(position(a.fromVertex), position(b.fromVertex));
        });
        for (const Open& edge : free)
            ProgramLog(u"vertex#" + x::UIntToString(edge.first) + u" pos=" + PointText(position(edge.toVertex)) + u", " +
                u"vertex#" + x::UIntToString(edge.second) + u" pos=" + PointText(position(edge.fromVertex)) + u"\n");
    }
    edges::LogSummary(kName, n, inputVertices, mesh);
}

} // namespace zo
