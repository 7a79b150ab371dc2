#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoVertexBuffer.h"
#include "engine/render/zoIndexBuffer.h"
#include "engine/render/zoMeshMatrixHolder.h"

#include <cstdint>
#include <vector>

namespace x {
class Stream;
}

namespace zo {

// Bone weights and indices inside a vertex: `weights` floats at weightsOffset and an
// implicit last weight of 1 minus their sum; the bone of influence i is the byte at
// indicesOffset + i. Offsets are -1 for none.
struct BlendGroup {
    int32_t weightsOffset = -1;
    int32_t weights = 0;
    int32_t indicesOffset = -1;
    bool operator==(const BlendGroup&) const = default;
};

struct Bounds {
    x::Vector3_<float> min, max;
};

// An indexed triangle list whose vertices a flexible vertex format lays out.
class Mesh : public x::RefCount {
public:
    virtual pf::D3DPRIMITIVETYPE GetPrimitiveType() const { return pf::D3DPRIMITIVETYPE(primitiveType); }
    virtual uint32_t GetTriangleCount() const { return indexCount / 3; }
    virtual void Clear();

    // Blend indices stored as UBYTE4 become D3DCOLOR data; the blend groups are dropped.
    void SetFVF(uint32_t fvf);

    int32_t primitiveType = pf::D3DPT_TRIANGLELIST;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t vertexFormat = 0;
    uint32_t vertexSize = 0;
    std::vector<BlendGroup> blendGroups;
    bool usesFormatWeights = true;
};

// A mesh in plain arrays: what the scene files hold, what the filters change and what
// hardware meshes are made from.
class SWMesh : public Mesh {
public:
    static constexpr uint32_t kMaxStoredIndices = 0xFFFF;

    SWMesh() = default;
    SWMesh(const SWMesh& other);
    SWMesh& operator=(const SWMesh&) = delete;
    SWMesh* Clone() const { return new SWMesh(*this); }
    void Clear() override;

    // Throws for more indices than the stored count holds.
    void Save(x::Stream& stream) const;
    // Counts beyond what the stream holds, a vertex without a position and indices past
    // the last vertex are refused; the mesh stays as it was then.
    void Load(x::Stream& stream);

    // Halves the triangles at the median along the longest axis of their box; false for
    // a missing mesh or one that is not a triangle list.
    static bool Bisect(const SWMesh* source, SWMesh* first, SWMesh* second);

    // The box of the vertex positions; (0, 0, 0)-(1, 1, 1) without vertices.
    Bounds GetBounds() const;

    // Sizes both arrays for the counts (contents kept up to the smaller size).
    void Resize(uint32_t indices, uint32_t vertices);
    uint8_t* Vertex(uint32_t i) { return vertices.data() + size_t(i) * vertexSize; }
    const uint8_t* Vertex(uint32_t i) const { return vertices.data() + size_t(i) * vertexSize; }
    x::Vector3_<float> Position(uint32_t i) const;

    std::vector<uint16_t> indices;
    std::vector<uint8_t> vertices;
};

// A mesh in device buffers.
class HWMesh : public Mesh {
public:
    // Triangles [first, last) of the mesh, or all of them with last 0.
    virtual void Render(IMatrixHolder& holder, uint32_t first, uint32_t last) = 0;
    virtual void Render(IMatrixHolder& holder) = 0;

    // A solid mesh, or a split one when its vertices carry bone weights; null for null.
    static HWMesh* Create(const SWMesh* mesh, bool softwareVertexProcessing);
};

// One indexed draw from ranges of the buffers its vertex format shares with other meshes.
class SolidHWMesh : public HWMesh {
public:
    void Clear() override;
    void CopyFrom(const SWMesh& mesh, bool softwareVertexProcessing);
    void Render(IMatrixHolder& holder, uint32_t first, uint32_t last) override;
    void Render(IMatrixHolder& holder) override { Render(holder, 0, 0); }

    x::H<IndexBuffer> indexBuffer;
    int32_t firstIndex = 0;
    x::H<VertexBuffer> vertexBuffer;
    int32_t baseVertex = 0;
};

} // namespace zo
