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

const MeshFilterRegistration<ShadowVolumeMeshFilter> kRegistration(u"ShadowVolume");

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

// One pass of the filter over a mesh, step by step: the checks, the input moved out, the
// output format, each triangle's vertices and the quads its edges close, the pull inwards
// and the report of the edges left open.
class ShadowVolumeBuild {
public:
    ShadowVolumeBuild(SWMesh& mesh, float inset)
        : mesh_(mesh), inset_(inset), in_(mesh), group_(in_.blendGroups.empty() ? BlendGroup{} : in_.blendGroups[0]),
          weights_(group_.weights), triangles_(mesh.indexCount / 3), open_(256)
    {
    }

    void Run()
    {
        Check();
        bones_ = weights_ > 0 && group_.weightsOffset >= 0;
        uint32_t clusters = 0;
        ids_ = WeldPositions(mesh_, in_.position, clusters);
        unitNormals_ = edges::UnitNormals(mesh_, in_.normal);
        TakeInput();
        MakeOutput();
        normals_.assign(clusters, V3{0, 0, 0});
        cornerIds_.resize(size_t(triangles_) * 3);
        for (uint32_t t = 0; t < triangles_; ++t) {
            WriteTriangle(t);
            CloseEdges(t);
        }
        mesh_.indices.resize(written_);
        mesh_.indexCount = written_;
        for (V3& normal : normals_)
            normal.Normalize();
        PullInwards();
        if (open_.Size() != 0)
            ReportOpenEdges();
        edges::LogSummary(kName, triangles_, inputVertices_, mesh_);
    }

private:
    // Output vertex a + k stands for input corner k of triangle a / 3.
    struct Open {
        uint16_t first, second;
        uint32_t fromVertex, toVertex;   // input vertices, for the report
    };

    const uint8_t* Input(uint32_t vertex) const { return inputBytes_.data() + size_t(vertex) * inputSize_; }
    V3 InputPosition(uint32_t vertex) const { return Read(Input(vertex) + in_.position); }

    // Everything that would refuse the mesh, before it changes.
    void Check() const
    {
        edges::RequireTrianglesWithNormals(mesh_, in_, kName);
        if (weights_ > 3)
            throw x::Exception(u"ShadowVolumeMeshFilter: four or more blend weights are not supported");
        if (uint64_t(triangles_) * 3 > 0xFFFF)
            throw x::Exception(u"ShadowVolumeMeshFilter: the mesh has too many triangles (" +
                               x::UIntToString(triangles_) + u")");
        edges::RequireIndicesInRange(mesh_, triangles_, kName);
    }

    // The input's arrays move out of the mesh, which is made anew.
    void TakeInput()
    {
        inputIndices_.swap(mesh_.indices);
        inputBytes_.swap(mesh_.vertices);
        inputSize_ = mesh_.vertexSize;
        inputVertices_ = mesh_.vertexCount;
    }

    // Three vertices of the output format a triangle, and room for its indices with a quad
    // on every edge; skinned, the bone groups of the three points each vertex carries.
    void MakeOutput()
    {
        mesh_.SetFVF(OutputFormat(weights_));
        out_ = VertexLayout(mesh_.vertexFormat);
        if (bones_) {
            mesh_.usesFormatWeights = false;
            const int32_t indices = out_.blendGroups[0].indicesOffset;
            mesh_.blendGroups = {{out_.texture[5], weights_, indices}, {out_.texture[1], weights_, out_.diffuse},
                                 {out_.texture[3], weights_, out_.specular}};
        }
        mesh_.indices.assign(size_t(triangles_) * 12, 0);
        mesh_.vertices.assign(size_t(triangles_) * 3 * mesh_.vertexSize, 0);
        mesh_.vertexCount = 3 * triangles_;
    }

    // The triangle's own three vertices and indices; its corners' unit normals summed into
    // their positions' normals. Unskinned, a vertex holds its point and the face normal;
    // skinned, all three points of the triangle with their bones and weights, its own first.
    void WriteTriangle(uint32_t t)
    {
        const uint32_t a = 3 * t;
        uint32_t corner[3];
        V3 p[3];
        for (int k = 0; k < 3; ++k) {
            corner[k] = inputIndices_[a + k];
            p[k] = InputPosition(corner[k]);
            normals_[ids_[corner[k]]] += unitNormals_[corner[k]];
            cornerIds_[a + k] = ids_[corner[k]];
            mesh_.indices[written_++] = uint16_t(a + k);
        }
        V3 face = x::Cross(p[1] - p[0], p[2] - p[0]);
        face.Normalize();
        const int32_t w = weights_;
        for (int k = 0; k < 3; ++k) {
            uint8_t* v = mesh_.Vertex(a + k);
            if (!bones_) {
                Write(v + out_.position, p[k]);
                Write(v + out_.normal, face);
                continue;
            }
            const int32_t boneBytes[3] = {out_.blendGroups[0].indicesOffset, out_.diffuse, out_.specular};
            const int32_t points[3] = {out_.texture[4], out_.texture[0], out_.texture[2]};
            const int32_t weights[3] = {out_.texture[5], out_.texture[1], out_.texture[3]};
            const int order[3] = {k, (k + 1) % 3, (k + 2) % 3};
            for (int r = 0; r < 3; ++r) {
                const uint8_t* from = Input(corner[order[r]]);
                if (group_.indicesOffset >= 0)
                    std::memcpy(v + boneBytes[r], from + group_.indicesOffset, 4);
                Write(v + points[r], p[order[r]]);
                std::memcpy(v + weights[r], from + group_.weightsOffset, size_t(4 * w));
            }
        }
    }

    // Each edge of the triangle meets the open edges: one that ran the other way closes a
    // degenerate quad with it, else this one stays open.
    void CloseEdges(uint32_t t)
    {
        const uint32_t a = 3 * t;
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            const uint32_t from = cornerIds_[a + k], to = cornerIds_[a + k1];
            bool made = false;
            // The ends' ids → the output vertices of the edge's end and start, the end in the high half.
            const uint32_t vertices = (a + k1) << 16 | (a + k);
            const size_t slot = open_.Enter(from, to, vertices, made);
            if (made)
                continue;
            const uint32_t found = open_.Value(slot);
            if (cornerIds_[found & 0xFFFF] != to) {
                open_.Value(slot) = vertices;   // the same way again: the newer edge stays open
                continue;
            }
            const uint16_t e0 = uint16_t(found >> 16), e1 = uint16_t(found);
            const uint16_t quad[6] = {e1, uint16_t(a + k), e0, e1, uint16_t(a + k1), uint16_t(a + k)};
            std::memcpy(&mesh_.indices[written_], quad, sizeof quad);
            written_ += 6;
            open_.Remove(slot);
        }
    }

    // Inwards along the smoothed normal of each stored point's position.
    void PullInwards()
    {
        const int32_t points[3] = {out_.texture[4], out_.texture[0], out_.texture[2]};
        for (uint32_t v = 0; v < mesh_.vertexCount; ++v) {
            uint8_t* vertex = mesh_.Vertex(v);
            const uint32_t t = v / 3, k = v % 3;
            if (!bones_) {
                Write(vertex + out_.position, Read(vertex + out_.position) - normals_[cornerIds_[v]] * inset_);
                continue;
            }
            for (uint32_t r = 0; r < 3; ++r) {
                const uint32_t id = cornerIds_[3 * t + (k + r) % 3];
                Write(vertex + points[r], Read(vertex + points[r]) - normals_[id] * inset_);
            }
        }
    }

    // The count, then every open edge in position order, so that the report does not
    // depend on hashing.
    void ReportOpenEdges() const
    {
        ProgramLog(u"^1mesh not closed (free edges = " + x::UIntToString(uint32_t(open_.Size())) + u", total triangles = " +
            x::UIntToString(triangles_) + u")\n");
        std::vector<Open> free;
        for (uint32_t vertices : open_.Values()) {
            const uint16_t first = uint16_t(vertices >> 16), second = uint16_t(vertices);
            free.push_back({first, second, inputIndices_[first], inputIndices_[second]});
        }
        auto less = [](const V3& a, const V3& b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        };
        std::sort(free.begin(), free.end(), [&](const Open& a, const Open& b) {
            const V3 pa = InputPosition(a.toVertex), pb = InputPosition(b.toVertex);
            if (less(pa, pb) || less(pb, pa))
                return less(pa, pb);
            return less(InputPosition(a.fromVertex), InputPosition(b.fromVertex));
        });
        for (const Open& edge : free)
            ProgramLog(u"vertex#" + x::UIntToString(edge.first) + u" pos=" + PointText(InputPosition(edge.toVertex)) + u", " +
                u"vertex#" + x::UIntToString(edge.second) + u" pos=" + PointText(InputPosition(edge.fromVertex)) +
                u"\n");
    }

    SWMesh& mesh_;
    const float inset_;
    const VertexLayout in_;
    const BlendGroup group_;
    const int32_t weights_;
    const uint32_t triangles_;
    bool bones_ = false;
    std::vector<uint32_t> ids_;
    std::vector<V3> unitNormals_;
    std::vector<uint16_t> inputIndices_;
    std::vector<uint8_t> inputBytes_;
    uint32_t inputSize_ = 0, inputVertices_ = 0;
    VertexLayout out_;
    std::vector<V3> normals_;        // by position cluster, smoothed
    std::vector<uint32_t> cornerIds_;   // by output vertex: its corner's position cluster
    edges::EdgeTable open_;
    uint32_t written_ = 0;
};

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

void ShadowVolumeMeshFilter::Apply(SWMesh& mesh) { ShadowVolumeBuild(mesh, inset).Run(); }

} // namespace zo
