#include "engine/render/zoOutlineMeshFilter.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "base/xVector.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshEdges.h"
#include "engine/render/zoMeshLayout.h"
#include "engine/render/zoMeshWeld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zo {

namespace {

const MeshFilterRegistration<OutlineMeshFilter> kOutlineMeshFilterRegistration(u"Outline");

using edges::EdgeTable;
using edges::Read;
using edges::V3;
using edges::Write;

constexpr char16_t kName[] = u"OutlineMeshFilter";

// The faces by number; a second face of kNoFace means the edge has one.
constexpr uint32_t kNoFace = UINT32_MAX;
struct Edge {
    uint32_t first, second;   // input vertices: the end and the start
    uint32_t face, secondFace;
};

// An edge whose two ends are both fully transparent gets no fin.
bool HiddenEdge(const Edge& e, const uint8_t* input, size_t vertexSize, int32_t diffuse)
{
    return diffuse >= 0 && input[size_t(e.first) * vertexSize + size_t(diffuse) + 3] == 0 &&
           input[size_t(e.second) * vertexSize + size_t(diffuse) + 3] == 0;
}

// One pass of the filter over a mesh, step by step: the checks, the edges with the faces on
// either side, the fins counted and checked, the output format, and the fins written.
class OutlineBuild {
public:
    explicit OutlineBuild(SWMesh& mesh)
        : mesh_(mesh), in_(mesh), group_(in_.blendGroups.empty() ? BlendGroup{} : in_.blendGroups[0]),
          weights_(group_.weights)
    {
    }

    void Run()
    {
        Check();
        triangles_ = mesh_.indexCount / 3;
        edges::RequireIndicesInRange(mesh_, triangles_, kName);
        skinned_ = weights_ > 0 && group_.weightsOffset >= 0;
        FindEdges();
        // The input's vertices stay where they are when they move out of the mesh below.
        inputData_ = mesh_.vertices.data();
        inputSize_ = mesh_.vertexSize;
        const uint32_t fins = CountFins();
        // Every check is behind us: the mesh changes from here on.
        const uint32_t inputVertices = mesh_.vertexCount;
        MakeOutput(fins);
        WriteFins();
        edges::LogSummary(kName, triangles_, inputVertices, mesh_);
    }

private:
    void Check() const
    {
        if (weights_ > 3)
            throw x::Exception(u"OutlineMeshFilter: unsupported fvf");
        edges::RequireTrianglesWithNormals(mesh_, in_, kName);
    }

    // Every edge between welded positions once, with the face it was met in and the face
    // that met it the other way; the faces' normals; the positions' smoothed normals.
    void FindEdges()
    {
        uint32_t clusters = 0;
        ids_ = WeldPositions(mesh_, in_.position, clusters);
        const std::vector<V3> unitNormals = edges::UnitNormals(mesh_, in_.normal);
        normals_.assign(clusters, V3{0, 0, 0});
        faces_.resize(triangles_);
        EdgeTable edgeOf(size_t(triangles_) * 3 / 2);   // ids of the ends → edge; its second vertex is where it starts
        edges_.reserve(size_t(triangles_) * 2);
        for (uint32_t t = 0; t < triangles_; ++t) {
            uint32_t corner[3];
            V3 p[3];
            for (int k = 0; k < 3; ++k) {
                corner[k] = mesh_.indices[3 * t + k];
                p[k] = Read(mesh_.Vertex(corner[k]) + in_.position);
                normals_[ids_[corner[k]]] += unitNormals[corner[k]];
            }
            V3& face = faces_[t];
            face = x::Cross(p[1] - p[0], p[2] - p[0]);
            face.Normalize();
            for (int k = 0; k < 3; ++k) {
                const int k1 = (k + 1) % 3;
                const uint32_t a = ids_[corner[k]], b = ids_[corner[k1]];
                bool made = false;
                const size_t slot = edgeOf.Enter(a, b, uint32_t(edges_.size()), made);
                const Edge edge{corner[k1], corner[k], t, kNoFace};
                if (made) {
                    edges_.push_back(edge);
                    continue;
                }
                Edge& e = edges_[edgeOf.Value(slot)];
                if (ids_[e.second] == b) {   // it ran the other way: the second face
                    e.secondFace = t;
                } else {
                    e = edge;   // the same way again: the newer one counts
                }
            }
        }
        for (V3& normal : normals_)
            normal.Normalize();
    }

    // Four vertices a fin, numbered by 16-bit indices.
    uint32_t CountFins() const
    {
        uint32_t fins = 0;
        for (const Edge& e : edges_)
            fins += HiddenEdge(e, inputData_, inputSize_, in_.diffuse) ? 0 : 1;
        if (uint64_t(fins) * 4 > 0xFFFF)
            throw x::Exception(u"OutlineMeshFilter: " + x::UIntToString(fins) + u" fins need more than 65535 vertices");
        return fins;
    }

    // The fin format, keeping the input's position part, and room for four vertices and two
    // triangles a fin; the input's vertices move aside.
    void MakeOutput(uint32_t fins)
    {
        inputBytes_.swap(mesh_.vertices);
        const int32_t w = weights_;
        uint32_t fvf = w == 0 ? 1377024u : w < 3 ? 1377344u : 5571648u;
        fvf |= mesh_.vertexFormat & (pf::D3DFVF_POSITION_MASK | pf::D3DFVF_LASTBETA_UBYTE4 | pf::D3DFVF_LASTBETA_D3DCOLOR);
        const bool usesFormatWeights = mesh_.usesFormatWeights;
        mesh_.SetFVF(fvf);
        mesh_.usesFormatWeights = usesFormatWeights;
        out_ = VertexLayout(mesh_.vertexFormat);
        mesh_.blendGroups = {{out_.texture[0] + 36, w, out_.diffuse}};
        mesh_.vertices.assign(size_t(fins) * 4 * mesh_.vertexSize, 0);
        mesh_.indices.resize(size_t(fins) * 6);
        mesh_.vertexCount = fins * 4;
        mesh_.indexCount = fins * 6;
    }

    // A fin for every edge not hidden: the edge and its ends pushed out along their
    // smoothed normals, each corner carrying both faces' normals and the edge's midpoint;
    // skinned, the ends' influences merged.
    void WriteFins()
    {
        const int32_t w = weights_;
        const BlendGroup& group = group_;
        const VertexLayout& in = in_;
        const VertexLayout& out = out_;
        const bool skinned = skinned_;
        // The format's own weights and bone bytes sit behind the position in both layouts.
        size_t boneBytes = skinned ? size_t(4 * w) + (group.indicesOffset >= 0 ? 4 : 0) : 0;
        const uint32_t positionPart = pf::FvfVertexSize(mesh_.vertexFormat & (pf::D3DFVF_POSITION_MASK |
                                                                              pf::D3DFVF_LASTBETA_D3DCOLOR));
        if (group.weightsOffset != 12 || 12 + boneBytes > positionPart)
            boneBytes = 0;
        // Locals, so that the stores into the byte arrays do not make them be read again.
        uint8_t* const outBytes = mesh_.vertices.data();
        uint16_t* const outIndices = mesh_.indices.data();
        const V3* const faceOf = faces_.data();
        const V3* const normalOf = normals_.data();
        const uint32_t* const idOf = ids_.data();
        const uint8_t* const inputData = inputData_;
        const uint32_t inputSize = inputSize_;
        auto input = [&](uint32_t vertex) { return inputData + size_t(vertex) * inputSize; };
        const size_t outSize = mesh_.vertexSize;
        uint32_t v = 0;
        for (const Edge& e : edges_) {
            if (HiddenEdge(e, inputData, inputSize, in.diffuse))
                continue;
            const V3 f1 = faceOf[e.face], f2 = e.secondFace != kNoFace ? faceOf[e.secondFace] : -f1;
            const uint8_t* first = input(e.first);
            const uint8_t* second = input(e.second);
            const V3 p = Read(first + in.position), q = Read(second + in.position);
            const V3 np = normalOf[idOf[e.first]], nq = normalOf[idOf[e.second]];
            const V3 middle = (p + q) * 0.5f;
            const V3 positions[4] = {p, q, q + nq * 2.0f, p + np * 2.0f};
            // One index at a time, for the reason Read gives.
            uint16_t* const quad = outIndices + size_t(v / 4) * 6;
            quad[0] = uint16_t(v), quad[1] = uint16_t(v + 1), quad[2] = uint16_t(v + 2);
            quad[3] = uint16_t(v), quad[4] = uint16_t(v + 2), quad[5] = uint16_t(v + 3);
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
                uint8_t* vertex = outBytes + size_t(v + c) * outSize;
                Write(vertex + out.position, positions[c]);
                Write(vertex + out.texture[0], f1);
                Write(vertex + out.texture[1], f2);
                Write(vertex + out.texture[2], middle);
                if (skinned) {
                    std::memcpy(vertex + 12, owners[c] + 12, boneBytes);
                    std::memcpy(vertex + out.texture[0] + 36, merged.weights, size_t(4 * w));
                    std::memcpy(vertex + out.diffuse, merged.bones, size_t(w + 1));
                }
            }
            v += 4;
        }
    }

    SWMesh& mesh_;
    const VertexLayout in_;
    const BlendGroup group_;
    const int32_t weights_;
    uint32_t triangles_ = 0;
    bool skinned_ = false;
    std::vector<uint32_t> ids_;
    std::vector<V3> normals_;   // by position cluster, smoothed
    std::vector<V3> faces_;
    std::vector<Edge> edges_;
    const uint8_t* inputData_ = nullptr;
    uint32_t inputSize_ = 0;
    std::vector<uint8_t> inputBytes_;
    VertexLayout out_;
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
    // Two ends of at most four influences each.
    Entry list[8];
    size_t size = 0;
    auto add = [&](float weight, uint8_t bone) {
        if (weight <= 0.0001f)
            return;
        for (size_t i = 0; i < size; ++i)
            if (list[i].bone == bone) {
                list[i].weight += weight;
                ++list[i].uses;
                return;
            }
        list[size++] = {weight, bone, 1};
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
    while (size < size_t(w + 1))
        list[size++] = {0, 0, 1};
    // Heaviest first, equal weights in the order met. A weight that is not a number orders
    // nothing, and the library's stable sort decides its place, as it always has.
    bool numbers = true;
    for (size_t i = 0; i < size; ++i)
        numbers = numbers && !std::isnan(list[i].weight);
    if (numbers) {
        for (size_t i = 1; i < size; ++i)
            for (size_t j = i; j > 0 && list[j].weight > list[j - 1].weight; --j)
                std::swap(list[j], list[j - 1]);
    } else {
        std::stable_sort(list, list + size, [](const Entry& a, const Entry& b) { return a.weight > b.weight; });
    }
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

void OutlineMeshFilter::Apply(SWMesh& mesh) { OutlineBuild(mesh).Run(); }

} // namespace zo
